/*
 * Hides the whole set on creation, then shows the character whose index is stored as selected.
 */
#include "flow/player_selector.h"

#include "flow/progress_keys.h"
#include "platform/engine/engine.h"
#include "platform/services/progress_store.h"

namespace zorv {

void PlayerSelector::OnCreate() {
  for (const auto& c : characters)
    if (GameObject* o = c.Get()) o->SetActive(false);
  const int selected = engine().store().GetInt(keys::kSelectedPlayer);
  // An index outside the list leaves all hidden, for example 3 with three characters.
  if (selected < 0 || static_cast<std::size_t>(selected) >= characters.size()) return;
  if (GameObject* o = characters[static_cast<std::size_t>(selected)].Get()) o->SetActive(true);
}

}  // namespace zorv
