// Handle lifetime, configuration, the custom plan and the version texts of the C interface.
#include <cstdio>
#include <new>

#include "api/HandleAccess.h"
#include "api/SdkHandle.h"
#include "plan/ProcessWideValues.h"
#include "zoravel.h"

using ZORAVEL::SdkHandle;

namespace {

// Only the custom decoder reports this plan number, so it identifies a handle in custom mode
// whatever mode number it was once configured with.
constexpr int32_t kCustomBandCode = 3;

}  // namespace

extern "C" {

ZORAVEL_API void *ZORAVEL_Create(void) { return new (std::nothrow) SdkHandle(); }

ZORAVEL_API void ZORAVEL_Destroy(void *handle) {
  SdkHandle *h = ZORAVEL::asSdkHandle(handle);
  if (h == nullptr) return;
  h->releasePair();
  delete h;
}

ZORAVEL_API int ZORAVEL_Configure(int mode, float sampleRate, int32_t bufferSize, void *handle) {
  SdkHandle *h = ZORAVEL::asSdkHandle(handle);
  if (h == nullptr) return -1;
  try {
    return h->configure(mode, sampleRate, bufferSize);
  } catch (const std::bad_alloc &) {
    return -1;  // configure has already left the handle without a pair
  }
}

ZORAVEL_API int ZORAVEL_SetCustomBaseFreq(float customBaseFrequency, int customSpacing,
                                          void *handle) {
  SdkHandle *h = ZORAVEL::asSdkHandle(handle);
  const bool rebuild =
      h != nullptr && h->decoder != nullptr && h->decoder->decodedMode() == kCustomBandCode;
  const ZORAVEL::CustomPlan plan{customBaseFrequency, customSpacing};
  if (rebuild) h->releasePair();
  ZORAVEL::setSharedCustomPlan(plan);
  if (rebuild) {
    // Built from the arguments, not from the shared values, which another thread may already
    // have replaced.
    try {
      h->rebuildCustomPair(plan);
    } catch (const std::bad_alloc &) {
      // The handle is left without a pair; the values stay stored for the next configuration.
    }
  }
  return 0;
}

ZORAVEL_API const char *ZORAVEL_GetVersion(void) { return "Zoravel version 1.0.0 [ZoravelSDK]"; }

ZORAVEL_API int ZORAVEL_GetVersionInfo(char *out) {
  if (out == nullptr) return 0;
  constexpr char kText[] = "Zoravel Python SDK";
  return std::snprintf(out, sizeof kText, "%s", kText);
}

}  // extern "C"
