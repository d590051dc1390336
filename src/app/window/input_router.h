#pragma once
// The window's mouse and keyboard, delivered to the game the way the bot and the scenarios
// deliver theirs: buttons get the finger down and up through the pointer events and a click
// through Button::Press, sliders Slider::SetValue, drags the drag handlers (or the follow
// camera's look input in a level), and the keys the character's move input and the level's
// fire, rocket, car and pause controls.
#include <SDL.h>

#include <filesystem>
#include <functional>

#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"

namespace zorv {

class FrameRenderer;
class GameSession;

class InputRouter {
 public:
  InputRouter(GameSession& session, const FrameRenderer& renderer) : session_(session), renderer_(renderer) {}

  void OnEvent(const SDL_Event& event);
  // Held keys act once a frame: the stick and the turn.
  void BeforeFrame(double seconds);
  // What the pointer is over, for the hover light.
  [[nodiscard]] const GameObject* Hovered() const noexcept { return hovered_.Get(); }
  // F12: the caller writes a picture.
  std::function<void()> onScreenshotKey;

 private:
  void PointerDown(float x, float y);
  void PointerMoved(float x, float y, float dx, float dy);
  void PointerUp(float x, float y);
  void Key(SDL_Keycode key, bool down);
  bool PressOp(const char* op);
  [[nodiscard]] bool AdOnScreen() const;
  // Whether a shown banner lies at the point; `open` opens its content.
  bool OnBanner(float x, float y, bool open);

  GameSession& session_;
  const FrameRenderer& renderer_;
  Handle<GameObject> pressed_;   // the button under the finger
  Handle<GameObject> sliding_;   // the slider being dragged
  Handle<GameObject> dragging_;  // the drag handler's object a free drag goes to
  Handle<GameObject> hovered_;
  bool freeDrag_ = false;
  bool forward_ = false, back_ = false, left_ = false, right_ = false, turnLeft_ = false, turnRight_ = false;
  bool moving_ = false;
  bool firing_ = false;
};

}  // namespace zorv
