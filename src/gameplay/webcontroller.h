#pragma once
// A web projectile: hurts an enemy driven by the kit's AI and vanishes on any contact.
#include "platform/engine/component.h"

namespace zorv {

class webcontroller : public Component {
 private:
  void OnCollisionEnter(const Contact& contact) override;
};

}  // namespace zorv
