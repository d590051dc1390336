#include "app/wall_clock_pacer.h"

#include <thread>

namespace zorv {

namespace {
// Past this much lag (a slow frame, a stopped debugger) the pacer starts over from now
// instead of racing to catch up.
constexpr std::chrono::milliseconds kMaxLag{250};
}  // namespace

void WallClockPacer::WaitForNextFrame() {
  const auto now = SteadyClock::now();
  if (frames_ == 0) start_ = now;
  const auto due = start_ + std::chrono::duration_cast<SteadyClock::duration>(
                                std::chrono::duration<double>(static_cast<double>(frames_) * frameStep_));
  if (now - due > kMaxLag) {
    start_ = now;
    frames_ = 0;
  } else if (due > now) {
    std::this_thread::sleep_until(due);
  }
  ++frames_;
}

}  // namespace zorv
