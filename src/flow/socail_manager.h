#pragma once
// Link, scene and quit actions for menu buttons.
#include <string>

#include "platform/engine/component.h"

namespace zorv {

class SocailManager : public Component {
 public:
  void openThisLink(const std::string& link);
  void gotoLevel(const std::string& levelName);
  void quitGame();
};

}  // namespace zorv
