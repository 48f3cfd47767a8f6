// Turns the C interface's untyped handle back into its parts, yielding null for any part that a
// null, Empty or Unconfigured handle does not have, so each call can answer with its neutral value.
#pragma once

#include "api/SdkHandle.h"

namespace ZORAVEL {

inline SdkHandle *asSdkHandle(void *handle) { return static_cast<SdkHandle *>(handle); }

inline Encoder *encoderOf(void *handle) {
  SdkHandle *h = asSdkHandle(handle);
  return h == nullptr ? nullptr : h->encoder.get();
}

inline Decoder *decoderOf(void *handle) {
  SdkHandle *h = asSdkHandle(handle);
  return h == nullptr ? nullptr : h->decoder.get();
}

}  // namespace ZORAVEL
