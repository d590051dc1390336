#pragma once
// Writes every engine event as one JSON line: {"t", "frame", "type", then the event's fields}.
// Event types are not listed here, so new ones show up without touching this file.
// Lines are held back and written whole, at least once per simulated second and at every
// scene change, so `tail -f` follows a run and a killed run loses at most its last second.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "platform/engine/event_bus.h"

namespace zorv {

class Engine;

class TimelineWriter {
 public:
  // Listens on the engine's event bus until destroyed.
  TimelineWriter(Engine& engine, std::ostream& out);
  ~TimelineWriter();
  TimelineWriter(const TimelineWriter&) = delete;
  TimelineWriter& operator=(const TimelineWriter&) = delete;

  // `realTime` is rounded to milliseconds.
  [[nodiscard]] static std::string FormatLine(const EngineEvent& event, double realTime, std::uint64_t frame);

  // Call after each frame: writes what a simulated second has gathered.
  void Tick();
  void Flush();
  // False once a write has failed (a full disk, a closed pipe).
  [[nodiscard]] bool Good() const;

 private:
  void Write(const EngineEvent& event);

  Engine& engine_;
  std::ostream& out_;
  std::size_t listener_ = 0;
  std::string pending_;  // whole lines not written yet
  double lastFlush_ = 0;
};

}  // namespace zorv
