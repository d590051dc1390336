#pragma once
// Turns moments in an object's life (created, enabled, started, disabled, destroyed, a
// trigger contact with a tagged object, a timer, an animation's end) into the event lists set
// on the scene object, and can switch its object off after a delay. Its timers wait in game
// time and run from the first start only.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/event_list.h"
#include "platform/engine/sequence.h"

namespace zorv {

class CustomEvents : public Component {
 public:
  bool DisableOrNot = false;
  float TimeToDisable = 5;
  float DelayEventTime = 5;
  std::string TriggerTagToDetect = "Player";
  EventList CreatedEvent;
  EventList StartedEvent;
  EventList EnabledEvent;
  EventList DisabledEvent;
  EventList DestroyedEvent;
  EventList TriggerEnteredEvent;
  EventList TriggerStayedEvent;
  EventList TriggerExitedEvent;
  EventList EventAfterTime;
  EventList OnAnimationEndEvent;

  // Called from an animation's end marker.
  void AnimationEndEvent();

 private:
  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnTriggerEnter(const Contact& contact) override;
  void OnTriggerStay(const Contact& contact) override;
  void OnTriggerExit(const Contact& contact) override;

  [[nodiscard]] bool Tagged(const Contact& contact) const;
  Sequence RunAfterDelay();
  Sequence DisableAfterDelay();
};

}  // namespace zorv
