// The zoravel program: parses the command line and runs one of its commands.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>

#include "CliError.h"
#include "InfoCommand.h"
#include "ModeCatalog.h"
#include "ReceiveCommand.h"
#include "SendCommand.h"
#include "SpectrogramCommand.h"
#include "SupportedRates.h"
#include "zoravel.h"

namespace {

using ZORAVEL::CustomPlan;

const char kStartHelp[] =
    "Each message is reported with its text, whether its checksum held, the confidence (0 to 1), "
    "how many of its 12 message symbols the error correction changed, its level in dB (mean "
    "tone-pair strength), its margin in dB (tone level above the band's mean level), the band it "
    "arrived on, and its start: the time in seconds, to the millisecond, from the beginning of "
    "the file (or of listening) to the first sample of the message's first start marker, worked "
    "out from where the decoder found the two markers: good to about 10 ms after a pause, and "
    "up to about 30 ms late for a message that follows another without one.\n"
    "With --robust the robust receiver listens instead: it finds messages in more noise and at "
    "sender speeds up to 1 % off, and reports each one about 2.2 s after its start with two "
    "verdicts: the checksum, and the strict verdict (the checksum holds and the tone energies "
    "back the text clearly; trust this one, since in noise the checksum alone sometimes holds "
    "for a wrong text). It prints the strict verdict, the margin in dB (the weaker tone of each "
    "pair over the noise level, mean over the slots), the speed (received / sent frequency) and "
    "how many of the 18 coded slots the code overruled; it measures no level (null in --json, "
    "which adds the fields strict_ok and speed).\n"
    "Exit status: 0 when at least one message passed its checksum (with --robust: the strict "
    "verdict), 1 when none did, 2 for usage or input errors (missing or unreadable file, no "
    "audio device).\n";

void addPlanOptions(CLI::App &command, std::string &mode, CustomPlan &custom,
                    const std::string &defaultMode) {
  command.add_option("--mode", mode, "Mode: " + ZORAVEL::ModeCatalog::choices())
      ->default_str(defaultMode);
  command.add_option("--base-hz", custom.baseHz, "Lowest tone of the custom mode, in Hz")
      ->default_val(custom.baseHz);
  command
      .add_option("--spacing", custom.spacing,
                  "Tone spacing of the custom mode: 3 x (N + 2) bins of 21.5 Hz")
      ->default_val(custom.spacing);
}

}  // namespace

int main(int argc, char **argv) {
  CLI::App app{"zoravel: send and receive nine-character messages as sound.\n" +
                   std::string(ZORAVEL_GetVersion()),
               "zoravel"};
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string(ZORAVEL_GetVersion()));

  const auto rates = CLI::IsMember({ZORAVEL::SupportedRates::kLow, ZORAVEL::SupportedRates::kHigh});

  ZORAVEL::SendOptions send;
  CLI::App *sendCommand = app.add_subcommand(
      "send", "Encode TEXT (nine characters of 0-9, a-v) into a WAV or FLAC file or the speaker");
  sendCommand->add_option("TEXT", send.text, "The message: nine characters of 0-9 and a-v")
      ->required();
  sendCommand->add_option("-o,--output", send.output,
                          "Write to FILE: .wav (32-bit float, or 16-bit with --pcm16) or .flac");
  sendCommand->add_flag("--play", send.play, "Play on the default output device");
  addPlanOptions(*sendCommand, send.mode, send.custom, send.mode);
  sendCommand->add_option("--rate", send.rate, "Sample rate in Hz")
      ->check(rates)
      ->default_val(send.rate);
  sendCommand->add_option("--melody", send.melody,
                          "Add a melody: 'random', or notes written with the characters 0-9, a-v");
  sendCommand->add_option("--melody-volume", send.melodyVolumeDb, "Gain of the random melody in dB")
      ->check(CLI::Range(-120.0f, 20.0f))
      ->default_val(send.melodyVolumeDb);
  sendCommand->add_option("--volume", send.volumeDb, "Gain of everything sent, in dB")
      ->check(CLI::Range(-120.0f, 20.0f))
      ->default_val(send.volumeDb);
  sendCommand->add_option("--repeat", send.repeat, "Send the message N times")
      ->check(CLI::Range(1, 10000))
      ->default_val(send.repeat);
  sendCommand->add_option("--gap", send.gapSeconds, "Seconds of silence between repeats")
      ->check(CLI::Range(0.0, 3600.0))
      ->default_val(send.gapSeconds);
  sendCommand->add_flag("--pcm16", send.pcm16, "Write 16-bit PCM instead of 32-bit float (WAV)");

  ZORAVEL::ReceiveOptions receive;
  CLI::App *receiveCommand = app.add_subcommand(
      "receive", "Decode every message in audio files (any format, rate and channel count)");
  receiveCommand->add_option("FILE", receive.files, "Audio files to decode");
  receiveCommand->add_flag("--listen", receive.listen,
                           "Decode live from the default input device until Ctrl-C");
  receiveCommand->add_option("--rate", receive.rate, "Sample rate in Hz for --listen")
      ->check(rates)
      ->default_val(receive.rate);
  addPlanOptions(*receiveCommand, receive.mode, receive.custom, receive.mode);
  receiveCommand->add_flag("--json", receive.json, "Print one JSON object per message and line");
  receiveCommand->add_flag("--robust", receive.robust,
                           "Use the robust receiver (more noise, sender speed up to 1 % off): adds "
                           "the strict verdict, the margin over the noise and the speed");
  receiveCommand->footer(kStartHelp);

  ZORAVEL::SpectrogramOptions picture;
  CLI::App *pictureCommand = app.add_subcommand(
      "spectrogram", "Draw a file's spectrogram with the tone guides and decoded messages");
  pictureCommand->add_option("FILE", picture.file, "Audio file")->required();
  pictureCommand->add_option("-o,--output", picture.output, "PNG picture to write")->required();
  addPlanOptions(*pictureCommand, picture.mode, picture.custom, picture.mode);
  pictureCommand->footer(
      "The picture has one column per 512 samples and one row per analysis bin (1024 rows from "
      "0 Hz at the bottom to half the sample rate at the top), below a 16-pixel strip that marks "
      "each decoded message: green when its checksum held, red when not. Faint dashed lines mark "
      "the nine tones of each band the mode listens on, at their three hop positions.\n");

  ZORAVEL::InfoOptions info;
  CLI::App *infoCommand =
      app.add_subcommand("info", "Print the library version and the tone band of every mode");
  infoCommand->add_option("--rate", info.rate, "Sample rate in Hz")
      ->check(rates)
      ->default_val(info.rate);
  infoCommand->add_option("--base-hz", info.custom.baseHz, "Lowest tone of the custom mode, Hz")
      ->default_val(info.custom.baseHz);
  infoCommand->add_option("--spacing", info.custom.spacing, "Tone spacing of the custom mode")
      ->default_val(info.custom.spacing);

  if (argc > 1 && argv[1][0] != '-') {
    bool known = false;
    for (const CLI::App *command : {sendCommand, receiveCommand, pictureCommand, infoCommand}) {
      known = known || command->check_name(argv[1]);
    }
    if (!known) {
      std::fprintf(stderr,
                   "zoravel: unknown command '%s' (choose send, receive, spectrogram or info)\n",
                   argv[1]);
      return ZORAVEL::CliError::kUsageStatus;
    }
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError &error) {
    if (error.get_exit_code() == 0) return app.exit(error);  // --help, --version
    std::fprintf(stderr, "zoravel: %s (see zoravel --help)\n", error.what());
    return ZORAVEL::CliError::kUsageStatus;
  }

  try {
    if (*sendCommand) return ZORAVEL::SendCommand::run(send);
    if (*receiveCommand) return ZORAVEL::ReceiveCommand::run(receive);
    if (*pictureCommand) return ZORAVEL::SpectrogramCommand::run(picture);
    if (*infoCommand) return ZORAVEL::InfoCommand::run(info);
  } catch (const ZORAVEL::CliError &error) {
    std::fflush(stdout);
    std::fprintf(stderr, "zoravel: %s\n", error.what());
    return error.status();
  } catch (const std::exception &error) {
    std::fflush(stdout);
    std::fprintf(stderr, "zoravel: %s\n", error.what());
    return ZORAVEL::CliError::kUsageStatus;
  }
  return ZORAVEL::CliError::kUsageStatus;
}
