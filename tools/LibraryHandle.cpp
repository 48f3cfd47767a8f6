#include "LibraryHandle.h"

#include <string>

#include "CliError.h"
#include "zoravel.h"

namespace ZORAVEL {

LibraryHandle::LibraryHandle(int mode, double sampleRate, const CustomPlan &custom)
    : sampleRate_(sampleRate), mode_(mode) {
  handle_ = ZORAVEL_Create();
  if (handle_ == nullptr) throw CliError("out of memory creating the codec", 1);
  // The custom values are process-wide and read when the custom pair is built, so they go first.
  if (mode == ZORAVEL_MODE_CUSTOM)
    ZORAVEL_SetCustomBaseFreq(custom.baseHz, custom.spacing, handle_);
  if (ZORAVEL_Configure(mode, static_cast<float>(sampleRate), kBlockSize, handle_) != 0) {
    ZORAVEL_Destroy(handle_);
    handle_ = nullptr;
    throw CliError("the library refused mode " + std::to_string(mode) + " at " +
                   std::to_string(static_cast<long>(sampleRate)) + " Hz");
  }
}

LibraryHandle::~LibraryHandle() { ZORAVEL_Destroy(handle_); }

}  // namespace ZORAVEL
