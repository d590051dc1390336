/*
 * Steps an index around a ring of three and shows the jet and description at that position, hiding
 * the rest. Choosing stores the number passed in, not the index, before the levels scene loads.
 */
#include "flow/selection_manager.h"

#include "flow/progress_keys.h"
#include "platform/engine/engine.h"
#include "platform/services/progress_store.h"

namespace zorv {
namespace {

// The screen always has three jets, whatever the arrays hold.
constexpr int kJetCount = 3;

// A number outside the list hides every live object in it.
void ShowOnly(const std::vector<Handle<GameObject>>& objects, int number) {
  for (std::size_t i = 0; i < objects.size(); ++i)
    if (GameObject* o = objects[i].Get()) o->SetActive(static_cast<int>(i) == number);
}

}  // namespace

void SelectionManager::OnCreate() { engine().clock().SetTimeScale(1); }

void SelectionManager::moveRight() {
  index = index + 1 >= kJetCount ? 0 : index + 1;
  showAndHide(index);
  changeDiscription(index);
}

void SelectionManager::moveLeft() {
  // From 0 the step left goes to 2, mirroring moveRight's wrap from 2 to 0.
  index = index - 1 < 0 ? kJetCount - 1 : index - 1;
  showAndHide(index);
  changeDiscription(index);
}

void SelectionManager::showAndHide(int number) { ShowOnly(jets, number); }
void SelectionManager::changeDiscription(int number) { ShowOnly(descriptions, number); }

void SelectionManager::jetSelection(int num) {
  engine().store().SetInt(keys::kSelectedJet, num);
  engine().LoadScene("levels");
}

void SelectionManager::backToMain() { engine().LoadScene("StartMenu"); }

}  // namespace zorv
