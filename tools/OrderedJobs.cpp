/*
 * Runs jobs on several threads while the calling thread prints their lines in job order, whatever
 * order they finish in. Workers append lines to their job's report; the caller goes through the
 * reports one by one, printing lines as they arrive. One mutex and one condition variable, shared
 * by all reports, guard the lines and the finished flags.
 */
#include "OrderedJobs.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <thread>

namespace ZORAVEL {

void JobReport::add(ReportLine line) {
  {
    std::lock_guard<std::mutex> lock(*mutex_);
    lines_.push_back(std::move(line));
  }
  changed_->notify_all();
}

bool OrderedJobs::run(const std::vector<Job> &jobs, int threads,
                      const std::function<void(const ReportLine &)> &print,
                      const std::function<void(std::size_t, const JobReport &)> &waiting) {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::unique_ptr<JobReport>> reports;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    reports.push_back(std::make_unique<JobReport>());
    reports.back()->mutex_ = &mutex;
    reports.back()->changed_ = &changed;
  }
  std::atomic<std::size_t> next{0};
  std::atomic<bool> allOk{true};
  auto work = [&]() {
    // fetch_add gives each index to one worker; a worker ends when its index is past the last job.
    for (std::size_t i; (i = next.fetch_add(1)) < jobs.size();) {
      JobReport &report = *reports[i];
      try {
        jobs[i](report);
      } catch (const std::exception &error) {
        report.add({true, std::string("zoravel: ") + error.what()});
        allOk = false;
      }
      {
        std::lock_guard<std::mutex> lock(mutex);
        // Set after the job's last line, so a reader that sees the flag also sees every line.
        report.finished_ = true;
      }
      changed.notify_all();
    }
  };
  // At least one thread for a threads value of 0 or less, and never more than there are jobs: 8
  // threads for 3 jobs start 3.
  const std::size_t count = std::min<std::size_t>(std::max(1, threads), jobs.size());
  std::vector<std::thread> workers;
  for (std::size_t t = 0; t < count; ++t) workers.emplace_back(work);

  for (std::size_t i = 0; i < jobs.size(); ++i) {
    JobReport &report = *reports[i];
    std::size_t printed = 0;
    for (;;) {
      std::vector<ReportLine> fresh;
      bool finished;
      {
        std::unique_lock<std::mutex> lock(mutex);
        // The time limit lets waiting() run about every 100 ms while a job is quiet.
        changed.wait_for(lock, std::chrono::milliseconds(100),
                         [&] { return report.finished_ || report.lines_.size() > printed; });
        fresh.assign(report.lines_.begin() + static_cast<std::ptrdiff_t>(printed),
                     report.lines_.end());
        printed = report.lines_.size();
        finished = report.finished_;
      }
      // Printing happens outside the lock, so slow output does not hold up the workers.
      for (const ReportLine &line : fresh) print(line);
      // Lines that arrive together with the finished flag are printed first; the next pass finds
      // nothing new and leaves.
      if (finished && fresh.empty()) break;
      if (fresh.empty() && waiting) waiting(i, report);
    }
    report.lines_.clear();  // no worker touches a finished report again
  }
  for (std::thread &worker : workers) worker.join();
  return allOk;
}

}  // namespace ZORAVEL
