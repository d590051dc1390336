#pragma once
// Fades its image out once asked, by 0.1 alpha per second, without end.
#include "platform/engine/component.h"
#include "platform/world/ui.h"

namespace zorv {

class LoadingScript : public Component {
 public:
  Handle<Image> Loading;
  bool isloadingactive = false;

  void LoadingTranspaernt() { isloadingactive = true; }

 private:
  void OnUpdate() override;
};

}  // namespace zorv
