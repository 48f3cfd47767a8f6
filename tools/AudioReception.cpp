#include "AudioReception.h"

#include <memory>
#include <stdexcept>

#include "MessageReceiver.h"
#include "RobustMessageReceiver.h"

namespace ZORAVEL {

ReceptionResult AudioReception::run(AudioSource &source, int mode, const CustomPlan &custom,
                                    const std::function<void(const ReceivedMessage &)> &onMessage,
                                    Spectrogram *spectrogram, ReceiverKind kind,
                                    const std::function<void(long long)> &onProgress) {
  if (kind == ReceiverKind::kRobust && spectrogram != nullptr) {
    throw std::invalid_argument("the robust receiver gives no spectrogram");
  }
  ReceptionResult result;
  result.sampleRate = source.sampleRate();
  const StreamReceiver::MessageHandler collect = [&](const ReceivedMessage &message) {
    result.messages.push_back(message);
    if (onMessage) onMessage(message);
  };
  std::unique_ptr<StreamReceiver> receiver;
  if (kind == ReceiverKind::kRobust) {
    receiver = std::make_unique<RobustMessageReceiver>(mode, source.sampleRate(), custom, collect);
  } else {
    auto exact = std::make_unique<MessageReceiver>(mode, source.sampleRate(), custom, collect);
    if (spectrogram != nullptr) {
      exact->watchSpectrum(Spectrogram::kColumnSamples,
                           [spectrogram](const float *power, int bins, long long centre) {
                             spectrogram->add(power, bins, centre);
                           });
    }
    receiver = std::move(exact);
  }
  std::vector<float> block(kBlock);
  long n;
  while ((n = source.read(block.data(), kBlock)) > 0) {
    receiver->feed(block.data(), n);
    if (onProgress) onProgress(receiver->samplesFed());
  }
  result.samples = receiver->samplesFed();
  receiver->finish();
  if (spectrogram != nullptr) spectrogram->setLengthSamples(result.samples);
  return result;
}

}  // namespace ZORAVEL
