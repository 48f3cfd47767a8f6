// Owns one library handle configured for a mode and a sample rate; destroys it on every exit path.
#ifndef ZORAVEL_TOOLS_LIBRARYHANDLE_H
#define ZORAVEL_TOOLS_LIBRARYHANDLE_H

#include "TonePlanTable.h"

namespace ZORAVEL {

class LibraryHandle {
 public:
  static constexpr int kBlockSize = 1024;  // samples handed out per encoded block

  // Throws CliError when the library refuses the configuration.
  LibraryHandle(int mode, double sampleRate, const CustomPlan &custom);
  ~LibraryHandle();
  LibraryHandle(const LibraryHandle &) = delete;
  LibraryHandle &operator=(const LibraryHandle &) = delete;

  void *get() const { return handle_; }
  double sampleRate() const { return sampleRate_; }
  int mode() const { return mode_; }

 private:
  void *handle_ = nullptr;
  double sampleRate_;
  int mode_;
};

}  // namespace ZORAVEL

#endif
