#include "AudioReception.h"

#include <memory>
#include <stdexcept>

#include "MessageReceiver.h"
#include "ProgressBar.h"
#include "RobustMessageReceiver.h"

namespace ZORAVEL {

ReceptionResult AudioReception::run(AudioSource &source, int mode, const CustomPlan &custom,
                                    const std::function<void(const ReceivedMessage &)> &onMessage,
                                    Spectrogram *spectrogram, ReceiverKind kind) {
  if (kind == ReceiverKind::kRobust && spectrogram != nullptr) {
    throw std::invalid_argument("the robust receiver gives no spectrogram");
  }
  ReceptionResult result;
  result.sampleRate = source.sampleRate();
  const long long length = source.lengthFrames();
  ProgressBar bar(source.description(), length,
                  length > 0 ? static_cast<double>(length) / source.sampleRate() : 0.0);
  const StreamReceiver::MessageHandler collect = [&](const ReceivedMessage &message) {
    bar.clear();  // the message line must not land inside the bar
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
    bar.update(receiver->samplesFed());
  }
  result.samples = receiver->samplesFed();
  receiver->finish();
  bar.clear();
  if (spectrogram != nullptr) spectrogram->setLengthSamples(result.samples);
  return result;
}

}  // namespace ZORAVEL
