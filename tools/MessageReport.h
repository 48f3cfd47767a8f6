// Prints received messages: a readable line each, or one JSON object per line for programs.
#ifndef ZORAVEL_TOOLS_MESSAGEREPORT_H
#define ZORAVEL_TOOLS_MESSAGEREPORT_H

#include <string>

#include "ReceivedMessage.h"
#include "TonePlanTable.h"

namespace ZORAVEL {

class MessageReport {
 public:
  // source: the file name, or null for live input; sampleRate: the rate decoded at (Hz).
  static std::string textLine(const ReceivedMessage &message, const char *source, double sampleRate,
                              const CustomPlan &custom);
  static std::string jsonLine(const ReceivedMessage &message, const char *source, double sampleRate,
                              const CustomPlan &custom);
};

}  // namespace ZORAVEL

#endif
