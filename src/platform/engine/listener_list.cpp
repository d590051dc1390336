/*
 * Turns a listener's exception into one error line; with no current engine it is dropped.
 */
#include "platform/engine/listener_list.h"

#include <string>

#include "platform/engine/engine.h"

namespace zorv {

void ReportListenerFailure(const std::exception& failure) {
  if (Engine* engine = Engine::Current()) engine->log().Error(std::string("listener failed: ") + failure.what());
}

}  // namespace zorv
