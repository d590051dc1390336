#pragma once
// Background loader with a progress bar; lets the scene in once it is mostly loaded.
#include <memory>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/scene.h"
#include "platform/world/ui.h"

namespace zorv {

class LoadingManager : public Component {
 public:
  std::string LevelName;
  Handle<Slider> loadingSlider;
  std::shared_ptr<SceneLoad> asyncOper;

  void startLoading();
  void ActivateScene();

 private:
  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace zorv
