// A one-line progress bar on standard error for long files, drawn only when stderr is a terminal
// so that logs and pipes stay clean.
#ifndef ZORAVEL_TOOLS_PROGRESSBAR_H
#define ZORAVEL_TOOLS_PROGRESSBAR_H

#include <string>

namespace ZORAVEL {

class ProgressBar {
 public:
  static constexpr double kMinimumSeconds = 5.0;  // shorter files finish before a bar helps

  // total: samples expected; seconds: their duration. Inactive when total is unknown (-1), the
  // audio is short, or stderr is not a terminal.
  ProgressBar(const std::string &label, long long total, double seconds);
  ~ProgressBar();
  void update(long long done);
  // Removes the bar, so that the next line starts clean.
  void clear();

 private:
  std::string label_;
  long long total_;
  bool active_;
  int shownPercent_ = -1;
};

}  // namespace ZORAVEL

#endif
