/*
 * Redraws one terminal line in place whenever the whole percentage changes, and erases it on
 * request or on destruction.
 */
#include "ProgressBar.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace ZORAVEL {
namespace {

constexpr int kWidth = 30;  // characters

}  // namespace

ProgressBar::ProgressBar(const std::string &label, long long total, double seconds)
    : label_(label),
      total_(total),
      active_(total > 0 && seconds > kMinimumSeconds && isatty(STDERR_FILENO) == 1) {}

ProgressBar::~ProgressBar() { clear(); }

void ProgressBar::update(long long done) {
  if (!active_) return;
  // The active check above guarantees a total above zero. With 450 of 1000 done this gives 45,
  // hence 13 '#' and 17 '.'; counts beyond the total stay at 100.
  const int percent = static_cast<int>(std::min(100LL, done * 100 / total_));
  if (percent == shownPercent_) return;
  shownPercent_ = percent;
  const int filled = percent * kWidth / 100;
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(kWidth - filled), '.');
  std::fprintf(stderr, "\r%s [%s] %3d%%", label_.c_str(), bar.c_str(), percent);
  std::fflush(stderr);
}

void ProgressBar::clear() {
  if (!active_ || shownPercent_ < 0) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  // Marks the bar as not drawn, so a later update draws it again even at the same percentage.
  shownPercent_ = -1;
}

}  // namespace ZORAVEL
