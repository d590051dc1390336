#include "flow/music_manager.h"

#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/process_statics.h"

namespace zorv {

Handle<MusicManager> MusicManager::instance;

namespace {
const bool kStaticsRegistered = ProcessStatics::Register([] { MusicManager::instance.Reset(); }, [] {
  return std::string("MusicManager::instance ") + (MusicManager::instance.Raw() ? "set" : "empty");
});
}  // namespace

void MusicManager::OnStart() {
  if (instance && instance.Get() != this) {
    engine().Destroy(gameObject());
  } else {
    instance = HandleAs<MusicManager>();
  }
}

void MusicManager::OnUpdate() {
  int index = engine().LastLoadedBuildIndex();
  if (index == 0 || index == 1) {
    engine().DontDestroyOnLoad(gameObject());
  } else {
    engine().Destroy(gameObject());
  }
}

}  // namespace zorv
