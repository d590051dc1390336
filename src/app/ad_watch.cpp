/*
 * Polls the logs of the ads sandbox and both analytics services from saved positions, re-emits the
 * new records on the event bus and counts them by format, event name and bucket. AdWatch::Tick
 * does this polling, while OnEvent is called by the bus as skips, rewards and store writes happen,
 * so it looks in the app log itself for revenue events Tick has not reached. StateOf, EventSent
 * and Summary answer from those counts. AdDialogBot is separate: a timed state machine that finds
 * an open dialog and presses its buttons. The banner functions classify the sandbox's views and
 * are used by neither class.
 */
#include "app/ad_watch.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>
#include <type_traits>
#include <variant>

#include "ads/ad_controller.h"
#include "platform/engine/engine.h"
#include "platform/engine/word_table.h"
#include "platform/services/ads_sdk_sandbox.h"
#include "platform/services/analytics_backends.h"
#include "platform/services/progress_store.h"
#include "platform/world/ui.h"

namespace zorv {

namespace {

constexpr std::string_view kBucketPrefix = "tROAS";
constexpr std::string_view kRevenueEvent = "paid_ad_impressions_new";
// Summary prints its rows in this order and looks the tallies up by these exact strings, so they
// must match what FormatOfUnit returns and what "skip" events carry.
constexpr const char* kFormats[] = {"STATIC", "INTERSTITIAL", "REWARDED", "REWARDED_INTERSTITIAL", "OPEN_AD"};

// The game's own dialogs the bot answers, by the names their templates give them.
constexpr const char* kPromotionDialog = "ZorvCrossPromotions";
constexpr const char* kPromotionClose = "btn_Cross";
constexpr const char* kRateDialogs[] = {"NativeAndroidRateDialogMenu", "PotraitNativeAndroidRateDialogMenu"};
constexpr const char* kFiveStars = "4";  // the stars are named by position from 0
constexpr const char* kRateButton = "rateButton";
constexpr const char* kLaterButton = "exitButton";
constexpr double kDialogLookInterval = 0.25;  // real seconds between looks for a dialog
constexpr double kReadDialogFor = 1.5;        // a person reads a dialog before pressing
constexpr double kDialogPressInterval = 0.4;

std::string Upper(std::string_view text) {
  std::string out(text);
  // std::toupper is undefined for negative values, which a plain char can hold for bytes outside
  // ASCII; hence the cast to unsigned char first.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string KindFormat(std::string_view kind) {
  // Compared whole, so "rewardedInterstitial" is not caught here; the kinds below carry suffixes
  // and are matched by prefix.
  if (kind == "rewarded") return "REWARDED";
  if (kind == "rewardedInterstitial") return "REWARDED_INTERSTITIAL";
  if (kind.starts_with("appOpen")) return "OPEN_AD";  // its load names the orientation too
  // Banner views are not a full-screen format; the summary's rows leave them out.
  if (kind.starts_with("banner")) return kind.ends_with("MediumRectangle") ? "NATIVE" : "BANNER";
  // Also the answer for an empty kind, which is what a unit has before a load or show record named
  // one.
  return "INTERSTITIAL";
}

std::string ParamsText(const std::vector<AnalyticsParameter>& parameters) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  // The visit keeps each value's own type, so numbers stay numbers in the JSON. The ordered object
  // keeps the parameters in the order they were sent.
  for (const auto& p : parameters) std::visit([&](const auto& v) { out[p.name] = v; }, p.value);
  // The -1 puts everything on one line. The replace handler swaps invalid UTF-8 for a substitute
  // character, where the default handler would throw.
  return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string ParamsText(const std::map<std::string, std::string>& values) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& [k, v] : values) out[k] = v;
  return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Whole micros, so the reported sums add up exactly as the buckets do.
std::int64_t ValueMicros(const AppAnalyticsService::Event& event) {
  for (const auto& p : event.parameters) {
    if (p.name != "value") continue;
    // Rounded, not cut off: a value such as 0.0101 times 1e6 may land just under 10,100 as a
    // double, and truncation would lose a micro.
    if (const double* v = std::get_if<double>(&p.value)) return std::llround(*v * 1e6);
    if (const std::int64_t* i = std::get_if<std::int64_t>(&p.value)) return *i * 1'000'000;
  }
  return 0;
}

// Six decimals show single micros: 10,100 becomes "0.010100".
std::string MicrosText(std::int64_t micros) { return fmt::format("{:.6f}", static_cast<double>(micros) / 1e6); }

}  // namespace

namespace {
constexpr auto kBannerKindWords = Words<BannerKind>(
    {{"banner", BannerKind::Banner}, {"adaptive", BannerKind::Adaptive}, {"native", BannerKind::Native}});
}  // namespace

std::string_view BannerKindName(BannerKind kind) noexcept { return kBannerKindWords.ToWord(kind, "banner"); }

std::optional<BannerKind> ParseBannerKind(std::string_view word) noexcept { return kBannerKindWords.FromWord(word); }

std::string_view BannerStateName(BannerState state) noexcept {
  switch (state) {
    case BannerState::None: return "none";
    case BannerState::Hidden: return "hidden";
    case BannerState::Shown: return "shown";
  }
  return "none";
}

std::optional<BannerKind> BannerKindOf(const BannerViewInfo& view, const AdController* controller) {
  if (controller) {
    // An unset unit id must not match a view whose own id is empty, so both comparisons first
    // require a configured id.
    const bool bannerUnit = !controller->ANDROID_Banner.empty() && view.unitId == controller->ANDROID_Banner;
    const bool nativeUnit =
        !controller->ANDROID_NativeBanner.empty() && view.unitId == controller->ANDROID_NativeBanner;
    if (!bannerUnit && !nativeUnit) return std::nullopt;
    // One unit may serve both in a test world: the size still says which view it is.
    if (nativeUnit && (!bannerUnit || view.size.kind == AdSizeKind::MediumRectangle)) return BannerKind::Native;
  } else if (view.size.kind == AdSizeKind::MediumRectangle) {
    return BannerKind::Native;
  }
  // Size separates the two banners that share a unit. With a controller, a medium rectangle on a
  // unit that is just the banner one also ends here, as Banner.
  return view.size.kind == AdSizeKind::AnchoredAdaptive ? BannerKind::Adaptive : BannerKind::Banner;
}

BannerState StateOfView(const BannerViewInfo& view) noexcept {
  return view.loaded && view.visible ? BannerState::Shown : BannerState::Hidden;
}

BannerState BannerStateOf(Engine& engine, BannerKind kind) {
  const AdsSdkSandbox* sandbox = AdsSdkSandbox::Of(engine);
  if (!sandbox) return BannerState::None;
  const AdController* controller = AdController::instance.Get();
  // Several views may be of one kind; std::max then picks the most visible, which relies on the
  // enumerators standing in the order None, Hidden, Shown.
  BannerState best = BannerState::None;
  for (const BannerViewInfo& view : sandbox->BannerViews())
    if (BannerKindOf(view, controller) == kind) best = std::max(best, StateOfView(view));
  return best;
}

AdDialogBot::AdDialogBot(Engine& engine, const NamedObjects* names) : engine_(engine), names_(names) {
  // `names_` is the one used for lookups, whoever owns the index. A shared index is not owned here
  // and must outlive the bot.
  if (!names_) {
    own_ = std::make_unique<NamedObjects>(engine_, DialogNames());
    names_ = own_.get();
  }
}

const std::vector<std::string_view>& AdDialogBot::DialogNames() {
  // The views point at string literals and stay valid for the whole run. A dialog added to the bot
  // must be listed here too, or an index built from this list would not know its name.
  static const std::vector<std::string_view> names = {kPromotionDialog, kRateDialogs[0], kRateDialogs[1]};
  return names;
}

bool AdDialogBot::Tick() {
  // Real time keeps the waits independent of the time scale, which the game sets to 0 when hidden.
  // A dialog first seen at 10.0 gets its first press at 11.5 at the earliest, and further ones at
  // least 0.4 apart.
  const double now = engine_.clock().RealTime();
  // Nothing under a full-screen ad can be pressed: that ad comes first.
  if (const AdsSdkSandbox* sandbox = AdsSdkSandbox::Of(engine_); sandbox && sandbox->ShowsAd()) return false;
  // The interval applies just while no dialog is open. With one open, each call looks it up again,
  // so its closing is noticed at once and no object pointer is kept between frames.
  if (seenAt_ < 0 && now < nextLook_) return false;
  nextLook_ = now + kDialogLookInterval;
  GameObject* dialog = names_->Find(kPromotionDialog);
  // Settled before the rate dialogs are tried: when both kinds are open, the promotion is answered
  // first.
  const bool promotion = dialog != nullptr;
  for (const char* name : kRateDialogs)
    if (!dialog) dialog = names_->Find(name);
  if (!dialog) {
    // Back to the idle state: the next dialog gets its full reading time, and a rate dialog needs
    // its star pressed anew.
    seenAt_ = -1;
    starPressed_ = false;
    return false;
  }
  if (seenAt_ < 0) {
    seenAt_ = now;
    nextPress_ = now + kReadDialogFor;
  }
  if (now < nextPress_) return true;
  return promotion ? PlayPromotion(*dialog, now) : PlayRate(*dialog, now);
}

namespace {
// A button under the dialog that a finger could press now.
Button* PressableIn(GameObject& dialog, std::string_view name) {
  // Null covers three cases alike: no such object, no Button on it, or a button that cannot be
  // pressed at this moment.
  GameObject* object = dialog.FindDescendant(name);
  auto* button = object ? object->GetComponent<Button>() : nullptr;
  return button && button->Pressable() ? button : nullptr;
}
}  // namespace

bool AdDialogBot::PlayPromotion(GameObject& dialog, double now) {
  // A rewarded dialog keeps its close button unusable for the countdown: wait it out.
  Button* close = PressableIn(dialog, kPromotionClose);
  // Leaves before `nextPress_` moves, so the button is tried again on the next call and pressed as
  // soon as it opens up.
  if (!close) return true;
  nextPress_ = now + kDialogPressInterval;
  if (close->Press()) ++promotionsClosed_;
  return true;
}

bool AdDialogBot::PlayRate(GameObject& dialog, double now) {
  // Moved before anything is tried, so a failed attempt waits the interval too. Star and rate
  // button take separate calls: a star at 11.5 means the rate button at 11.9 or later.
  nextPress_ = now + kDialogPressInterval;
  if (ratingsGiven_ > 0) {
    // Rated already in this run: a dialog that comes again is put off.
    if (Button* later = PressableIn(dialog, kLaterButton)) (void)later->Press();
    return true;
  }
  if (!starPressed_) {
    Button* star = PressableIn(dialog, kFiveStars);
    if (star && star->Press()) starPressed_ = true;
    // A star that cannot be pressed puts the dialog off; one that was found but whose Press
    // returned false is tried again after the interval.
    if (!star) {
      if (Button* later = PressableIn(dialog, kLaterButton)) (void)later->Press();
    }
    return true;
  }
  // The rate button opens up once a star is chosen.
  if (Button* rate = PressableIn(dialog, kRateButton); rate && rate->Press()) ++ratingsGiven_;
  // `starPressed_` holds until the dialog is gone, so while the rate button stays unusable later
  // calls retry it and leave the star alone.
  return true;
}

AdWatch::AdWatch(Engine& engine) : engine_(engine) {
  // The listener captures `this`, which is why the destructor removes it and copying is deleted.
  // The engine must outlive this object.
  listener_ = engine_.events().AddListener([this](const EngineEvent& event) { OnEvent(event); });
}

AdWatch::~AdWatch() { engine_.events().RemoveListener(listener_); }

void AdWatch::Tick() {
  // Ads are read first, so within a tick their events precede the analytics ones whatever order
  // the frame produced them in.
  ReadAds();
  ReadAnalytics();
}

std::string AdWatch::FormatOfUnit(const std::string& unitId) const {
  if (auto known = formatOfUnit_.find(unitId); known != formatOfUnit_.end()) return known->second;
  // A unit with no recorded kind gives an empty view, which KindFormat turns into "INTERSTITIAL".
  auto kind = kinds_.find(unitId);
  const std::string_view sdkKind = kind == kinds_.end() ? std::string_view() : std::string_view(kind->second);
  // A unit configured for both formats counts as "INTERSTITIAL", since its id cannot tell them
  // apart.
  if (const AdController* ad = AdController::instance.Get()) {
    // The static and the interstitial formats both use interstitial objects: only the unit tells.
    if (sdkKind == "interstitial" && unitId == ad->ANDROID_Static && unitId != ad->ANDROID_Interstitial)
      return "STATIC";
  }
  return KindFormat(sdkKind);
}

void AdWatch::ReadAds() {
  const AdsSdkSandbox* sandbox = AdsSdkSandbox::Of(engine_);
  if (!sandbox) return;
  // The new position is stored once the whole pass is over, so a listener reached by these emits
  // must not call Tick: it would start again from the old position.
  adsSeen_ = sandbox->RecordLog().ReadFrom(adsSeen_, [this](const AdsSdkRecord& r) {
    if (r.unitId.empty()) {  // the SDK's own start-up: no format
      engine_.events().Emit("ad", {{"format", std::string()}, {"event", r.what}});
      return;
    }
    // Load and show records carry the kind of object in their detail. It has to be stored before
    // FormatOfUnit runs below, because the format found there is kept for good.
    if (r.what == "load" || r.what == "show") kinds_[r.unitId] = r.detail;
    // A unit keeps the format it was first seen with, so the tallies never move between formats.
    const std::string format = formatOfUnit_.try_emplace(r.unitId, FormatOfUnit(r.unitId)).first->second;
    AdFormatTally& tally = formats_[format];
    AdState& state = units_[r.unitId];
    if (r.what == "load") {
      ++tally.requested;
      state = AdState::Loading;
    } else if (r.what == "loaded") {
      ++tally.loaded;
      state = AdState::Loaded;
    } else if (r.what == "failedToLoad" || r.what == "failedToShow") {
      ++tally.failed;
      state = AdState::None;
    } else if (r.what == "opening") {
      ++tally.shown;
      state = AdState::Shown;
    } else if (r.what == "closed") {
      state = AdState::None;
    } else if (r.what == "earned") {
      // The state is left alone: earning does not end the ad, and a "closed" record does that.
      // Records with other names change no tally but are still emitted.
      ++tally.earned;
    }
    EngineEvent event{"ad", {{"format", format}, {"event", r.what}, {"unit", r.unitId}}};
    // The field is left out when there is nothing to say, so listeners cannot count on it being
    // there.
    if (!r.detail.empty()) event.fields.emplace_back("detail", r.detail);
    engine_.events().Emit(event);
  });
}

void AdWatch::ReadAnalytics() {
  ServiceRegistry& services = engine_.services();
  // Find, not GetOrCreate: watching must not bring a service into being. Until one exists, its
  // position stays where it is.
  if (const auto* app = services.Find<AppAnalyticsService>()) {
    appSeen_ = app->SentLog().ReadFrom(appSeen_, [this](const AppAnalyticsEvent& e) {
      ++sentNames_[e.name];
      engine_.events().Emit("analytics",
                            {{"backend", std::string("app")}, {"name", e.name}, {"params", ParamsText(e.parameters)}});
    });
  }
  if (const auto* custom = services.Find<EngineAnalyticsService>()) {
    engineSeen_ = custom->SentLog().ReadFrom(engineSeen_, [this](const EngineAnalyticsEvent& e) {
      ++sentNames_[e.name];
      engine_.events().Emit("analytics",
                            {{"backend", std::string("engine")}, {"name", e.name}, {"params", ParamsText(e.values)}});
    });
  }
}

// The events emitted by ReadAds and ReadAnalytics come through here as well; their types match
// none of the branches, so nothing is counted twice.
void AdWatch::OnEvent(const EngineEvent& event) {
  if (event.type == "skip") {
    ++formats_[event.Text("format")].skipped;
    return;
  }
  if (event.type == "reward") {
    // A missing field, or one that is not a bool, counts as refused; the type is checked first
    // because std::get throws on a mismatch.
    const EventValue* granted = event.Field("granted");
    RewardTally& tally = rewards_[event.Text("screen")];
    if (granted && std::holds_alternative<bool>(*granted) && std::get<bool>(*granted)) {
      ++tally.granted;
    } else {
      ++tally.refused;
    }
    return;
  }
  if (event.type != "store") return;
  // A bucket is reset to "0" right after its revenue event went out: that event is its report.
  const std::string key = event.Text("key");
  // Ordinary bucket writes hold a running sum; just the text "0" marks a reset.
  if (!key.starts_with(kBucketPrefix) || event.Text("value") != "0") return;
  const auto* app = engine_.services().Find<AppAnalyticsService>();
  if (!app) return;
  const auto& sent = app->SentLog();
  // With 5 events attributed and a total of 7 whose last is the revenue event, the reset is
  // counted and 7 is remembered; another "0" at 7 is ignored. Empty is tested before
  // Items().back(), which needs an element.
  if (sent.Total() == appAttributed_ || sent.Empty() || sent.Items().back().name != kRevenueEvent) return;
  appAttributed_ = sent.Total();
  RevenueTally& tally = revenue_[key];
  ++tally.reports;
  tally.reportedMicros += ValueMicros(sent.Items().back());
}

AdWatch::AdState AdWatch::StateOf(std::string_view format) const {
  const std::string wanted = Upper(format);
  // Several units can share a format. The pick below relies on AdState being declared from None up
  // to Shown.
  AdState best = AdState::None;
  for (const auto& [unit, state] : units_) {
    if (FormatOfUnit(unit) != wanted) continue;
    best = std::max(best, state);  // shown over loaded over loading
  }
  return best;
}

// The map's std::less<> lets a string_view be looked up without building a string.
bool AdWatch::EventSent(std::string_view name) const { return sentNames_.find(name) != sentNames_.end(); }

std::string AdWatch::Summary() const {
  // Every format, also one with nothing to count: a missing line reads as a format forgotten.
  std::string out = "Ads:\n";
  for (const char* name : kFormats) {
    // A lookup that adds nothing, as this method is const; a format without a tally prints zeros.
    auto it = formats_.find(name);
    const AdFormatTally t = it == formats_.end() ? AdFormatTally{} : it->second;
    out += fmt::format("  {}: {} requested, {} loaded, {} shown, {} failed", name, t.requested, t.loaded, t.shown,
                       t.failed);
    if (t.earned > 0) out += fmt::format(", {} earned", t.earned);
    // Earned and skipped show up when above zero, but the line break is added in both cases.
    out += t.skipped > 0 ? fmt::format(", {} skipped\n", t.skipped) : std::string("\n");
  }
  out += "Rewards:\n";
  if (rewards_.empty()) out += "  none\n";
  for (const auto& [screen, t] : rewards_)
    out += fmt::format("  {}: {} granted, {} without reward\n", screen, t.granted, t.refused);
  out += "Revenue:\n";
  // Joins two sources by key: what the store holds now and what was reported in this run.
  std::map<std::string, std::string> held;
  for (const auto& [key, value] : engine_.store().Entries())
    if (key.starts_with(kBucketPrefix)) held[key] = value.ToText();
  // try_emplace leaves stored texts alone and adds "0" just for reported buckets that have no
  // entry in the store.
  for (const auto& [key, t] : revenue_) held.try_emplace(key, "0");
  if (held.empty()) out += "  none\n";
  for (const auto& [key, text] : held) {
    auto it = revenue_.find(key);
    // A bucket that holds money but was not reported yet gets an empty tally and prints as 0 sent,
    // 0.000000 in all.
    const RevenueTally t = it == revenue_.end() ? RevenueTally{} : it->second;
    out += fmt::format("  {}: {} sent, {} in all, {} held\n", key, t.reports, MicrosText(t.reportedMicros), text);
  }
  return out;
}

}  // namespace zorv
