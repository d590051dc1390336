#pragma once
// A promise of the game stated as a check over the session's engine events (the stream the
// timeline gets), run live while a session plays: the explorer, the scenario runner and tests
// use the same checks. A check only watches; it never touches what it watches.
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/event_bus.h"

namespace zorv {

struct InvariantViolation {
  std::string name;    // the invariant's name, e.g. "reward-paid-once"
  double time = 0;     // real time of the session when it was seen broken
  std::string detail;  // what was seen, in a line
};

class InvariantCheck {
 public:
  virtual ~InvariantCheck() = default;
  // Every engine event, with the real time of the frame it came in.
  virtual void Observe(const EngineEvent& event, double now) = 0;
  // After a frame's events: for promises that are broken by time passing.
  virtual void Advance(double /*now*/) {}
  // The first violation seen; later ones add nothing (the session stops at the first).
  [[nodiscard]] const std::optional<InvariantViolation>& Violation() const noexcept { return violation_; }

 protected:
  void Violate(std::string_view name, double now, std::string detail) {
    if (!violation_) violation_ = InvariantViolation{std::string(name), now, std::move(detail)};
  }

 private:
  std::optional<InvariantViolation> violation_;
};

}  // namespace zorv
