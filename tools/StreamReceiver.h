// What the reception loop needs of a receiver: audio in, in blocks of any size, and each message
// handed to the handler given at construction as soon as it is complete. The exact decoder and
// the robust receiver both sit behind it, so files and the sound card reach either one through
// the same loop.
#ifndef ZORAVEL_TOOLS_STREAMRECEIVER_H
#define ZORAVEL_TOOLS_STREAMRECEIVER_H

#include <functional>

#include "ReceivedMessage.h"

namespace ZORAVEL {

class StreamReceiver {
 public:
  using MessageHandler = std::function<void(const ReceivedMessage &)>;

  virtual ~StreamReceiver() = default;
  virtual void feed(const float *samples, long count) = 0;
  // Feeds enough silence for a message that ends with the audio to complete.
  virtual void finish() = 0;
  // Samples of real audio fed so far, the silence of finish() excluded.
  virtual long long samplesFed() const = 0;
};

}  // namespace ZORAVEL

#endif
