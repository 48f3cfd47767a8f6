// Runs independent jobs (one per input file) on several threads and prints what each one reports
// in the order the jobs were given: the lines of the first job as soon as they come, then those of
// the second (held back until the first has finished), and so on. Printing happens on the calling
// thread only, so output lines never interleave.
#ifndef ZORAVEL_TOOLS_ORDEREDJOBS_H
#define ZORAVEL_TOOLS_ORDEREDJOBS_H

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace ZORAVEL {

// A line a job reports, for standard output or standard error.
struct ReportLine {
  bool toStderr = false;
  std::string text;
};

// What one job writes to; safe to use from its worker thread while the printer reads.
class JobReport {
 public:
  void add(ReportLine line);
  // Samples decoded and expected (-1: not known) at sampleRate (Hz), for a progress bar.
  std::atomic<long long> done{0};
  std::atomic<long long> total{-1};
  std::atomic<double> sampleRate{1.0};

 private:
  friend class OrderedJobs;
  std::mutex *mutex_ = nullptr;
  std::condition_variable *changed_ = nullptr;
  std::vector<ReportLine> lines_;
  bool finished_ = false;
};

class OrderedJobs {
 public:
  using Job = std::function<void(JobReport &report)>;

  // Runs every job on up to threads threads (at least one) and calls print for each line, job by
  // job, on this thread. waiting is called about ten times a second while the next line of job
  // index is not there yet. A job that throws reports "zoravel: " and the exception's text as its
  // last line, on standard error; run then returns false (true when no job threw).
  static bool run(const std::vector<Job> &jobs, int threads,
                  const std::function<void(const ReportLine &)> &print,
                  const std::function<void(std::size_t index, const JobReport &)> &waiting);
};

}  // namespace ZORAVEL

#endif
