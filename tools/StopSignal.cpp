/*
 * SIGINT and SIGTERM share a handler that only sets a flag, and nothing here clears it again.
 */
#include "StopSignal.h"

#include <csignal>

namespace ZORAVEL {
namespace {

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void onStopSignal(int) { stopRequested = 1; }

}  // namespace

void StopSignal::install() {
  std::signal(SIGINT, onStopSignal);
  std::signal(SIGTERM, onStopSignal);
}

bool StopSignal::raised() { return stopRequested != 0; }

}  // namespace ZORAVEL
