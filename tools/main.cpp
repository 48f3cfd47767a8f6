// The zoravel program: parses the command line and runs one of its commands.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>

#include "CliError.h"
#include "DevicesCommand.h"
#include "InfoCommand.h"
#include "ModeCatalog.h"
#include "RawFormat.h"
#include "ReceiveCommand.h"
#include "SendCommand.h"
#include "SoundFormats.h"
#include "SpectrogramCommand.h"
#include "SpectrogramPainter.h"
#include "SupportedRates.h"
#include "zoravel.h"

namespace {

using ZORAVEL::CustomPlan;

// Built at run time rather than kept as one literal, because the two format lists come from
// SoundFormats. Files and pipes have separate lists, so a format can be named for one and not for
// the other.
std::string receiveHelp() {
  return "Each message carries two verdicts: its checksum, and the strict verdict (the checksum "
         "holds and the tone energies back the text clearly). Trust the strict one: in noise the "
         "checksum alone sometimes holds for a wrong text. The text output lists the messages "
         "that passed the strict verdict (--all: every message found); --json prints every "
         "message, with both verdicts, as one object per line.\n"
         "The robust receiver listens unless --exact is given. It hears messages in more noise "
         "and from senders whose clock is up to 1 % off, and reports each one about 2.3 s after "
         "the message began (live, that is the delay until it is printed). Each line gives the "
         "confidence (0 to 1), how many of the 18 coded slots the code overruled, the margin in "
         "dB (the weaker tone of each pair over the noise level, mean over the slots), the speed "
         "(received / sent frequency), the band, and the start: the time in seconds from the "
         "beginning of the input (or of listening) to the message's first sample.\n"
         "With --exact the exact decoder of the C interface listens instead. It has the checksum "
         "verdict only (strict_ok is null in --json) and reports the level in dB (mean tone-pair "
         "strength), the margin in dB (tone level over the band's mean level) and how many of "
         "the 12 message symbols the correction changed; its start is good to about 10 ms after "
         "a pause and up to 30 ms late for a message that follows another without one.\n"
         "Input: files in the formats of libsndfile (here: " +
         ZORAVEL::SoundFormats::readable() +
         "); from a pipe (-): " + ZORAVEL::SoundFormats::readableFromPipe() +
         ", or raw samples with --raw. Convert anything else (AAC and M4A, WMA, video) first, "
         "e.g. ffmpeg -i in.m4a -f wav - | zoravel receive -. Audio at other rates is resampled "
         "to 44100 or 48000 Hz, channels are mixed; a warning says when the rate is too low for "
         "a band the mode listens on.\n"
         "Exit status: 0 when at least one message passed the strict verdict (with --exact: its "
         "checksum), 1 when none did, 2 for usage or input errors (missing or unreadable file, "
         "no audio device).\n";
}

// Shared by send, receive and spectrogram, so the three take the same mode options. The parser
// keeps references to mode and custom and writes to them during parse, so both must outlive it.
// default_str only sets the text that help shows; the value used when --mode is absent is whatever
// mode already holds.
void addPlanOptions(CLI::App &command, std::string &mode, CustomPlan &custom,
                    const std::string &defaultMode) {
  command.add_option("--mode", mode, "Mode: " + ZORAVEL::ModeCatalog::choices())
      ->default_str(defaultMode);
  // Neither this option nor --spacing has a range check here: whether the pair fits depends on the
  // sample rate as well, which is what TonePlanTable::checkCustom takes into account.
  command.add_option("--base-hz", custom.baseHz, "Lowest tone of the custom mode, in Hz")
      ->default_val(custom.baseHz);
  // With the default N = 1 the tones lie 3 x (1 + 2) = 9 bins apart, about 194 Hz; N = 2 makes it
  // 12 bins, about 258 Hz.
  command
      .add_option("--spacing", custom.spacing,
                  "Tone spacing of the custom mode: 3 x (N + 2) bins of 21.5 Hz")
      ->default_val(custom.spacing);
}

// Headerless input says nothing about itself, so the encoding, the rate and the channel count all
// have to come from options. Used by the two commands that read audio; send has its own --raw,
// which needs the encoding alone.
void addRawOptions(CLI::App &command, ZORAVEL::RawFormat &raw) {
  command
      .add_option("--raw", raw.encoding,
                  "Read headerless little-endian samples: f32 (32-bit float) or s16 (16-bit), as "
                  "parec --format=float32le|s16le or arecord -t raw -f FLOAT_LE|S16_LE write them")
      ->check(CLI::IsMember(ZORAVEL::RawFormat::encodings()));
  command.add_option("--raw-rate", raw.rate, "Sample rate of --raw input in Hz")
      ->check(CLI::Range(1, 10000000));
  command.add_option("--raw-channels", raw.channels, "Interleaved channels of --raw input")
      ->check(CLI::Range(1, 64))
      ->default_val(raw.channels);
}

}  // namespace

// Runs in a fixed order: the whole parser is built, the first word is screened, parse fills the
// option structs, and then one command runs with its struct. Every path ends in a return whose
// value is the exit status.
int main(int argc, char **argv) {
  CLI::App app{"zoravel: send and receive nine-character messages as sound.\n" +
                   std::string(ZORAVEL_GetVersion()),
               "zoravel"};
  // Exactly one command must be given. A bare call therefore fails in parse and never reaches the
  // dispatch below.
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string(ZORAVEL_GetVersion()));

  // One validator for the --rate of send, receive and info. Any value other than 44100 or 48000 is
  // a parse error, so those commands never see one from the command line.
  const auto rates = CLI::IsMember({ZORAVEL::SupportedRates::kLow, ZORAVEL::SupportedRates::kHigh});

  // Each options struct lives in main because the parser writes into its members during parse. Its
  // initial values are the defaults, and passing the same members to default_val keeps the help
  // text in step with them.
  ZORAVEL::SendOptions send;
  CLI::App *sendCommand = app.add_subcommand(
      "send",
      "Encode TEXT (nine characters of 0-9, a-v) into an audio file, standard output or the "
      "speaker");
  sendCommand->add_option("TEXT", send.text, "The message: nine characters of 0-9 and a-v")
      ->required();
  sendCommand
      ->add_option("-o,--output", send.output,
                   "Write to FILE: .wav (32-bit float, or 16-bit with --pcm16) or .flac "
                   "(24-bit, or 16-bit with --pcm16); - writes to standard output (WAV "
                   "unless --format or --raw says otherwise) and the status lines to "
                   "standard error")
      ->type_name("FILE|-");
  sendCommand
      ->add_option("--format", send.format.container,
                   "Container whatever the name: wav or flac (for -o -, or other names)")
      ->check(CLI::IsMember({"wav", "flac"}));
  sendCommand
      ->add_option("--raw", send.format.raw,
                   "Write headerless little-endian samples instead: f32 (32-bit float) or s16")
      ->check(CLI::IsMember(ZORAVEL::RawFormat::encodings()));
  sendCommand->add_flag("--play", send.play, "Play on the output device");
  sendCommand->add_option("--device", send.device,
                          "Output device for --play: an index or a name from zoravel devices "
                          "(default: the system's default output)");
  // The mode is passed twice: once as the variable to fill and once as the default to show, which
  // is read now, before parsing can change it.
  addPlanOptions(*sendCommand, send.mode, send.custom, send.mode);
  sendCommand->add_option("--rate", send.rate, "Sample rate in Hz")
      ->check(rates)
      ->default_val(send.rate);
  sendCommand->add_option("--melody", send.melody,
                          "Add a melody: 'random', or notes written with the characters 0-9, a-v");
  // As amplitude, -120 dB is a factor of 0.000001 and 20 dB a factor of 10. The same limits hold
  // for --volume.
  sendCommand->add_option("--melody-volume", send.melodyVolumeDb, "Gain of the random melody in dB")
      ->check(CLI::Range(-120.0f, 20.0f))
      ->default_val(send.melodyVolumeDb);
  sendCommand->add_option("--volume", send.volumeDb, "Gain of everything sent, in dB")
      ->check(CLI::Range(-120.0f, 20.0f))
      ->default_val(send.volumeDb);
  // Zero is refused, so a send that gets past the parser asks for at least one message.
  sendCommand->add_option("--repeat", send.repeat, "Send the message N times")
      ->check(CLI::Range(1, 10000))
      ->default_val(send.repeat);
  sendCommand->add_option("--gap", send.gapSeconds, "Seconds of silence between repeats")
      ->check(CLI::Range(0.0, 3600.0))
      ->default_val(send.gapSeconds);
  sendCommand->add_flag("--pcm16", send.format.pcm16,
                        "Write 16-bit PCM instead of 32-bit float (WAV) or 24-bit (FLAC)");

  ZORAVEL::ReceiveOptions receive;
  CLI::App *receiveCommand = app.add_subcommand(
      "receive", "Decode every message in audio files, standard input or live from the sound card");
  // Not marked required, unlike FILE of the spectrogram command, since --listen takes its audio
  // from a device and needs no file.
  receiveCommand
      ->add_option("FILE", receive.files,
                   "Audio files to decode; - reads standard input as it arrives")
      ->type_name("FILE|-");
  addRawOptions(*receiveCommand, receive.raw);
  receiveCommand
      ->add_option("-j,--jobs", receive.jobs,
                   "Decode up to N files at once (0: one per core); they print in the order given")
      ->check(CLI::Range(0, 4096))
      ->default_val(receive.jobs);
  receiveCommand->add_flag("--listen", receive.listen,
                           "Decode live from the input device until Ctrl-C or SIGTERM");
  receiveCommand->add_option("--device", receive.device,
                             "Input device for --listen: an index or a name from zoravel devices "
                             "(default: the system's default input)");
  receiveCommand->add_option("--rate", receive.rate, "Sample rate in Hz for --listen")
      ->check(rates)
      ->default_val(receive.rate);
  addPlanOptions(*receiveCommand, receive.mode, receive.custom, receive.mode);
  receiveCommand->add_flag("--json", receive.json, "Print one JSON object per message and line");
  receiveCommand->add_flag("--exact", receive.exact,
                           "Use the exact decoder of the C interface instead of the robust "
                           "receiver; its checksum is then the verdict");
  receiveCommand->add_flag("--robust", receive.robust,
                           "Use the robust receiver (the default; accepted for older scripts)");
  receiveCommand->add_flag("--all", receive.all,
                           "List the messages that failed their verdict too (marked FAILED)");
  // The footer text is put together on every start, whichever command is run, because all commands
  // are described before parsing begins.
  receiveCommand->footer(receiveHelp());

  ZORAVEL::SpectrogramOptions picture;
  CLI::App *pictureCommand = app.add_subcommand(
      "spectrogram",
      "Draw the spectrogram of audio with the tone plan and the messages found in it");
  pictureCommand->add_option("FILE", picture.file, "Audio file; - reads standard input")
      ->type_name("FILE|-")
      ->required();
  addRawOptions(*pictureCommand, picture.raw);
  pictureCommand
      ->add_option("-o,--output", picture.output, "PNG picture to write; - writes standard output")
      ->type_name("PNG|-")
      ->required();
  addPlanOptions(*pictureCommand, picture.mode, picture.custom, picture.mode);
  pictureCommand->add_option("--start", picture.startSeconds, "Draw from this second on")
      ->check(CLI::Range(0.0, 1e7))
      ->default_val(picture.startSeconds);
  // No default_val here: the default is the end of the audio, which is not a fixed number. The
  // lower limit of 0.001 rules out an empty or negative stretch.
  pictureCommand
      ->add_option("--duration", picture.durationSeconds,
                   "Draw this many seconds (default: to the end)")
      ->check(CLI::Range(0.001, 1e7));
  // The default depends on the length of the audio, so it is told in words: 3 seconds give 1200
  // pixels, and from 10 seconds on the cap of 4000 holds. The lower limit leaves at least 64
  // pixels once kLeft and kRight are taken off the width.
  pictureCommand
      ->add_option("--width", picture.width,
                   "Width of the picture in pixels (default: 400 per second of audio, at most "
                   "4000)")
      ->check(CLI::Range(
          ZORAVEL::SpectrogramPainter::kLeft + ZORAVEL::SpectrogramPainter::kRight + 64, 30000));
  // Limited in the same way as the width, with 64 pixels left after kTop and kBottom, but with a
  // fixed default that help can show.
  pictureCommand->add_option("--height", picture.height, "Height of the picture in pixels")
      ->check(CLI::Range(
          ZORAVEL::SpectrogramPainter::kTop + ZORAVEL::SpectrogramPainter::kBottom + 64, 30000))
      ->default_val(picture.height);
  pictureCommand->add_flag("--exact", picture.exact,
                           "Find messages with the exact decoder instead of the robust receiver");
  pictureCommand->add_flag("--robust", picture.robust,
                           "Find messages with the robust receiver (the default)");
  pictureCommand->add_flag("--all", picture.all,
                           "Mark the messages that failed their verdict too (in red)");
  pictureCommand->footer(
      "Time runs left to right in seconds from the beginning of the audio, frequency from 0 Hz at "
      "the bottom to half the sample rate at the top, in kHz; colour is power in dB below the "
      "loudest bin (scale on the right), from frames of 2048 samples, each pixel the loudest of "
      "what it covers, so a tone stays visible however far the picture is zoomed out. Dashed "
      "lines mark the nine tones of each band the mode listens on at their three hop positions. "
      "Above the plot, each message found is marked over its span with its text and verdict: "
      "green when it passed the strict verdict (with --exact: its checksum), red when not (with "
      "--all). Memory stays the same however long the audio; an hour takes seconds.\n");

  CLI::App *devicesCommand = app.add_subcommand(
      "devices", "List the audio input and output devices that --device chooses from");

  ZORAVEL::InfoOptions info;
  // Takes the two custom options directly instead of through addPlanOptions, because info prints
  // every mode and so has no --mode.
  CLI::App *infoCommand =
      app.add_subcommand("info", "Print the library version and the tone band of every mode");
  infoCommand->add_option("--rate", info.rate, "Sample rate in Hz")
      ->check(rates)
      ->default_val(info.rate);
  infoCommand->add_option("--base-hz", info.custom.baseHz, "Lowest tone of the custom mode, Hz")
      ->default_val(info.custom.baseHz);
  infoCommand->add_option("--spacing", info.custom.spacing, "Tone spacing of the custom mode")
      ->default_val(info.custom.spacing);

  // Screens the first word before the parser sees it, so that a mistyped command is named in the
  // error: "zoravel sned" reports 'sned'. The argc test must come first, as argv[1] is null
  // without arguments. Words that start with a dash, such as --help, are left to the parser.
  if (argc > 1 && argv[1][0] != '-') {
    bool known = false;
    // A new command must be added to this list as well as to the message and the dispatch below;
    // left out here, it would be turned away as unknown.
    for (const CLI::App *command :
         {sendCommand, receiveCommand, pictureCommand, devicesCommand, infoCommand}) {
      known = known || command->check_name(argv[1]);
    }
    if (!known) {
      std::fprintf(
          stderr,
          "zoravel: unknown command '%s' (choose send, receive, spectrogram, devices or info)\n",
          argv[1]);
      return ZORAVEL::CliError::kUsageStatus;
    }
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError &error) {
    // The library reports --help and --version by throwing too, with exit code 0; app.exit then
    // prints the text asked for.
    if (error.get_exit_code() == 0) return app.exit(error);  // --help, --version
    // Real errors do not go through app.exit, which would return the library's own code for each
    // kind of error. They get one line on standard error and the same status as other usage
    // errors.
    std::fprintf(stderr, "zoravel: %s (see zoravel --help)\n", error.what());
    return ZORAVEL::CliError::kUsageStatus;
  }

  try {
    // A subcommand tests true once parse has met it, and require_subcommand(1) lets just one
    // through, so the order of these tests does not matter. The value run returns becomes the exit
    // status.
    if (*sendCommand) return ZORAVEL::SendCommand::run(send);
    if (*receiveCommand) return ZORAVEL::ReceiveCommand::run(receive);
    if (*pictureCommand) return ZORAVEL::SpectrogramCommand::run(picture);
    if (*devicesCommand) return ZORAVEL::DevicesCommand::run();
    if (*infoCommand) return ZORAVEL::InfoCommand::run(info);
  } catch (const ZORAVEL::CliError &error) {
    // Standard output is buffered, so it is flushed first; otherwise the error could appear ahead
    // of results printed before it when both go to the same place.
    std::fflush(stdout);
    std::fprintf(stderr, "zoravel: %s\n", error.what());
    return error.status();
  } catch (const std::exception &error) {
    std::fflush(stdout);
    std::fprintf(stderr, "zoravel: %s\n", error.what());
    return ZORAVEL::CliError::kUsageStatus;
  }
  // Gives main a defined failure status should none of the commands test true.
  return ZORAVEL::CliError::kUsageStatus;
}
