/*
 * Runs an event's calls in order, skipping empty functions; without a current engine, a thrown
 * exception is dropped with no log line.
 */
#include "platform/engine/event_list.h"

#include "platform/engine/engine.h"
#include "platform/engine/failure.h"

namespace zorv {

void EventList::Invoke() const {
  auto calls = calls_;
  for (const auto& c : calls) {
    if (!c.fn) continue;
    try {
      c.fn();
    } catch (...) {
      if (Engine* engine = Engine::Current()) ReportException(engine->log(), "the event call " + c.Label());
    }
  }
}

}  // namespace zorv
