// The progress counter on standard error.
#include "progress.h"

#include <unistd.h>

#include <cstdio>

namespace vorn::cli {
namespace {

using Clock = std::chrono::steady_clock;

// Counts records and now and then rewrites one line on standard error with the total and the
// average rate since the start. lineShowing belongs to the process and not to one counter, so
// clearProgressLine needs no Progress object.
constexpr auto kQuietStart = std::chrono::seconds(1);
constexpr auto kRedrawEvery = std::chrono::milliseconds(250);
constexpr long kClockEvery = 256;  // records between two looks at the clock

bool lineShowing = false;

}  // namespace

void clearProgressLine() {
  if (!lineShowing) return;
  std::fputs("\r\033[K", stderr);
  lineShowing = false;
}

Progress::Progress(std::string what, bool quiet)
    : what_(std::move(what)), shown_(!quiet && isatty(STDERR_FILENO)), start_(Clock::now()), lastDrawn_(start_) {}

Progress::~Progress() {
  if (shown_) clearProgressLine();
}

void Progress::add(long records) {
  long before = count_;
  count_ += records;
  // The clock is read only when the count crosses a multiple of 256: going from 250 to 260 changes
  // the quotient from 0 to 1, going from 260 to 270 does not.
  if (!shown_ || before / kClockEvery == count_ / kClockEvery) return;
  Clock::time_point now = Clock::now();
  // Waiting a full second also keeps draw from dividing by zero.
  if (now - start_ >= kQuietStart && now - lastDrawn_ >= kRedrawEvery) draw(now);
}

void Progress::draw(Clock::time_point now) {
  double seconds = std::chrono::duration<double>(now - start_).count();
  std::fprintf(stderr, "\r\033[K%s: %ld, %.0f per second", what_.c_str(), count_, count_ / seconds);
  lineShowing = true;
  lastDrawn_ = now;
}

}  // namespace vorn::cli
