/*
 * Draws a spectrogram of one audio file as a PNG and marks the messages found in it. The audio is
 * brought to a supported rate, and a single AudioReception pass both decodes it and feeds the
 * samples to SpectrumColumns. The decoded range is wider than the picture, so messages are
 * filtered against the picture's time span afterwards. Columns, tone bands and remaining messages
 * then form the scene that SpectrogramPainter draws. The picture width is settled before the pass
 * if the length is known, otherwise after it.
 */
#include "SpectrogramCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "AudioReception.h"
#include "BandFit.h"
#include "CliError.h"
#include "FileAudioSource.h"
#include "FrameTiming.h"
#include "ModeCatalog.h"
#include "PictureFile.h"
#include "ProgressBar.h"
#include "ResamplingSource.h"
#include "SoundFormats.h"
#include "SpectrogramPainter.h"
#include "SpectrumColumns.h"
#include "StreamReceiver.h"
#include "zoravel.h"

namespace ZORAVEL {
namespace {

// Pixels beside the plot; the width option covers the whole picture, so these are subtracted from
// it and added back before painting.
constexpr int kMargins = SpectrogramPainter::kLeft + SpectrogramPainter::kRight;

}  // namespace

int SpectrogramCommand::run(const SpectrogramOptions &options) {
  const ModeEntry &mode = ModeCatalog::byName(options.mode);
  options.raw.check();
  if (options.exact && options.robust) throw CliError("--exact and --robust exclude each other");
  // Checked early, so that a bad destination is reported before the audio is decoded.
  PictureFile::checkDestination(options.output);
  auto file = std::make_unique<FileAudioSource>(options.file, options.raw);
  const double inputRate = file->sampleRate();
  const bool standardInput = options.file == SoundFormats::kStandardStream;
  const std::string name = standardInput ? "standard input" : "'" + options.file + "'";
  std::unique_ptr<AudioSource> source = ResamplingSource::toSupportedRate(std::move(file));
  const double rate = source->sampleRate();
  if (mode.mode == ZORAVEL_MODE_CUSTOM) {
    TonePlanTable::checkCustom(options.custom, rate);
    // The settings filled in below do not carry the plan, so it has to be in place before
    // AudioReception::run.
    StreamReceiver::useCustomPlan(options.custom);
  }
  const std::string warning = BandFit::warning(name, inputRate, mode, rate, options.custom);
  if (!warning.empty()) std::fprintf(stderr, "zoravel: %s\n", warning.c_str());

  // Positions count samples at the decoding rate, not the file's own. At 48000 Hz, a start of 2 s
  // and a duration of 3 s give first 96000 and last 240000; without a duration, last is -1 for an
  // open end.
  const long long first = std::llround(options.startSeconds * rate);
  const long long last =
      options.durationSeconds > 0.0 ? first + std::llround(options.durationSeconds * rate) : -1;
  const long long length = source->lengthFrames();
  // The test for first > 0 lets empty audio through when no start was asked for. A negative length
  // means unknown and cannot be checked here.
  if (length >= 0 && first >= length && first > 0) {
    char text[160];
    std::snprintf(text, sizeof text, "--start %.3f s lies beyond the end of the audio (%.3f s)",
                  options.startSeconds, static_cast<double>(length) / rate);
    throw CliError(text);
  }
  long long expected = -1;
  // With first 96000, last 240000 and a length of 192000, the audio ends first and 96000 samples
  // are expected.
  if (length >= 0) expected = (last >= 0 ? std::min(last, length) : length) - first;
  const int maxPlot = (options.width > 0 ? options.width : kMaxWidth) - kMargins;
  int plotWidth = 0;  // found from the audio once it has all come when not known now
  if (options.width > 0) {
    plotWidth = maxPlot;
  } else if (expected > 0) {
    plotWidth = static_cast<int>(
        std::clamp<double>(std::ceil(static_cast<double>(expected) / rate * kPixelsPerSecond),
                           kMinPlotWidth, maxPlot));
  }
  const auto finestColumn = static_cast<long long>(rate / kPixelsPerSecond);
  SpectrumColumns columns(first, last, plotWidth > 0 ? plotWidth : maxPlot, expected, finestColumn);

  // The receiver starts a frame before the picture, so that a message running into it is found,
  // and goes on a frame after it, so that one running out of it completes.
  const auto frame = static_cast<long long>(std::ceil(FrameTiming::frameSeconds(rate) * rate));
  ReceptionSettings settings;
  settings.mode = mode.mode;
  settings.robust = !options.exact;
  // Near the beginning there may be less than a frame before the picture, so the start is held at
  // 0.
  settings.firstSample = std::max(0LL, first - frame);
  settings.lastSample = last >= 0 ? last + frame : -1;
  // The bar measures up to where decoding stops: the end of the audio or lastSample, whichever
  // comes first, or -1 when the length is unknown.
  const long long total = length < 0                ? -1
                          : settings.lastSample < 0 ? length
                                                    : std::min(length, settings.lastSample);
  ProgressBar bar(options.file, total, total > 0 ? static_cast<double>(total) / rate : 0.0);
  const ReceptionResult result = AudioReception::run(
      *source, settings, {},
      [&columns](const float *samples, long count) { columns.add(samples, count); },
      [&bar](long long done) { bar.update(done); });
  bar.clear();

  SpectrogramScene scene;
  scene.columns = &columns;
  scene.sampleRate = rate;
  for (int band : mode.listenedBands) {
    scene.bands.push_back(TonePlanTable::plan(band, rate, options.custom));
  }
  const double from = static_cast<double>(first) / rate;
  // Uses the samples that really arrived, so audio ending before the requested duration shortens
  // the span.
  const double to = from + static_cast<double>(columns.coveredSamples()) / rate;
  int failed = 0;
  for (const ReceivedMessage &message : result.messages) {
    // Drops messages found only thanks to the extra frame on either side. Touching is not
    // overlapping: for a picture from 3 s to 5 s, a message ending at exactly 3 s or starting at
    // exactly 5 s is left out.
    if (message.startSeconds >= to || message.startSeconds + message.durationSeconds <= from) {
      continue;
    }
    if (message.passed() || options.all) {
      scene.messages.push_back(message);
    } else {
      // Only failed messages inside the picture are counted, for the hint about --all at the end.
      ++failed;
    }
  }
  char title[512];
  // snprintf cuts a very long path to fit the buffer, and the rest of the title goes with it.
  std::snprintf(title, sizeof title, "%s: %s mode, %s, %.0f Hz",
                standardInput ? "-" : options.file.c_str(), mode.name,
                options.exact ? "exact decoder (checksum)" : "robust receiver (strict verdict)",
                rate);
  scene.title = title;
  // Reached without a width when none was given and the length was unknown; the columns collected
  // now decide it, within the same limits as above.
  if (plotWidth == 0) plotWidth = std::clamp(columns.columns(), kMinPlotWidth, maxPlot);
  const int width = plotWidth + kMargins;
  const CairoSurface picture = SpectrogramPainter::paint(scene, width, options.height);
  PictureFile::writePng(picture.get(), options.output);

  // When the PNG itself goes to standard output, the report moves to stderr so that it does not
  // corrupt the picture.
  FILE *status = options.output == SoundFormats::kStandardStream ? stderr : stdout;
  std::fprintf(
      status,
      "spectrogram of %s written to %s: %d x %d pixels, 0-%.0f Hz, %.3f s to %.3f s, %s "
      "mode\n",
      standardInput ? "standard input" : options.file.c_str(),
      options.output == SoundFormats::kStandardStream ? "standard output" : options.output.c_str(),
      width, options.height, rate / 2.0, from, to, mode.name);
  // Failed messages appear here only with --all, which is why each line states its verdict.
  for (const ReceivedMessage &message : scene.messages) {
    std::fprintf(status, "  marked %s from %.3f s to %.3f s (%s %s, %s band)\n",
                 message.text.c_str(), message.startSeconds,
                 message.startSeconds + message.durationSeconds,
                 message.robust ? "strict" : "checksum", message.passed() ? "ok" : "FAILED",
                 ModeCatalog::bandName(message.bandCode));
  }
  if (scene.messages.empty()) std::fprintf(status, "  no message marked\n");
  if (failed > 0) {
    std::fprintf(status, "  %d more failed %s (--all marks %s)\n", failed,
                 options.exact ? "its checksum" : "the strict verdict",
                 failed == 1 ? "it" : "them");
  }
  return 0;
}

}  // namespace ZORAVEL
