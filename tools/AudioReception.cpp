#include "AudioReception.h"

#include "MessageReceiver.h"
#include "ProgressBar.h"

namespace ZORAVEL {

ReceptionResult AudioReception::run(AudioSource &source, int mode, const CustomPlan &custom,
                                    const std::function<void(const ReceivedMessage &)> &onMessage,
                                    Spectrogram *spectrogram) {
  ReceptionResult result;
  result.sampleRate = source.sampleRate();
  const long long length = source.lengthFrames();
  ProgressBar bar(source.description(), length,
                  length > 0 ? static_cast<double>(length) / source.sampleRate() : 0.0);
  MessageReceiver receiver(mode, source.sampleRate(), custom, [&](const ReceivedMessage &message) {
    bar.clear();  // the message line must not land inside the bar
    result.messages.push_back(message);
    if (onMessage) onMessage(message);
  });
  if (spectrogram != nullptr) {
    receiver.watchSpectrum(Spectrogram::kColumnSamples,
                           [spectrogram](const float *power, int bins, long long centre) {
                             spectrogram->add(power, bins, centre);
                           });
  }
  std::vector<float> block(kBlock);
  long n;
  while ((n = source.read(block.data(), kBlock)) > 0) {
    receiver.feed(block.data(), n);
    bar.update(receiver.samplesFed());
  }
  result.samples = receiver.samplesFed();
  receiver.finish();
  bar.clear();
  if (spectrogram != nullptr) spectrogram->setLengthSamples(result.samples);
  return result;
}

}  // namespace ZORAVEL
