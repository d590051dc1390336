/*
 * Holds the frame clock that Engine, as a friend, fills and other code reads: Advance multiplies
 * the real delta by timeScale_, so a scale of 0 freezes Time() while RealTime() keeps moving.
 */
#pragma once
// Game time (scaled) and real time. The engine advances both once per frame.
#include <cstdint>

namespace zorv {

class EventBus;

class Clock {
 public:
  [[nodiscard]] double Time() const noexcept { return time_; }
  [[nodiscard]] double RealTime() const noexcept { return realTime_; }
  [[nodiscard]] double DeltaTime() const noexcept { return deltaTime_; }
  [[nodiscard]] double UnscaledDeltaTime() const noexcept { return unscaledDeltaTime_; }
  [[nodiscard]] double TimeScale() const noexcept { return timeScale_; }
  [[nodiscard]] double FixedDeltaTime() const noexcept { return fixedDeltaTime_; }
  [[nodiscard]] std::uint64_t FrameCount() const noexcept { return frameCount_; }
  [[nodiscard]] double TimeSinceSceneLoad() const noexcept { return time_ - sceneLoadTime_; }
  [[nodiscard]] int TargetFrameRate() const noexcept { return targetFrameRate_; }

  void SetTimeScale(double scale);
  void SetTargetFrameRate(int fps) noexcept { targetFrameRate_ = fps; }
  // Zero or a negative step keeps the old one: RunFrame subtracts this value to use up its
  // accumulated time, and a zero step would use up none.
  void SetFixedDeltaTime(double step) noexcept { fixedDeltaTime_ = step > 0 ? step : fixedDeltaTime_; }

 private:
  friend class Engine;
  void Advance(double realDelta) noexcept;
  void MarkSceneLoad() noexcept { sceneLoadTime_ = time_; }

  EventBus* events_ = nullptr;
  double time_ = 0;
  double realTime_ = 0;
  double deltaTime_ = 0;
  double unscaledDeltaTime_ = 0;
  double timeScale_ = 1;
  double fixedDeltaTime_ = 0.02;
  double sceneLoadTime_ = 0;
  std::uint64_t frameCount_ = 0;
  int targetFrameRate_ = -1;
};

}  // namespace zorv
