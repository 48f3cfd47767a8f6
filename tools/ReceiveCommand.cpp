#include "ReceiveCommand.h"

#include <cstdio>
#include <memory>

#include "AudioReception.h"
#include "CliError.h"
#include "FileAudioSource.h"
#include "MessageReport.h"
#include "ModeCatalog.h"
#include "PortAudioSource.h"
#include "ResamplingSource.h"
#include "StopSignal.h"
#include "zoravel.h"

namespace ZORAVEL {
namespace {

// Decodes one source, printing each message the moment it is complete. Returns whether any
// message passed its checksum, or with the robust receiver its strict verdict.
bool receiveFrom(AudioSource &source, const char *label, const ModeEntry &mode,
                 const ReceiveOptions &options) {
  if (mode.mode == ZORAVEL_MODE_CUSTOM) {
    TonePlanTable::checkCustom(options.custom, source.sampleRate());
  }
  const double rate = source.sampleRate();
  bool anyOk = false;
  const ReceptionResult result = AudioReception::run(
      source, mode.mode, options.custom,
      [&](const ReceivedMessage &message) {
        anyOk = anyOk || (options.robust ? message.strictOk : message.checksumOk);
        const std::string line =
            options.json ? MessageReport::jsonLine(message, label, rate, options.custom)
                         : MessageReport::textLine(message, label, rate, options.custom);
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
      },
      nullptr, options.robust ? ReceiverKind::kRobust : ReceiverKind::kExact);
  if (result.messages.empty() && !options.json) {
    std::printf("%s%sno message found\n", label != nullptr ? label : "",
                label != nullptr ? ": " : "");
  }
  return anyOk;
}

}  // namespace

int ReceiveCommand::run(const ReceiveOptions &options) {
  if (options.files.empty() && !options.listen) {
    throw CliError("receive needs one or more FILEs, or --listen");
  }
  if (!options.files.empty() && options.listen) {
    throw CliError("receive takes FILEs or --listen, not both");
  }
  const ModeEntry &mode = ModeCatalog::byName(options.mode);
  bool anyOk = false;
  if (options.listen) {
    StopSignal::install();
    PortAudioSource microphone(options.rate);
    std::fprintf(stderr, "listening on %s at %d Hz in %s mode; Ctrl-C to stop\n",
                 microphone.description().c_str(), options.rate, mode.name);
    anyOk = receiveFrom(microphone, nullptr, mode, options);
  } else {
    // Open every file first, so that a bad name is reported before any decoding starts.
    std::vector<std::unique_ptr<AudioSource>> sources;
    for (const std::string &path : options.files) {
      sources.push_back(ResamplingSource::toSupportedRate(std::make_unique<FileAudioSource>(path)));
    }
    const bool label = sources.size() > 1 || options.json;
    for (auto &source : sources) {
      const std::string name = source->description();
      anyOk = receiveFrom(*source, label ? name.c_str() : nullptr, mode, options) || anyOk;
    }
  }
  if (!anyOk) {
    std::fprintf(stderr, "zoravel: no message passed %s\n",
                 options.robust ? "the strict verdict" : "its checksum");
  }
  return anyOk ? 0 : 1;
}

}  // namespace ZORAVEL
