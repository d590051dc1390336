#pragma once
// An ejected shell: one push forward when it appears, gone half a second later.
#include "platform/engine/component.h"

namespace zorv {

class ShellRemover_Handler : public Component {
 private:
  void OnCreate() override;
};

}  // namespace zorv
