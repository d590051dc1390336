#pragma once
// Generic level events whose operations are named for animation key points: a delayed event
// after each enable, enable/disable events, three animation-driven lists, and show/hide pairs
// for the start and the end of a scripted moment.
#include "platform/engine/component.h"
#include "platform/engine/event_list.h"
#include "platform/engine/game_object.h"

namespace zorv {

class objSetActiveFalse : public Component {
 public:
  EventList EventAfterTime;  // delayTime seconds after each enable
  EventList DisabledEvent;
  EventList EnabledEvent;
  float delayTime = 2.0f;  // seconds
  EventList eventOnAnim;
  EventList evetOffAnim;
  EventList extraAnimationEvent01;
  Handle<GameObject> ObjToShowOnStart;
  Handle<GameObject> ObjToHideOnStart;
  Handle<GameObject> objToShowOnEnd;
  Handle<GameObject> ObjtoHideOnEnd;

  void DelayEventFunc();
  // The nearest object from here upwards that carries a UI image.
  void setActiveFalseThisObject();
  void setActiveTrueThisObject();
  void eventOnAnimation();
  void eventOffAnimation();
  void extraAnimationEvent01Fun();
  void ThingToDoOnStart();
  void ThingsToDoOnEnd();

 private:
  void OnEnable() override;
  void OnDisable() override;
  void SetImageObjectActive(bool active);
};

}  // namespace zorv
