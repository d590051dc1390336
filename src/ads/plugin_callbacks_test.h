#pragma once
// The ad-event listener: a run-long component that listens to the ad controller's lists.
// It is what takes the game from the controller's scene to the next one once the ads SDK
// start-up has run.
#include "platform/engine/component.h"

namespace zorv {

class PluginCallbacksTest : public Component {
 public:
  // Loads the scene that follows the active one in the build, when there is one.
  void LoadScene();

 private:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace zorv
