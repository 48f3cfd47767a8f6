/*
 * Checks the send options, builds a MessageTransmitter from them and lets it feed one or two
 * sinks: the sound card, a file or both. The transmitter has to exist before the file sink, which
 * is told the total number of samples when it is opened. Status lines go around the transmission,
 * on whichever stream does not carry audio.
 */
#include "SendCommand.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "CliError.h"
#include "FileAudioSink.h"
#include "MessageText.h"
#include "MessageTransmitter.h"
#include "ModeCatalog.h"
#include "PortAudioSink.h"
#include "StopSignal.h"
#include "zoravel.h"

namespace ZORAVEL {

int SendCommand::run(const SendOptions &options) {
  TransmitOptions transmit;
  transmit.text = MessageText::checkMessage(options.text);
  const ModeEntry &mode = ModeCatalog::byName(options.mode);
  transmit.mode = mode.mode;
  transmit.sampleRate = options.rate;
  transmit.custom = options.custom;
  if (mode.mode == ZORAVEL_MODE_CUSTOM) TonePlanTable::checkCustom(options.custom, options.rate);
  // An empty melody selects mode 0, the word "random" mode 1, and anything else is checked as
  // notes for mode 2.
  if (options.melody.empty()) {
    transmit.synthMode = 0;
  } else if (options.melody == "random") {
    transmit.synthMode = 1;
  } else {
    transmit.synthMode = 2;
    transmit.melody = MessageText::checkMelody(options.melody);
  }
  transmit.volumeDb = options.volumeDb;
  transmit.melodyVolumeDb = options.melodyVolumeDb;
  transmit.repeat = options.repeat;
  transmit.gapSeconds = options.gapSeconds;
  // Both checks come before any device or file is opened, so a usage error leaves no output
  // behind.
  if (!options.device.empty() && !options.play) throw CliError("--device goes with --play");
  if (options.output.empty() && !options.play) {
    throw CliError("send needs -o FILE to write a file, --play to play it, or both");
  }

  MessageTransmitter transmitter(transmit);

  std::unique_ptr<PortAudioSink> speaker;
  std::unique_ptr<FileAudioSink> file;
  // Holds plain pointers; speaker and file own the sinks and live until the function returns.
  std::vector<AudioSink *> sinks;
  if (options.play) {
    StopSignal::install();
    speaker = std::make_unique<PortAudioSink>(options.rate, options.device);
    sinks.push_back(speaker.get());
  }
  if (!options.output.empty()) {
    file = std::make_unique<FileAudioSink>(options.output, options.rate, options.format,
                                           transmitter.totalSamples());
    sinks.push_back(file.get());
  }
  // Status lines must not land in the audio.
  FILE *status = file && file->toStandardOutput() ? stderr : stdout;

  const BandPlan band = TonePlanTable::plan(mode.sentBand, options.rate, options.custom);
  std::string where;
  if (file) where = "to " + file->description() + " (" + file->formatName() + ")";
  // With both sinks this reads "to ... and on ..."; with the speaker alone, just "on ...".
  if (speaker) where += std::string(where.empty() ? "" : " and ") + "on " + speaker->description();
  std::fprintf(status, "sending %s %s: %s mode, %s band %.0f-%.0f Hz, %d Hz\n",
               transmit.text.c_str(), where.c_str(), mode.name,
               ModeCatalog::bandName(mode.sentBand), band.lowHz(), band.highHz(), options.rate);
  std::fflush(status);

  const long long samples = transmitter.transmit(sinks);
  // An interrupted transmission returns 1 and skips the closing report, whose figures describe a
  // complete one.
  if (StopSignal::raised()) {
    std::fprintf(stderr, "zoravel: stopped before the end\n");
    return 1;
  }
  if (options.repeat > 1) {
    std::fprintf(status, "done: %d copies of %.3f s, %.3f s apart, %.3f s in all\n", options.repeat,
                 static_cast<double>(transmitter.messageSamples()) / options.rate,
                 options.gapSeconds, static_cast<double>(samples) / options.rate);
  } else {
    // The time is samples divided by rate: 88200 samples at 44100 Hz are 2.000 s.
    std::fprintf(status, "done: %.3f s (%lld samples)\n",
                 static_cast<double>(samples) / options.rate, samples);
  }
  // Clipping is only a warning; the status stays 0.
  if (transmitter.clippedSamples() > 0) {
    std::fprintf(stderr, "zoravel: warning: %lld samples clipped at full scale (lower --volume)\n",
                 transmitter.clippedSamples());
  }
  return 0;
}

}  // namespace ZORAVEL
