#pragma once
// Generic level event source: turns the object's lifecycle, a player touch and two start
// timers into event lists that the level data fills.
#include "platform/engine/component.h"
#include "platform/engine/event_list.h"

namespace zorv {

class DisableObject : public Component {
 public:
  bool DisableOrNot = true;     // deactivate the object TimeToDisable seconds after it starts
  float TimeToDisable = 5.0f;   // seconds
  float DelayEventTime = 5.0f;  // seconds from the start to EventAfterTime
  EventList CreatedEvent;
  EventList OnStartEvent;
  EventList EnabledEvent;
  EventList DisabledEvent;
  EventList DestroyedEvent;
  EventList TriggerEnteredEvent;
  EventList EventAfterTime;

 private:
  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnTriggerEnter(const Contact& contact) override;
  Sequence RunEventAfter(double delay);
  Sequence DisableAfter(double delay);
};

}  // namespace zorv
