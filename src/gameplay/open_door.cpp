#include "gameplay/open_door.h"

#include <cstdint>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/world/collider.h"

namespace zorv {
namespace {

constexpr int kSlideSoundId = 14;
constexpr int kSwingSoundId = 15;
constexpr int kSlideSteps = 5;
constexpr float kSlideStep = 0.3f;  // units along the door's own right axis
constexpr float kWideSwing = 75.0f;
constexpr float kSmallSwing = 10.0f;

}  // namespace

// The request goes to the given sound manager, which decides what (if anything) answers the
// id; it is also reported on the event bus, where the timeline and tests see it.
void OpenDoor::RequestSound(const Handle<SoundManager>& sounds, int id) {
  if (!sounds) return;
  engine().events().Emit("soundRequest", {{"id", std::int64_t{id}}, {"by", gameObject().Name()}});
  sounds->PlaySound(id);
}

void OpenDoor::OpenDoorAnimation(Handle<SoundManager> pSoundManager) {
  if (!gameObject().ActiveInHierarchy()) return;
  StartSequence(isSlidingDoor ? Slide(std::move(pSoundManager)) : Swing(std::move(pSoundManager)));
}

Sequence OpenDoor::Slide(Handle<SoundManager> sounds) {
  if (BoxCollider* box = GetComponent<BoxCollider>()) box->SetEnabled(false);
  isOpenOnPrisonerCollide = false;
  isDoorOpened = true;
  gameObject().SetTag("Untagged");
  RequestSound(sounds, kSlideSoundId);
  for (int i = 0; i < kSlideSteps; ++i) {
    transform().Translate(transform().Right() * kSlideStep);
    co_await Wait(0.03);
  }
  co_await Wait(0.1);
}

Sequence OpenDoor::Swing(Handle<SoundManager> sounds) {
  const float direction = isDoorOpenInXpostion ? 1.0f : -1.0f;
  GameObject* hinge = gameObject().Parent();
  if (isOtherThenPlayer) {
    isDoorOpened = true;
    isOtherThenPlayer = false;
    if (hinge) hinge->transform().Rotate({0, 0, direction * kWideSwing});
  } else {
    if (hinge) hinge->transform().Rotate({0, 0, direction * kSmallSwing});
    RequestSound(sounds, kSwingSoundId);
  }
  co_await Wait(0.1);
}

}  // namespace zorv
