/*
 * Runs the receive command: checks the options, then decodes either the microphone or a list of
 * files and turns the outcome into an exit status. Both paths meet in receiveFrom, which decodes
 * one AudioSource and hands finished lines to a callback. The microphone path passes printLine
 * directly, while each file is a job that adds its lines to its own JobReport, and
 * OrderedJobs::run passes them on to the printing callback. The jobs share one atomic flag telling
 * whether any message passed. A custom tone plan has to be handed to StreamReceiver before either
 * path starts.
 */
#include "ReceiveCommand.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include "AudioReception.h"
#include "BandFit.h"
#include "CliError.h"
#include "FileAudioSource.h"
#include "MessageReport.h"
#include "ModeCatalog.h"
#include "OrderedJobs.h"
#include "PortAudioSource.h"
#include "ProgressBar.h"
#include "ResamplingSource.h"
#include "SoundFormats.h"
#include "StopSignal.h"
#include "StreamReceiver.h"
#include "SupportedRates.h"
#include "zoravel.h"

namespace ZORAVEL {
namespace {

using LineHandler = std::function<void(const ReportLine &)>;

// Completes the phrase "no message passed ...", both in the summary for one source and in the
// closing line of the command.
const char *verdictName(const ReceiveOptions &options) {
  return options.exact ? "its checksum" : "the strict verdict";
}

// Decodes one source, reporting each message the moment it is complete: every one as JSON, or
// as text those that passed (all of them with --all). Returns whether any message passed.
bool receiveFrom(AudioSource &source, const char *label, const ModeEntry &mode,
                 const ReceiveOptions &options, const LineHandler &report,
                 const std::function<void(long long)> &progress) {
  // The plan is checked once per source because the check depends on the sample rate, which can
  // differ from file to file.
  if (mode.mode == ZORAVEL_MODE_CUSTOM) {
    TonePlanTable::checkCustom(options.custom, source.sampleRate());
  }
  const double rate = source.sampleRate();
  int passed = 0, shown = 0, hidden = 0;
  ReceptionSettings settings;
  settings.mode = mode.mode;
  settings.robust = !options.exact;
  AudioReception::run(
      source, settings,
      [&](const ReceivedMessage &message) {
        // Counted apart from what is displayed, so --json and --all do not alter the return value.
        if (message.passed()) ++passed;
        if (options.json) {
          report({false, MessageReport::jsonLine(message, label, rate, options.custom)});
        } else if (message.passed() || options.all) {
          ++shown;
          report({false, MessageReport::textLine(message, label, rate, options.custom)});
        } else {
          ++hidden;
        }
      },
      {}, progress);
  // With two failed messages and no --all, shown is 0 and hidden is 2, so the line says that 2
  // failed and --all lists them. With --all the same two give shown 2 and no summary, yet the
  // function still returns false. JSON output gets no summary, so it holds nothing but message
  // objects.
  if (!options.json && shown == 0) {
    const std::string prefix = label != nullptr ? std::string(label) + ": " : "";
    if (hidden == 0) {
      report({false, prefix + "no message found"});
    } else {
      report({false, prefix + "no message passed " + verdictName(options) + " (" +
                         std::to_string(hidden) + " failed it; --all lists " +
                         (hidden == 1 ? "it" : "them") + ")"});
    }
  }
  return passed > 0;
}

void printLine(const ReportLine &line) {
  if (line.toStderr) {
    // Flushing stdout first keeps the two streams in order when both lead to the same terminal or
    // file.
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", line.text.c_str());
    std::fflush(stderr);
  } else {
    std::printf("%s\n", line.text.c_str());
    std::fflush(stdout);  // a pipe reader sees each message when it is found
  }
}

bool listen(const ModeEntry &mode, const ReceiveOptions &options) {
  StopSignal::install();
  PortAudioSource microphone(options.rate, options.device);
  std::fprintf(stderr,
               "listening on %s at %.0f Hz in %s mode; each message about 2.3 s after it "
               "starts; Ctrl-C to stop\n",
               microphone.description().c_str(), microphone.sampleRate(), mode.name);
  const std::string warning =
      BandFit::warning("the input '" + microphone.description() + "'", microphone.deviceRate(),
                       mode, microphone.sampleRate(), options.custom);
  if (!warning.empty()) printLine({true, "zoravel: " + warning});
  // There is no label, as there is only one source, and no progress callback, as live input has no
  // known length.
  return receiveFrom(microphone, nullptr, mode, options, printLine, {});
}

int receiveFiles(const ModeEntry &mode, const ReceiveOptions &options) {
  // Open every file once first, so that a bad name is reported before any decoding starts. The
  // jobs open files again, so that only as many are open at once as are being decoded; a pipe
  // (standard input, a named pipe) cannot be read twice and stays open for its job.
  std::vector<std::unique_ptr<AudioSource>> opened(options.files.size());
  for (std::size_t i = 0; i < options.files.size(); ++i) {
    opened[i] = std::make_unique<FileAudioSource>(options.files[i], options.raw);
    // A length of zero or more marks a file that can be opened again, so it is closed here. A
    // negative length keeps the source in its slot for the job.
    if (opened[i]->lengthFrames() >= 0) opened[i].reset();
  }
  // JSON lines carry the path even for a single file; text lines only when there are several to
  // tell apart.
  const bool labelled = options.files.size() > 1 || options.json;
  // Jobs may finish on different threads, and they only ever set this to true, so their order does
  // not matter.
  std::atomic<bool> anyPassed{false};
  std::vector<OrderedJobs::Job> jobs;
  for (std::size_t i = 0; i < options.files.size(); ++i) {
    // The index is captured by value because the loop variable changes before the job runs;
    // everything else is captured by reference and has to outlive OrderedJobs::run. Each job
    // touches only its own slot of opened.
    jobs.push_back([&, i](JobReport &report) {
      const std::string &path = options.files[i];
      std::unique_ptr<AudioSource> file =
          opened[i] ? std::move(opened[i]) : std::make_unique<FileAudioSource>(path, options.raw);
      // Read before the source is moved into toSupportedRate, after which file is empty. The
      // warning needs both this rate and the one used for decoding.
      const double inputRate = file->sampleRate();
      const std::string name =
          path == SoundFormats::kStandardStream ? "standard input" : "'" + path + "'";
      std::unique_ptr<AudioSource> source = ResamplingSource::toSupportedRate(std::move(file));
      const std::string warning =
          BandFit::warning(name, inputRate, mode, source->sampleRate(), options.custom);
      if (!warning.empty()) report.add({true, "zoravel: " + warning});
      // The rate is stored before the total, because the progress callback divides by it as soon
      // as it sees a positive total.
      report.sampleRate = source->sampleRate();
      report.total = source->lengthFrames();
      const LineHandler add = [&report](const ReportLine &line) { report.add(line); };
      const bool passed = receiveFrom(*source, labelled ? path.c_str() : nullptr, mode, options,
                                      add, [&report](long long done) { report.done = done; });
      if (passed) anyPassed = true;
    });
  }

  std::optional<ProgressBar> bar;
  // One past the last index, so the first progress call always counts as a change of file.
  std::size_t barFor = jobs.size();
  // hardware_concurrency may return 0 when the number of cores is unknown; one thread is used
  // then.
  const int threads = options.jobs > 0
                          ? options.jobs
                          : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const bool readAll = OrderedJobs::run(
      jobs, threads,
      [&](const ReportLine &line) {
        if (bar) bar->clear();  // a line must not land inside the bar
        printLine(line);
      },
      [&](std::size_t index, const JobReport &report) {
        if (barFor != index) {
          bar.reset();
          barFor = index;
        }
        const long long total = report.total;
        // Input of unknown or zero length gets no bar, since there is no total to measure against.
        if (!bar && total > 0) {
          bar.emplace(options.files[index], total, static_cast<double>(total) / report.sampleRate);
        }
        if (bar) bar->update(report.done);
      });
  bar.reset();
  // An unreadable input outranks the messages: the status is kUsageStatus even if another file
  // held one that passed.
  if (!readAll) return CliError::kUsageStatus;
  return anyPassed ? 0 : 1;
}

}  // namespace

int ReceiveCommand::run(const ReceiveOptions &options) {
  if (options.files.empty() && !options.listen) {
    throw CliError("receive needs one or more FILEs (- for standard input), or --listen");
  }
  if (!options.files.empty() && options.listen) {
    throw CliError("receive takes FILEs or --listen, not both");
  }
  if (options.exact && options.robust) throw CliError("--exact and --robust exclude each other");
  const ModeEntry &mode = ModeCatalog::byName(options.mode);
  options.raw.check();
  // Two jobs reading standard input would compete for the same bytes.
  if (std::count(options.files.begin(), options.files.end(), SoundFormats::kStandardStream) > 1) {
    throw CliError("standard input (-) can be read only once");
  }
  if (!options.device.empty() && !options.listen) throw CliError("--device goes with --listen");
  // receiveFrom does not put the plan into its ReceptionSettings, so it is set here, before any
  // receiver is created.
  if (mode.mode == ZORAVEL_MODE_CUSTOM) StreamReceiver::useCustomPlan(options.custom);
  int status;
  if (options.listen) {
    status = listen(mode, options) ? 0 : 1;
  } else {
    status = receiveFiles(mode, options);
  }
  // This goes to stderr, which keeps stdout clear for messages or JSON. It is skipped when an
  // input could not be read.
  if (status == 1) std::fprintf(stderr, "zoravel: no message passed %s\n", verdictName(options));
  return status;
}

}  // namespace ZORAVEL
