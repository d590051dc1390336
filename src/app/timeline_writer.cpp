/*
 * Turns events from the engine's bus into JSON text gathered in a buffer, which Flush hands to the
 * stream. The listener set in the constructor feeds Write, the one place that adds lines. Tick
 * compares the ads sandbox's banner views and the overlay's draws with what was last seen and
 * emits the differences as events on the same bus, so they return through the listener and are
 * formatted like the rest. Tick belongs after a frame, and the engine and the stream must outlive
 * the writer, because its destructor uses both.
 */
#include "app/timeline_writer.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <type_traits>
#include <variant>

#include "ads/ad_controller.h"
#include "analytics/revenue_bucket.h"
#include "app/ad_watch.h"
#include "app/read_decimal.h"
#include "platform/engine/engine.h"
#include "platform/services/ads_sdk_sandbox.h"
#include "platform/world/overlay.h"

namespace zorv {

namespace {

// A burst of events (a scene load) is written before it grows past this.
constexpr std::size_t kMaxPending = std::size_t{64} * 1024;

using Json = nlohmann::ordered_json;

// The overlay changes every frame while something animates: a sample a second keeps it readable.
constexpr double kOverlaySampleSeconds = 1.0;

// Store floats and volumes are 32-bit: written as doubles they would read 0.30000001192092896.
// A double that is exactly a float is written with the float's shortest digits instead.
double ShortestDigits(double v) {
  // Checked before the cast: converting a double beyond the float range to float is undefined
  // behaviour. Infinity also leaves here.
  if (std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) return v;
  const auto f = static_cast<float>(v);
  // The double 0.1 is not exactly a float, so it goes out unchanged; 0.30000001192092896 is one,
  // prints as "0.3" and comes back as the double 0.3.
  if (static_cast<double>(f) != v) return v;
  char buffer[32];
  auto written = std::to_chars(buffer, buffer + sizeof buffer, f);
  double shortest = v;
  if (written.ec == std::errc()) (void)ReadDecimal(buffer, written.ptr, shortest);
  return shortest;
}

Json ToJson(const EventValue& value) {
  return std::visit(
      [](const auto& x) -> Json {
        using T = std::decay_t<decltype(x)>;
        // Doubles need the two extra steps; the other alternatives convert to JSON as they are.
        if constexpr (std::is_same_v<T, double>) {
          if (!std::isfinite(x)) return nullptr;  // JSON has no inf or nan
          return ShortestDigits(x);
        } else {
          return x;
        }
      },
      value);
}

// Null both when the field is missing and when it holds something other than text, so callers need
// one check.
const std::string* TextField(const EngineEvent& event, std::string_view name) {
  const EventValue* value = event.Field(name);
  return value ? std::get_if<std::string>(value) : nullptr;
}

}  // namespace

// An empty currency leaves out its space too: 4000 gives "0.004 (4000 micros)".
std::string MoneyText(std::int64_t micros, std::string_view currency) {
  std::string text = revenue::MicrosToText(micros);
  if (!currency.empty()) text += " " + std::string(currency);
  return text + " (" + std::to_string(micros) + " micros)";
}

bool ReadPaidDetail(std::string_view detail, std::int64_t& micros, std::string& currency) {
  const std::size_t space = detail.find(' ');
  // No space, or nothing before it, means there is no number to read.
  if (space == std::string_view::npos || space == 0) return false;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(detail.data(), detail.data() + space, value);
  // The number must run right up to the space: "40x0 USD" parses 40, stops at the x and is
  // refused.
  if (ec != std::errc() || end != detail.data() + space) return false;
  const std::string_view code = detail.substr(space + 1);
  // Exactly one word may follow, so "4000 " and "4000 USD extra" both fail.
  if (code.empty() || code.find(' ') != std::string_view::npos) return false;
  // The outputs are set after the last check, so a refused text leaves the caller's values
  // untouched.
  micros = value;
  currency = std::string(code);
  return true;
}

TimelineWriter::TimelineWriter(Engine& engine, std::ostream& out) : engine_(engine), out_(out) {
  // The listener holds `this`, so the writer has to stay at one address until the destructor
  // removes it.
  listener_ = engine_.events().AddListener([this](const EngineEvent& event) { Write(event); });
}

TimelineWriter::~TimelineWriter() {
  // Unhooked first, so no event can reach Write while the last lines go out.
  engine_.events().RemoveListener(listener_);
  Flush();
}

std::string TimelineWriter::FormatLine(const EngineEvent& event, double realTime, std::uint64_t frame) {
  Json line;
  // 1.23456 becomes 1235 / 1000, written as 1.235.
  line["t"] = std::round(realTime * 1000.0) / 1000.0;
  line["frame"] = frame;
  line["type"] = event.type;
  for (const auto& [name, value] : event.fields) {
    if (name == "t" || name == "frame" || name == "type") continue;  // the envelope wins
    line[name] = ToJson(value);
  }
  // The network's record says "4000 USD" in micros: the line says it as money.
  std::int64_t micros = 0;
  std::string currency;
  const std::string* what = TextField(event, "event");
  const std::string* detail = TextField(event, "detail");
  // A detail that does not parse stays as the event gave it, without the two extra fields.
  if (event.type == "ad" && what && *what == "paid" && detail && ReadPaidDetail(*detail, micros, currency)) {
    // The key is already in the ordered object, so the money text replaces the raw one in place;
    // the next two are new keys and go to the end unless the event had them.
    line["detail"] = MoneyText(micros, currency);
    line["valueMicros"] = micros;
    line["currency"] = currency;
  }
  // Log text may come from outside (documents, servers): never let bad UTF-8 stop the run.
  return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void TimelineWriter::Write(const EngineEvent& event) {
  const Clock& clock = engine_.clock();
  // The time and frame are those of the moment the event is emitted, not of the later flush.
  pending_ += FormatLine(event, clock.RealTime(), clock.FrameCount());
  pending_ += '\n';
  if (event.type == "scene" || pending_.size() >= kMaxPending) Flush();
}

void TimelineWriter::Tick() {
  // Both samples emit before the flush check, so their lines can leave in the same flush.
  SampleBanners();
  SampleOverlay();
  if (engine_.clock().RealTime() - lastFlush_ >= 1.0) Flush();
}

void TimelineWriter::SampleBanners() {
  const AdsSdkSandbox* sandbox = AdsSdkSandbox::Of(engine_);
  if (!sandbox) return;
  // Most frames change no view: then there is nothing to compare.
  const AdController* controller = AdController::instance.Get();
  const std::uint64_t revision = sandbox->BannerRevision();
  // BannerKindOf sorts views with the controller's help, so a controller that comes, goes or
  // changes its units calls for a new comparison even when the sandbox's revision stands still.
  const bool sameUnits =
      (controller != nullptr) == sawController_ &&
      (!controller || (controller->ANDROID_Banner == bannerUnit_ && controller->ANDROID_NativeBanner == nativeUnit_));
  // The stored revision starts at the largest value, which lets the first sample through.
  if (revision == bannerRevision_ && sameUnits) return;
  bannerRevision_ = revision;
  sawController_ = controller != nullptr;
  bannerUnit_ = controller ? controller->ANDROID_Banner : std::string();
  nativeUnit_ = controller ? controller->ANDROID_NativeBanner : std::string();
  // A view whose load failed may be destroyed by its callback in the same frame: the record
  // of the failure says what happened before it went.
  std::map<std::string, int, std::less<>> failedUnits;
  // ReadFrom continues at the stored number, so failures logged since the last comparison are seen
  // once.
  adRecordsSeen_ = sandbox->RecordLog().ReadFrom(adRecordsSeen_, [&](const AdsSdkRecord& r) {
    if (r.what == "failedToLoad") ++failedUnits[r.unitId];
  });

  auto emit = [&](const std::string& kind, const char* what, const BannerViewInfo* view, const std::string& unit) {
    EngineEvent event{"banner", {{"kind", kind}, {"what", std::string(what)}, {"unit", unit}}};
    if (view) {
      event.fields.emplace_back("size", std::string(AdSizeKindName(view->size.kind)));
      if (std::string_view(what) == "loaded") {
        event.fields.emplace_back("width", static_cast<std::int64_t>(view->width));
        event.fields.emplace_back("height", static_cast<std::int64_t>(view->height));
      }
    }
    engine_.events().Emit(event);
  };
  std::map<std::uint64_t, BannerSeen> now;
  for (const BannerViewInfo& view : sandbox->BannerViews()) {
    const std::optional<BannerKind> kind = BannerKindOf(view, controller);
    if (!kind) continue;  // not one of the controller's views
    BannerSeen seen{std::string(BannerKindName(*kind)), view.unitId, view.loading, view.loaded, view.visible};
    auto known = banners_.find(view.id);
    // A view not seen before is compared with a blank one: not loading, not loaded, visible. First
    // met while loading, it gives "requested"; first met loaded and visible, it gives "loaded",
    // then "shown".
    const BannerSeen before = known == banners_.end() ? BannerSeen{seen.kind, seen.unit} : known->second;
    if (!before.loading && seen.loading) emit(seen.kind, "requested", &view, view.unitId);
    if (before.loading && !seen.loading && !seen.loaded) emit(seen.kind, "failed", &view, view.unitId);
    if (!before.loaded && seen.loaded) emit(seen.kind, "loaded", &view, view.unitId);
    // "shown" needs loaded and visible together, when they were not so before; a view hidden while
    // still loading gives "hidden" at once.
    if (before.visible && !seen.visible) {
      emit(seen.kind, "hidden", &view, view.unitId);
    } else if (!(before.loaded && before.visible) && seen.loaded && seen.visible) {
      emit(seen.kind, "shown", &view, view.unitId);
    }
    now.emplace(view.id, std::move(seen));
    // What is left in banners_ after the loop was not met this time and is reported as destroyed
    // below.
    if (known != banners_.end()) banners_.erase(known);
  }
  for (const auto& [id, gone] : banners_) {
    (void)id;
    // The view is gone, so its own flags cannot tell that the load failed; the unit's failure
    // record does. The size is left out for the same reason.
    if (gone.loading && failedUnits.contains(gone.unit)) emit(gone.kind, "failed", nullptr, gone.unit);
    emit(gone.kind, "destroyed", nullptr, gone.unit);
  }
  banners_ = std::move(now);
}

void TimelineWriter::SampleOverlay() {
  const double t = engine_.clock().RealTime();
  if (t < nextOverlaySample_) return;
  nextOverlaySample_ = t + kOverlaySampleSeconds;
  std::int64_t rects = 0, textures = 0;
  Json labels = Json::array();
  const auto& draws = engine_.overlay().Draws();
  for (const OverlayDraw& draw : draws) {
    switch (draw.kind) {
      case OverlayDrawKind::Rect: ++rects; break;
      case OverlayDrawKind::Texture: ++textures; break;
      case OverlayDrawKind::Label: labels.push_back(draw.text); break;
    }
  }
  const std::string labelText = labels.dump(-1, ' ', false, Json::error_handler_t::replace);
  // Two rects, one texture and a label "Hi" give `2 1 ["Hi"]`. Positions and colours are not in
  // it, so a moving rect writes no new line. Nothing drawn gives the empty text overlayWritten_
  // starts with, so a blank overlay is first reported after something was shown.
  const std::string summary =
      draws.empty() ? std::string() : std::to_string(rects) + " " + std::to_string(textures) + " " + labelText;
  if (summary == overlayWritten_) return;
  overlayWritten_ = summary;
  engine_.events().Emit("overlay", {{"draws", static_cast<std::int64_t>(draws.size())},
                                    {"rects", rects},
                                    {"textures", textures},
                                    {"labels", labelText}});
}

void TimelineWriter::Flush() {
  // Set even when nothing is pending, so a flush for a scene change also restarts the one-second
  // wait in Tick.
  lastFlush_ = engine_.clock().RealTime();
  if (!pending_.empty() && out_.good()) out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
  // Cleared even if the stream has failed: the lines are dropped and the buffer does not grow for
  // the rest of the run.
  pending_.clear();
  out_.flush();
}

bool TimelineWriter::Good() const { return out_.good(); }

}  // namespace zorv
