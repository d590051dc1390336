#pragma once
// Video splash: plays its video full screen, then, once it has ended, loads "Main_Menu".
#include <string>

#include "platform/engine/component.h"

namespace zorv {

class GameSplash : public Component {
 public:
  std::string videoName;

 private:
  void OnStart() override;
  Sequence PlayThenLoad();
};

}  // namespace zorv
