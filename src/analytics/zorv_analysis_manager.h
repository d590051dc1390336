#pragma once
// The analytics gateway as the screens reach it (through the ad controller's `fbhandler`).
// Events go out on the engine's event bus as "analytics" {"name"} until a back-end is connected.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"

namespace zorv {

class ZorvAnalysisManager : public Component {
 public:
  static Handle<ZorvAnalysisManager> Instance;

  // A name-only event ("Mode_1_Level_0_Start").
  virtual void CustomEvent(const std::string& name);

 private:
  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace zorv
