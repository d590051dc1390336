#pragma once
// Writes every engine event as one JSON line: {"t", "frame", "type", then the event's fields}.
// Event types are not listed here, so new ones show up without touching this file.
// Two kinds of line it makes itself, from what the ads sandbox and the overlay hold (never
// from log lines), in Tick:
//   "banner" {kind, what, unit, size[, width, height]}: one of the ad controller's banner views
//     ("banner", "adaptive", "native") was requested, loaded, failed, shown, hidden or destroyed;
//   "overlay" {draws, rects, textures, labels}: the overlay's last frame, sampled once a
//     simulated second and written when it differs from the last one written (labels: the
//     label texts as a JSON array in text).
// An "ad" line of a paid impression says its value as money in `detail` ("0.004 USD (4000
// micros)") and exactly in `valueMicros` and `currency`.
// Lines are held back and written whole, at least once per simulated second and at every
// scene change, so `tail -f` follows a run and a killed run loses at most its last second.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/engine/event_bus.h"

namespace zorv {

class Engine;

// Money as a person reads it, with the exact figure beside it: 4000 USD micros is
// "0.004 USD (4000 micros)".
[[nodiscard]] std::string MoneyText(std::int64_t micros, std::string_view currency);
// A paid value as the ad network's record gives it, "4000 USD": micros, then the currency.
[[nodiscard]] bool ReadPaidDetail(std::string_view detail, std::int64_t& micros, std::string& currency);

class TimelineWriter {
 public:
  // Listens on the engine's event bus until destroyed.
  TimelineWriter(Engine& engine, std::ostream& out);
  ~TimelineWriter();
  TimelineWriter(const TimelineWriter&) = delete;
  TimelineWriter& operator=(const TimelineWriter&) = delete;

  // `realTime` is rounded to milliseconds.
  [[nodiscard]] static std::string FormatLine(const EngineEvent& event, double realTime, std::uint64_t frame);

  // Call after each frame: adds the frame's banner changes and the overlay's sample, and writes
  // what a simulated second has gathered.
  void Tick();
  void Flush();
  // False once a write has failed (a full disk, a closed pipe).
  [[nodiscard]] bool Good() const;

 private:
  void Write(const EngineEvent& event);
  void SampleBanners();
  void SampleOverlay();

  struct BannerSeen {
    std::string kind;
    std::string unit;
    bool loading = false, loaded = false, visible = true;
  };

  Engine& engine_;
  std::ostream& out_;
  std::size_t listener_ = 0;
  std::string pending_;  // whole lines not written yet
  double lastFlush_ = 0;
  std::map<std::uint64_t, BannerSeen> banners_;  // live views by id, as last seen
  std::uint64_t adRecordsSeen_ = 0;              // the number of the next ads record to read
  // What the views were last compared at: the sandbox's banner revision and the controller's units.
  std::uint64_t bannerRevision_ = std::numeric_limits<std::uint64_t>::max();
  bool sawController_ = false;
  std::string bannerUnit_, nativeUnit_;
  double nextOverlaySample_ = 0;
  std::string overlayWritten_;  // the summary of the last "overlay" line; empty: nothing drawn
};

}  // namespace zorv
