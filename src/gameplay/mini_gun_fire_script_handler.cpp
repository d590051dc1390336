#include "gameplay/mini_gun_fire_script_handler.h"

#include "gameplay/health_manager.h"
#include "platform/engine/engine.h"

namespace zorv {

void MiniGun_FireScript_Handler::fireButton_State(const std::string& temp) {
  if (temp == "Down") {
    gunStartFiring = true;
  } else if (temp == "Up") {
    gunStartFiring = false;
  }
}

void MiniGun_FireScript_Handler::OnStart() {
  if (bulletTracer)
    if (auto* ps = bulletTracer->GetComponent<ParticleSystem>()) pst = ps->HandleAs<ParticleSystem>();
}

void MiniGun_FireScript_Handler::OnLateUpdate() {
  // The line ends at the first child; what it meets overrides the fire button.
  if (GameObject* muzzleEnd = gameObject().Child(0)) {
    // A blast area around the target must not blind the gun for its two seconds.
    if (Physics::Of(engine()).Linecast(transform().Position(), muzzleEnd->transform().Position(), hit, kAllLayers,
                                       TriggerQuery::Ignore)) {
      if (hit.CompareTag("Enemy")) {
        if (GameObject* enemy = hit.gameObject.Get()) FireAt(*enemy);
        gunStartFiring = true;
      } else {
        gunStartFiring = false;
      }
    }
  }

  auto* audio = GetComponent<AudioSource>();
  if (gunStartFiring) {
    firing = true;
    stopping = false;
    if (pst) pst->emission.enabled = true;
    if (audio && !audio->IsPlaying()) {
      audio->clip = miniGunFiring;
      audio->Play();
    }
  } else {
    firing = false;
    stopping = true;
    if (audio && audio->IsPlaying()) audio->Stop();
    if (pst) pst->emission.enabled = false;
    if (audio) audio->clip.reset();
  }
}

void MiniGun_FireScript_Handler::FireAt(GameObject& enemy) {
  // The frame a burst starts only spins the barrels up.
  if (stopping) return;
  if (auto* health = enemy.GetComponent<HealthManager>()) health->applyDamage(1.0f);
}

}  // namespace zorv
