#pragma once
// Minimal user-interface widgets: text, image, slider and button, as components.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event_list.h"
#include "platform/engine/math.h"

namespace zorv {

class Text : public Component {
 public:
  Text() = default;
  explicit Text(std::string t) : text(std::move(t)) {}
  std::string text;
  Color color = Color::White();
};

class Image : public Component {
 public:
  Color color = Color::White();
  std::string sprite;
  float fillAmount = 1.0f;
};

class Slider : public Component {
 public:
  [[nodiscard]] float Value() const noexcept { return value_; }
  // Clamps to [minValue, maxValue] and runs the change handlers when the value changes.
  void SetValue(float v);
  // Sets the value without running the handlers (as the editor does).
  void SetValueWithoutNotify(float v);
  void AddListener(std::function<void(float)> fn) { onValueChanged_.push_back(std::move(fn)); }
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool interactable = true;

 private:
  float value_ = 0.0f;
  std::vector<std::function<void(float)>> onValueChanged_;
};

class Button : public Component {
 public:
  bool interactable = true;
  EventList onClick;
  // What a press can reach: an interactable button on a live object.
  [[nodiscard]] bool Pressable() const noexcept { return interactable && IsActiveAndEnabled(); }
  // Runs the click list; returns false when the button cannot be pressed now.
  bool Press();
};

}  // namespace zorv
