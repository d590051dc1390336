#pragma once
// Legacy jet choice: three jets, each with a description, stepped left and right.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace zorv {

class SelectionManager : public Component {
 public:
  std::vector<Handle<GameObject>> jets;
  std::vector<Handle<GameObject>> descriptions;
  int index = 0;

  void jetSelection(int num);
  void changeDiscription(int number);
  void showAndHide(int number);
  void moveLeft();
  void moveRight();
  void backToMain();

 private:
  void OnCreate() override;
};

}  // namespace zorv
