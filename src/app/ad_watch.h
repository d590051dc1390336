#pragma once
// Puts what the ads SDK sandbox and the analytics back-ends were asked on the engine's event
// bus, as "ad" {format, event, unit[, detail]} and "analytics" {backend, name, params}, and
// tallies them with the screens' "reward" events for the run's summary and the scenario checks.
// The sandbox and the back-ends only record; reading their records after each frame keeps them
// free of the command's concerns.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/named_objects.h"

namespace zorv {

class AdController;
class Engine;
class GameObject;
struct EngineEvent;
struct BannerViewInfo;

// The ad controller's three banner views, as scenarios and the timeline name them.
enum class BannerKind { Banner, Adaptive, Native };
// None: the controller holds no view of that kind; Hidden: hidden or not loaded yet; Shown:
// loaded and not hidden.
enum class BannerState { None, Hidden, Shown };

[[nodiscard]] std::string_view BannerKindName(BannerKind kind) noexcept;  // "banner", "adaptive", "native"
[[nodiscard]] std::optional<BannerKind> ParseBannerKind(std::string_view word) noexcept;
[[nodiscard]] std::string_view BannerStateName(BannerState state) noexcept;  // "none", "hidden", "shown"
// Which of the controller's views a sandbox view is. The standard and the adaptive banner share
// the ANDROID_Banner unit, so the size tells them apart (anchored adaptive); the native one is
// the ANDROID_NativeBanner unit's (a medium rectangle). A view of another unit is none of them.
// Without a controller the size alone decides.
[[nodiscard]] std::optional<BannerKind> BannerKindOf(const BannerViewInfo& view, const AdController* controller);
[[nodiscard]] BannerState StateOfView(const BannerViewInfo& view) noexcept;
// What the controller's banner of that kind is doing now, read from the sandbox's live views
// (a destroyed view is gone from them); None without the sandbox.
[[nodiscard]] BannerState BannerStateOf(Engine& engine, BannerKind kind);

// The bot's answers to the game's own ad dialogs, which a half-hour run must get past: the
// cross-promotion dialog is closed once its close button can be pressed (a rewarded one after
// its countdown), and the rate dialog gets five stars the first time and "later" after that.
class AdDialogBot {
 public:
  // The dialogs are looked for in `names` when given (it must keep DialogNames()), else in an
  // index of the bot's own.
  explicit AdDialogBot(Engine& engine, const NamedObjects* names = nullptr);
  // The names the dialogs' objects go by.
  [[nodiscard]] static const std::vector<std::string_view>& DialogNames();
  // True while a dialog is open and has the bot's attention; call before each frame.
  bool Tick();
  [[nodiscard]] int PromotionsClosed() const noexcept { return promotionsClosed_; }
  [[nodiscard]] int RatingsGiven() const noexcept { return ratingsGiven_; }

 private:
  bool PlayPromotion(GameObject& dialog, double now);
  bool PlayRate(GameObject& dialog, double now);

  Engine& engine_;
  std::unique_ptr<NamedObjects> own_;  // without a shared index
  const NamedObjects* names_;
  double nextLook_ = 0;  // dialogs are looked for a few times a second, not every frame
  double seenAt_ = -1;   // when the open dialog was first seen; -1: none open
  double nextPress_ = 0;
  bool starPressed_ = false;
  int promotionsClosed_ = 0;
  int ratingsGiven_ = 0;  // five-star ratings; later dialogs are put off
};

struct AdFormatTally {
  int requested = 0;
  int loaded = 0;
  int shown = 0;   // opened on screen
  int failed = 0;  // loads and shows that failed
  int earned = 0;
  int skipped = 0;  // occasions skipped while another full-screen ad or a rewarded request was under way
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

  // "STATIC", "INTERSTITIAL", "REWARDED", "REWARDED_INTERSTITIAL" or "OPEN_AD" (upper or lower case).
  [[nodiscard]] AdState StateOf(std::string_view format) const;
  // The name of an analytics event sent to either back-end so far.
  [[nodiscard]] bool EventSent(std::string_view name) const;

  [[nodiscard]] const std::map<std::string, AdFormatTally>& Formats() const noexcept { return formats_; }
  [[nodiscard]] const std::map<std::string, RewardTally>& Rewards() const noexcept { return rewards_; }
  [[nodiscard]] const std::map<std::string, RevenueTally>& Revenue() const noexcept { return revenue_; }
  // Per format the ads requested, loaded, shown and failed; the rewards; the revenue per bucket.
  [[nodiscard]] std::string Summary() const;

  // The game's format name of an ad unit: the controller's unit ids tell the static unit apart;
  // otherwise the kind of SDK object decides ("OPEN_AD"; "BANNER", or "NATIVE" for a medium
  // rectangle, for banner views).
  [[nodiscard]] std::string FormatOfUnit(const std::string& unitId) const;

 private:
  void OnEvent(const EngineEvent& event);
  void ReadAds();
  void ReadAnalytics();

  Engine& engine_;
  std::size_t listener_ = 0;
  // Numbers of the records and events read so far (the sandbox and the back-ends count them).
  std::uint64_t adsSeen_ = 0;
  std::uint64_t appSeen_ = 0;
  std::uint64_t engineSeen_ = 0;
  std::uint64_t appAttributed_ = 0;           // app events already matched to a bucket's reset
  std::map<std::string, std::string> kinds_;  // unit id -> the SDK's kind of object
  std::map<std::string, std::string> formatOfUnit_;
  std::map<std::string, AdState> units_;  // unit id -> what its ad does now
  std::map<std::string, AdFormatTally> formats_;
  std::map<std::string, RewardTally> rewards_;
  std::map<std::string, RevenueTally> revenue_;  // by bucket key
  std::map<std::string, int, std::less<>> sentNames_;
};

}  // namespace zorv
