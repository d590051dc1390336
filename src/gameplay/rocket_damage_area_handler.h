#pragma once
// The blast area a rocket leaves: hurts every enemy entering it, gone after two seconds.
#include "platform/engine/component.h"

namespace zorv {

class RocketDamage_AreaHandler : public Component {
 private:
  void OnEnable() override;
  void OnDisable() override;
  Sequence RemoveAfter(double delay);
  void OnTriggerEnter(const Contact& contact) override;
};

}  // namespace zorv
