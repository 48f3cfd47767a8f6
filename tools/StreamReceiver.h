// Streams audio through the library's receiving stream (zoravel_stream.h), with the robust
// receiver or the exact decoder behind it, and hands each message it completes to a handler with
// its verdicts, figures and start. The stream adds what a listening program needs around a bare
// receiver (lead-in, dither, tails, start samples), the same way for the Python package and the
// web page.
#ifndef ZORAVEL_TOOLS_STREAMRECEIVER_H
#define ZORAVEL_TOOLS_STREAMRECEIVER_H

#include <functional>

#include "ReceivedMessage.h"
#include "TonePlanTable.h"

namespace ZORAVEL {

class StreamReceiver {
 public:
  using MessageHandler = std::function<void(const ReceivedMessage &)>;

  // The custom plan that receivers created from now on listen with. The library keeps it for the
  // whole process, so it is set once, before receivers are created on several threads.
  static void useCustomPlan(const CustomPlan &custom);

  // Throws CliError when the library refuses mode at sampleRate (Hz).
  StreamReceiver(int mode, double sampleRate, bool robust, MessageHandler onMessage);
  ~StreamReceiver();
  StreamReceiver(const StreamReceiver &) = delete;
  StreamReceiver &operator=(const StreamReceiver &) = delete;

  // Audio in blocks of any size; each message is handed on as soon as it is complete.
  void feed(const float *samples, long count);
  // The audio has ended: a message that ends with it completes now.
  void finish();
  // Samples of audio fed so far.
  long long samplesFed() const;

 private:
  void drain();

  void *stream_ = nullptr;
  double sampleRate_;
  MessageHandler onMessage_;
};

}  // namespace ZORAVEL

#endif
