/*
 * Pulls fixed-size blocks from the source and feeds the receiver the part of each that lies inside
 * the requested window. Messages come back through the lambda, which shifts their start to source
 * time before storing and forwarding them.
 */
#include "AudioReception.h"

#include <algorithm>

#include "StreamReceiver.h"

namespace ZORAVEL {

ReceptionResult AudioReception::run(AudioSource &source, const ReceptionSettings &settings,
                                    const MessageHandler &onMessage, const BlockHandler &onBlock,
                                    const std::function<void(long long)> &onProgress) {
  ReceptionResult result;
  result.sampleRate = source.sampleRate();
  const long long first = std::max(0LL, settings.firstSample);
  StreamReceiver receiver(
      settings.mode, source.sampleRate(), settings.robust, [&](const ReceivedMessage &heard) {
        // The receiver counts from the first sample it was fed. With first at 48000 and a start of
        // 4800, the message begins at 52800, or 1.1 s at 48000 Hz.
        ReceivedMessage message = heard;
        message.startSample += first;
        message.startSeconds = static_cast<double>(message.startSample) / result.sampleRate;
        result.messages.push_back(message);
        if (onMessage) onMessage(message);
      });
  std::vector<float> block(kBlock);
  long long position = 0;
  long n;
  while ((settings.lastSample < 0 || position < settings.lastSample) &&
         (n = source.read(block.data(), kBlock)) > 0) {
    if (onBlock) onBlock(block.data(), n);
    // The part of the block the receiver hears.
    const long long from = std::max(position, first);
    // With a window of 1500 to 2000, the first block feeds nothing (to is 1024), and the second
    // feeds 500 samples from offset 476. Reading then stops with position at 2048, past the
    // window's end.
    const long long to =
        settings.lastSample < 0 ? position + n : std::min(position + n, settings.lastSample);
    if (to > from) receiver.feed(block.data() + (from - position), static_cast<long>(to - from));
    position += n;
    if (onProgress) onProgress(position);
  }
  result.samples = position;
  receiver.finish();
  return result;
}

}  // namespace ZORAVEL
