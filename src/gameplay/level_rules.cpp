#include "gameplay/level_rules.h"

#include "flow/level_fail.h"
#include "gameplay/health_manager.h"
#include "platform/engine/engine.h"

namespace zorv {
namespace {

// The first HUD of the scene that can run: the level wakes before the HUD's own hooks have
// run, so an enabled HUD on an active object counts.
Handle<GamePlayHud> FindHud(const Engine& e) {
  for (GamePlayHud* hud : e.FindObjectsOfType<GamePlayHud>(true))
    if (hud->Enabled() && hud->gameObject().ActiveInHierarchy() && !hud->gameObject().DestroyRequested())
      return hud->HandleAs<GamePlayHud>();
  return {};
}

}  // namespace

void LevelRules::OnCreate() { WireFailZones(); }

void LevelRules::OnStart() {
  WireFailZones();
  // Only now: lifted while the copy wakes, they would miss their own wake-up.
  for (const auto& o : standAlone) {
    if (!o) continue;
    const Vec3 at = o->transform().Position();
    const Quat turn = o->transform().Rotation();
    o->SetParent(nullptr);
    o->transform().SetPosition(at);
    o->transform().SetRotation(turn);
  }
}

void LevelRules::OnUpdate() {
  if (failRaised || !player) return;
  const auto* health = player->GetComponent<HealthManager>();
  if (!health || !health->isDead) return;
  failRaised = true;
  if (hud_) hud_->ShowFailedDialog();
}

void LevelRules::WireFailZones() {
  if (!hud_) hud_ = FindHud(engine());
  std::vector<LEvelFail*> zones;
  gameObject().GetComponentsInChildren(zones, true);
  for (LEvelFail* zone : zones)
    if (!zone->GP) zone->GP = hud_;
}

}  // namespace zorv
