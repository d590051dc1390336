#include "ads/plugin_callbacks_test.h"

#include "ads/policy/ad_listeners.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace zorv {

void PluginCallbacksTest::OnCreate() {
  // The controller's scene loaded again brings a second listener: one is enough.
  for (PluginCallbacksTest* other : engine().FindObjectsOfType<PluginCallbacksTest>(true)) {
    if (other != this) {
      engine().Destroy(gameObject());
      return;
    }
  }
  engine().DontDestroyOnLoad(gameObject());
}

void PluginCallbacksTest::OnEnable() { AdListeners::loadNextScene.Subscribe(*this, [this] { LoadScene(); }); }

void PluginCallbacksTest::OnDisable() { AdListeners::loadNextScene.Unsubscribe(*this); }

void PluginCallbacksTest::LoadScene() {
  Engine& e = engine();
  if (e.SceneCountInBuild() <= 1) return;
  const int next = e.BuildIndexOf(e.ActiveSceneName()) + 1;
  if (next <= 0 || next >= e.SceneCountInBuild()) return;
  e.LoadScene(next);
}

}  // namespace zorv
