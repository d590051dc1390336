#include "analytics/zorv_analysis_manager.h"

#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/process_statics.h"

namespace zorv {

Handle<ZorvAnalysisManager> ZorvAnalysisManager::Instance;

namespace {
const bool kStaticsRegistered = ProcessStatics::Register([] { ZorvAnalysisManager::Instance.Reset(); }, [] {
  return std::string("ZorvAnalysisManager::Instance ") + (ZorvAnalysisManager::Instance.Raw() ? "set" : "empty");
});
}  // namespace

void ZorvAnalysisManager::OnCreate() {
  if (Instance && Instance.Get() != this) {
    engine().Destroy(gameObject());
    return;
  }
  Instance = HandleAs<ZorvAnalysisManager>();
}

void ZorvAnalysisManager::OnDestroy() {
  if (Instance.Get() == this) Instance.Reset();
}

void ZorvAnalysisManager::CustomEvent(const std::string& name) {
  engine().events().Emit("analytics", {{"name", name}});
}

}  // namespace zorv
