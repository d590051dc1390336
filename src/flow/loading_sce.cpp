/*
 * Shows a loading screen for a set time, then moves on to the menu or to gameplay.
 */
#include "flow/loading_sce.h"

#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/process_statics.h"

namespace zorv {

bool LoadingSce::menuOrGamePlay = true;

namespace {
const bool kStaticsRegistered = ProcessStatics::Register(
    [] { LoadingSce::menuOrGamePlay = true; },
    [] { return std::string("LoadingSce::menuOrGamePlay=") + (LoadingSce::menuOrGamePlay ? "true" : "false"); });
}  // namespace

void LoadingSce::OnStart() { StartSequence(WaitAndLoad()); }

Sequence LoadingSce::WaitAndLoad() {
  co_await Wait(LoadingScreenTime);
  // The flag is read after the wait, so a change made during the wait still decides the target.
  engine().LoadScene(menuOrGamePlay ? "MainMenu" : "GamePlay 3-New");
}

}  // namespace zorv
