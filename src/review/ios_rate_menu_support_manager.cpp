/*
 * Holds game time at zero while a timer runs down, then swaps the loading text for the OK text;
 * pressing OK resumes time and removes the dialog.
 */
#include "review/ios_rate_menu_support_manager.h"

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/world/ui.h"

namespace zorv {

namespace {
void Show(const Handle<Text>& text, bool shown) {
  if (text) text->gameObject().SetActive(shown);
}
}  // namespace

void IOSRateMenuSupportManager::OnStart() {
  engine().clock().SetTimeScale(0);
  Show(txt_Loading, true);
  Show(txt_Ok, false);
}

void IOSRateMenuSupportManager::OnUpdate() {
  if (closed_) return;
  Clock& clock = engine().clock();
  // Repeated every update so that a scale set elsewhere cannot resume the game.
  clock.SetTimeScale(0);
  if (timer < 0) return;
  // Unscaled time is needed because scaled time stands still at scale 0.
  timer -= static_cast<float>(clock.UnscaledDeltaTime() * kCountdownRate);
  if (timer < 0) {
    Show(txt_Loading, false);
    Show(txt_Ok, true);
  }
}

void IOSRateMenuSupportManager::okButtonCLicked() {
  // Without this flag an update before the destroy would pause the game again.
  closed_ = true;
  engine().clock().SetTimeScale(1);
  engine().Destroy(gameObject());
}

}  // namespace zorv
