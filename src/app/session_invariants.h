#pragma once
// Every promise the game makes, checked live while a session runs: the ad layer's (src/ads), the
// flow's (src/flow) and three of the session itself:
//   no-error-line           no error line in the game's log (other than exceptions, and the
//                           lines that report a fault the world itself makes);
//   no-exception            no exception caught at a hook boundary ("Exception: ...");
//   session-memory-bounded  live components stay under kMaxComponents and waiting timed
//                           sequences under kMaxSequences.
// It is a frame service of the engine, so a scenario line ("invariants on"), the explorer and
// tests all check the same way: events as they come, the screen a few times a second.
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "ads/ad_invariants.h"
#include "flow/progress_invariants.h"
#include "platform/engine/service_registry.h"

namespace zorv {

class Engine;

inline constexpr const char* kNoErrorLine = "no-error-line";
inline constexpr const char* kNoException = "no-exception";
inline constexpr const char* kSessionMemoryBounded = "session-memory-bounded";

class SessionInvariants final : public FrameService {
 public:
  static constexpr double kSampleEvery = 1.0;  // real seconds between looks at the screen
  static constexpr std::size_t kMaxComponents = 20000;
  static constexpr std::size_t kMaxSequences = 20000;

  explicit SessionInvariants(Engine& engine);
  ~SessionInvariants() override;
  SessionInvariants(const SessionInvariants&) = delete;
  SessionInvariants& operator=(const SessionInvariants&) = delete;

  static SessionInvariants& Install(Engine& engine);
  [[nodiscard]] static SessionInvariants* Of(Engine& engine);

  void ServicePhase(Engine& engine) override;
  // The player left the app (focus off, paused): the screen checks wait for the return.
  void SetFocus(bool on) noexcept { unfocused_ = !on; }
  void SetPaused(bool on) noexcept { paused_ = on; }
  // "invariants off" stops reporting (the checks go on watching, so "on" again is consistent).
  void SetReporting(bool on) noexcept { reporting_ = on; }
  [[nodiscard]] bool Reporting() const noexcept { return reporting_; }
  // After the game quit: the store against its events, then against a reload of its file
  // (none when the store lives in memory).
  void Finish(const std::filesystem::path& storeFile);

  // The earliest violation of any check; nullopt while every promise holds.
  [[nodiscard]] const std::optional<InvariantViolation>& Violation() const noexcept { return first_; }

 private:
  void Observe(const EngineEvent& event);
  void Collect();

  Engine& engine_;
  std::size_t listener_ = 0;
  RewardInvariants reward_;
  FullScreenInvariant fullScreen_;
  std::unique_ptr<ProgressInvariant> progress_;
  WayOnInvariant wayOn_;
  std::optional<InvariantViolation> own_;
  std::optional<InvariantViolation> first_;
  double nextSample_ = 0;
  bool unfocused_ = false;
  bool paused_ = false;
  bool reporting_ = true;
};

}  // namespace zorv
