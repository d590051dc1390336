#pragma once
// --realtime: holds each frame back until the wall clock reaches it. The simulated frame
// step stays fixed, so a paced run plays out exactly like a headless one.
#include <chrono>
#include <cstdint>

namespace zorv {

class WallClockPacer {
 public:
  explicit WallClockPacer(double frameStep) noexcept : frameStep_(frameStep) {}
  // Call before each frame; sleeps until that frame is due.
  void WaitForNextFrame();

 private:
  using SteadyClock = std::chrono::steady_clock;
  double frameStep_;
  SteadyClock::time_point start_{};
  std::uint64_t frames_ = 0;
};

}  // namespace zorv
