#pragma once
// Puts what the ads SDK sandbox and the analytics back-ends were asked on the engine's event
// bus, as "ad" {format, event, unit[, detail]} and "analytics" {backend, name, params}, and
// tallies them with the screens' "reward" events for the run's summary and the scenario checks.
// The sandbox and the back-ends only record; reading their records after each frame keeps them
// free of the command's concerns.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace zorv {

class Engine;
struct EngineEvent;

struct AdFormatTally {
  int requested = 0;
  int loaded = 0;
  int shown = 0;   // opened on screen
  int failed = 0;  // loads and shows that failed
  int earned = 0;
};

struct RewardTally {
  int granted = 0;
  int refused = 0;  // outcomes that give nothing
};

struct RevenueTally {
  int reports = 0;
  std::int64_t reportedMicros = 0;
};

class AdWatch {
 public:
  // What a format's ad is doing now, as far as the SDK's records tell.
  enum class AdState { None, Loading, Loaded, Shown };

  explicit AdWatch(Engine& engine);
  ~AdWatch();
  AdWatch(const AdWatch&) = delete;
  AdWatch& operator=(const AdWatch&) = delete;

  // Call after each frame: emits what the frame added to the records.
  void Tick();

  // "STATIC", "INTERSTITIAL", "REWARDED" or "REWARDED_INTERSTITIAL" (upper or lower case).
  [[nodiscard]] AdState StateOf(std::string_view format) const;
  // The name of an analytics event sent to either back-end so far.
  [[nodiscard]] bool EventSent(std::string_view name) const;

  [[nodiscard]] const std::map<std::string, AdFormatTally>& Formats() const noexcept { return formats_; }
  [[nodiscard]] const std::map<std::string, RewardTally>& Rewards() const noexcept { return rewards_; }
  [[nodiscard]] const std::map<std::string, RevenueTally>& Revenue() const noexcept { return revenue_; }
  // Per format the ads requested, loaded, shown and failed; the rewards; the revenue per bucket.
  [[nodiscard]] std::string Summary() const;

  // The game's format name of an ad unit: the controller's unit ids tell the static unit apart;
  // otherwise the kind of SDK object decides.
  [[nodiscard]] std::string FormatOfUnit(const std::string& unitId) const;

 private:
  void OnEvent(const EngineEvent& event);
  void ReadAds();
  void ReadAnalytics();

  Engine& engine_;
  std::size_t listener_ = 0;
  std::size_t adsSeen_ = 0;
  std::size_t appSeen_ = 0;
  std::size_t engineSeen_ = 0;
  std::size_t appAttributed_ = 0;             // app events already matched to a bucket's reset
  std::map<std::string, std::string> kinds_;  // unit id -> the SDK's kind of object
  std::map<std::string, std::string> formatOfUnit_;
  std::map<std::string, AdState> units_;      // unit id -> what its ad does now
  std::map<std::string, AdFormatTally> formats_;
  std::map<std::string, RewardTally> rewards_;
  std::map<std::string, RevenueTally> revenue_;  // by bucket key
  std::map<std::string, int, std::less<>> sentNames_;
};

}  // namespace zorv
