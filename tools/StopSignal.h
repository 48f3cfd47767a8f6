// Turns Ctrl-C (SIGINT) and SIGTERM into a flag the streaming loops check, so live reception ends
// with its summary and the sound card is released.
#ifndef ZORAVEL_TOOLS_STOPSIGNAL_H
#define ZORAVEL_TOOLS_STOPSIGNAL_H

namespace ZORAVEL {

class StopSignal {
 public:
  static void install();
  static bool raised();
};

}  // namespace ZORAVEL

#endif
