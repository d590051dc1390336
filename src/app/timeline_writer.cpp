#include "app/timeline_writer.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <type_traits>
#include <variant>

#include "platform/engine/engine.h"

namespace zorv {

namespace {

// A burst of events (a scene load) is written before it grows past this.
constexpr std::size_t kMaxPending = 64 * 1024;

using Json = nlohmann::ordered_json;

// Store floats and volumes are 32-bit: written as doubles they would read 0.30000001192092896.
// A double that is exactly a float is written with the float's shortest digits instead.
double ShortestDigits(double v) {
  if (std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) return v;
  const auto f = static_cast<float>(v);
  if (static_cast<double>(f) != v) return v;
  char buffer[32];
  auto written = std::to_chars(buffer, buffer + sizeof buffer, f);
  double shortest = v;
  if (written.ec == std::errc()) (void)std::from_chars(buffer, written.ptr, shortest);
  return shortest;
}

Json ToJson(const EventValue& value) {
  return std::visit(
      [](const auto& x) -> Json {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, double>) {
          if (!std::isfinite(x)) return nullptr;  // JSON has no inf or nan
          return ShortestDigits(x);
        } else {
          return x;
        }
      },
      value);
}

}  // namespace

TimelineWriter::TimelineWriter(Engine& engine, std::ostream& out) : engine_(engine), out_(out) {
  listener_ = engine_.events().AddListener([this](const EngineEvent& event) { Write(event); });
}

TimelineWriter::~TimelineWriter() {
  engine_.events().RemoveListener(listener_);
  Flush();
}

std::string TimelineWriter::FormatLine(const EngineEvent& event, double realTime, std::uint64_t frame) {
  Json line;
  line["t"] = std::round(realTime * 1000.0) / 1000.0;
  line["frame"] = frame;
  line["type"] = event.type;
  for (const auto& [name, value] : event.fields) {
    if (name == "t" || name == "frame" || name == "type") continue;  // the envelope wins
    line[name] = ToJson(value);
  }
  // Log text may come from outside (documents, servers): never let bad UTF-8 stop the run.
  return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void TimelineWriter::Write(const EngineEvent& event) {
  const Clock& clock = engine_.clock();
  pending_ += FormatLine(event, clock.RealTime(), clock.FrameCount());
  pending_ += '\n';
  if (event.type == "scene" || pending_.size() >= kMaxPending) Flush();
}

void TimelineWriter::Tick() {
  if (engine_.clock().RealTime() - lastFlush_ >= 1.0) Flush();
}

void TimelineWriter::Flush() {
  lastFlush_ = engine_.clock().RealTime();
  if (!pending_.empty() && out_.good()) out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
  pending_.clear();
  out_.flush();
}

bool TimelineWriter::Good() const { return out_.good(); }

}  // namespace zorv
