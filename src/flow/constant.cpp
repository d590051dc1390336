/*
 * Keeps the two "off" switches as integers in the progress store, where only 1 means off. With no
 * current engine there is no store: the getters then answer false, meaning not off, and the
 * setters do nothing.
 */
#include "flow/constant.h"

#include "flow/progress_keys.h"
#include "platform/engine/engine.h"
#include "platform/services/progress_store.h"

namespace zorv {
namespace {
ProgressStore* Store() {
  Engine* e = Engine::Current();
  return e ? &e->store() : nullptr;
}
}  // namespace

bool Constant::GetMusicStatus() { return Store() && Store()->GetInt(keys::kMenuMusic) == 1; }
void Constant::SetMusicStatus(bool off) {
  if (Store()) Store()->SetInt(keys::kMenuMusic, off ? 1 : 0);
}
bool Constant::GetSoundStatus() { return Store() && Store()->GetInt(keys::kSound) == 1; }
void Constant::SetSoundStatus(bool off) {
  if (Store()) Store()->SetInt(keys::kSound, off ? 1 : 0);
}

}  // namespace zorv
