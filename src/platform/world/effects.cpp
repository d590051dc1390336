/*
 * Holds effect state that can be read back without drawing. A particle system stores its start
 * time and works out from the clock whether it still runs, while a skinned mesh keeps its blend
 * shapes in a list addressed by index.
 */
#include "platform/world/effects.h"

#include "platform/engine/engine.h"

namespace zorv {

void ParticleSystem::Play() {
  playing_ = true;
  startedAt_ = engine().clock().Time();
}

void ParticleSystem::Stop() { playing_ = false; }

bool ParticleSystem::IsPlaying() const {
  if (!playing_ || !IsActiveAndEnabled()) return false;
  // Started at 12 with a duration of 5, a non-looping system plays until just before 17.
  return loop || engine().clock().Time() - startedAt_ < static_cast<double>(duration);
}

void ParticleSystem::OnEnable() {
  if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() { playing_ = false; }

int SkinnedMeshRenderer::AddBlendShape(std::string name) {
  // Names are not checked for duplicates; a lookup by name finds the first one added.
  shapes_.push_back({std::move(name), 0});
  return BlendShapeCount() - 1;
}

std::string_view SkinnedMeshRenderer::GetBlendShapeName(int index) const {
  if (index < 0 || index >= BlendShapeCount()) return {};
  return shapes_[static_cast<std::size_t>(index)].name;
}

int SkinnedMeshRenderer::GetBlendShapeIndex(std::string_view name) const {
  for (std::size_t i = 0; i < shapes_.size(); ++i)
    if (shapes_[i].name == name) return static_cast<int>(i);
  return -1;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
  if (index < 0 || index >= BlendShapeCount()) return;
  shapes_[static_cast<std::size_t>(index)].weight = weight;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
  if (index < 0 || index >= BlendShapeCount()) return 0;
  return shapes_[static_cast<std::size_t>(index)].weight;
}

}  // namespace zorv
