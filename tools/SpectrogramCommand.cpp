#include "SpectrogramCommand.h"

#include <cstdio>
#include <memory>

#include "AudioReception.h"
#include "FileAudioSource.h"
#include "ModeCatalog.h"
#include "PngWriter.h"
#include "ResamplingSource.h"
#include "SpectrogramPainter.h"
#include "zoravel.h"

namespace ZORAVEL {

int SpectrogramCommand::run(const SpectrogramOptions &options) {
  const ModeEntry &mode = ModeCatalog::byName(options.mode);
  options.raw.check();
  std::unique_ptr<AudioSource> source = ResamplingSource::toSupportedRate(
      std::make_unique<FileAudioSource>(options.file, options.raw));
  const double rate = source->sampleRate();
  if (mode.mode == ZORAVEL_MODE_CUSTOM) TonePlanTable::checkCustom(options.custom, rate);

  Spectrogram spectrogram;
  const ReceptionResult result =
      AudioReception::run(*source, mode.mode, options.custom, nullptr, &spectrogram);
  std::vector<BandPlan> bands;
  for (int band : mode.listenedBands)
    bands.push_back(TonePlanTable::plan(band, rate, options.custom));
  const RgbImage image = SpectrogramPainter::paint(spectrogram, bands, result.messages, rate);
  PngWriter::write(options.output, image);

  std::printf("spectrogram of %s written to %s: %d x %d pixels, 0-%.0f Hz over %.3f s, %s mode\n",
              options.file.c_str(), options.output.c_str(), image.width(), image.height(),
              rate / 2.0, static_cast<double>(result.samples) / rate, mode.name);
  for (const ReceivedMessage &message : result.messages) {
    std::printf("  marked %s from %.3f s to %.3f s (checksum %s, %s band)\n", message.text.c_str(),
                message.startSeconds, message.startSeconds + message.durationSeconds,
                message.checksumOk ? "ok" : "FAILED", ModeCatalog::bandName(message.bandCode));
  }
  if (result.messages.empty()) std::printf("  no message decoded\n");
  return 0;
}

}  // namespace ZORAVEL
