/*
 * Starts a load with activation held back, then releases it once progress passes 0.8, or sooner
 * through ActivateScene; without a load operation, updates do nothing.
 */
#include "flow/loading_manager.h"

#include "platform/engine/engine.h"

namespace zorv {

void LoadingManager::OnStart() { startLoading(); }

void LoadingManager::startLoading() {
  asyncOper = engine().LoadSceneAsync(LevelName);
  if (asyncOper) asyncOper->allowSceneActivation = false;
}

void LoadingManager::ActivateScene() {
  if (asyncOper) asyncOper->allowSceneActivation = true;
}

void LoadingManager::OnUpdate() {
  if (!asyncOper) return;
  if (Slider* s = loadingSlider.Get()) s->SetValue(asyncOper->progress);
  if (asyncOper->progress > 0.8f) asyncOper->allowSceneActivation = true;
}

}  // namespace zorv
