#pragma once
// Particle systems and renderers. Nothing is drawn headless; these keep the switches and
// values that behaviour sets (emission on/off, renderer on/off, colours, trail length,
// blend-shape weights) so that gameplay and tests can read them back. A renderer is "on"
// when the component is enabled (SetEnabled) on an active object.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace zorv {

class ParticleSystem final : public Component {
 public:
  struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10.0f;
  };
  EmissionModule emission;
  bool playOnAwake = true;
  bool loop = true;
  float duration = 5.0f;  // seconds of one cycle; a non-looping system stops after it

  void Play();
  // Stops emitting; particles already out would fade by themselves.
  void Stop();
  void Clear() {}
  [[nodiscard]] bool IsPlaying() const;
  // Playing with emission on: new particles appear.
  [[nodiscard]] bool IsEmitting() const { return IsPlaying() && emission.enabled; }

 private:
  void OnEnable() override;
  void OnDisable() override;
  bool playing_ = false;
  double startedAt_ = 0;
};

class Renderer : public Component {
 public:
  Color color = Color::White();  // the material's main colour
  // Drawn: enabled on an active object.
  [[nodiscard]] bool IsVisible() const noexcept { return IsActiveAndEnabled(); }
};

class MeshRenderer final : public Renderer {
 public:
  std::string material;
};

class SpriteRenderer final : public Renderer {
 public:
  std::string sprite;
  bool flipX = false;
  bool flipY = false;
};

class TrailRenderer final : public Renderer {
 public:
  float time = 5.0f;  // seconds a point of the trail lives: the trail's length
  bool emitting = true;
  float startWidth = 1.0f;
  float endWidth = 0.0f;
  void Clear() {}
};

// A skinned mesh with named blend shapes. The mesh's shape names are content (AddBlendShape).
class SkinnedMeshRenderer final : public Renderer {
 public:
  std::string mesh;

  // Adds a shape of the mesh; returns its index.
  int AddBlendShape(std::string name);
  [[nodiscard]] int BlendShapeCount() const noexcept { return static_cast<int>(shapes_.size()); }
  // Empty for an index out of range.
  [[nodiscard]] std::string_view GetBlendShapeName(int index) const;
  // -1 when the mesh has no shape of that name.
  [[nodiscard]] int GetBlendShapeIndex(std::string_view name) const;
  // Weights are 0 to 100 by convention; an index out of range is ignored.
  void SetBlendShapeWeight(int index, float weight);
  [[nodiscard]] float GetBlendShapeWeight(int index) const;

 private:
  struct Shape {
    std::string name;
    float weight = 0;
  };
  std::vector<Shape> shapes_;
};

}  // namespace zorv
