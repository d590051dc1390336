#include "app/window/input_router.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "app/game_session.h"
#include "app/session_state.h"
#include "app/window/frame_renderer.h"
#include "platform/kits/follow_camera.h"
#include "platform/kits/third_person_controller.h"
#include "platform/services/ads_sdk_sandbox.h"
#include "platform/world/pointer.h"
#include "platform/world/ui.h"

namespace zorv {

namespace {

constexpr float kTurnSpeed = 120;       // degrees a second while a turn key is held
constexpr float kLookPerPixel = 0.25f;  // degrees of camera look a pixel of drag

// The right and bottom edges are outside, so two touching rectangles never both claim a point.
bool Inside(const Rect& r, float x, float y) { return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height; }

const WidgetBox* BoxOf(const std::vector<WidgetBox>& boxes, const GameObject* object) {
  for (const WidgetBox& b : boxes)
    if (b.object.Get() == object) return &b;
  return nullptr;
}

// Maps the pointer's x along the box to the slider's range: with a box at x 100, 200 wide, and a
// range of 0 to 10, a pointer at 150 gives t = 0.25 and the value 2.5. Past either end the value
// stays at that end.
void SlideTo(GameObject& object, const WidgetBox& box, float x) {
  auto* slider = object.GetComponent<Slider>();
  if (!slider || !slider->interactable || !slider->IsActiveAndEnabled() || box.rect.width <= 0) return;
  const float t = std::clamp((x - box.rect.x) / box.rect.width, 0.0f, 1.0f);
  slider->SetValue(slider->minValue + t * (slider->maxValue - slider->minValue));
}

// The first live object with a drag handler: the menu's character turntable.
GameObject* DragTarget(const Engine& engine) {
  GameObject* found = nullptr;
  engine.ForEachObject([&found](GameObject& o) {
    // The callback cannot stop the walk, so once an object is found the remaining visits return at
    // once.
    if (found || !o.ActiveInHierarchy()) return;
    for (const auto& c : o.Components())
      if (c->IsActiveAndEnabled() && dynamic_cast<DragHandler*>(c.get())) {
        found = &o;
        return;
      }
  });
  return found;
}

}  // namespace

void InputRouter::OnEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT)
        PointerDown(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT)
        PointerUp(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
      break;
    case SDL_MOUSEMOTION:
      PointerMoved(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y),
                   static_cast<float>(event.motion.xrel), static_cast<float>(event.motion.yrel));
      break;
    case SDL_KEYDOWN:
      if (!event.key.repeat) Key(event.key.keysym.sym, true);
      break;
    case SDL_KEYUP: Key(event.key.keysym.sym, false); break;
    default: break;
  }
}

bool InputRouter::AdOnScreen() const {
  const AdsSdkSandbox* sandbox = AdsSdkSandbox::Of(session_.engine());
  return sandbox && sandbox->ShowsAd();
}

bool InputRouter::OnBanner(float x, float y, bool open) {
  AdsSdkSandbox* sandbox = AdsSdkSandbox::Of(session_.engine());
  if (!sandbox) return false;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_.Renderer(), &w, &h);
  for (const ShownBannerInfo& banner : sandbox->ShownBanners())
    if (Inside(BannerRectFor(banner, w, h), x, y)) {
      if (open) (void)sandbox->OpenBanner(banner.unitId);
      return true;
    }
  return false;
}

void InputRouter::PointerDown(float x, float y) {
  Engine& engine = session_.engine();
  if (AdOnScreen()) {
    AdsSdkSandbox* sandbox = AdsSdkSandbox::Of(engine);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_.Renderer(), &w, &h);
    const AdCardLayout card = AdCardFor(w, h);
    const std::optional<ShownAdInfo> ad = sandbox->OnScreen();
    if (!ad) return;
    if (Inside(card.close, x, y)) {
      (void)sandbox->CloseShownAd();
    } else if (Inside(card.finished, x, y) && engine.clock().RealTime() - ad->since >= kAdLength) {
      (void)sandbox->WatchShownAd();
    }
    return;  // the ad covers the game
  }
  // A banner lies over the game: a touch on it is the banner's, never the button beneath.
  if (OnBanner(x, y, true)) return;
  const WidgetBox* box = WidgetAt(renderer_.Widgets(), x, y);
  if (box && box->kind == WidgetKind::Button) {
    if (GameObject* o = box->object.Get()) {
      pressed_ = o->GetHandle();
      (void)PointerEvents::SendPointerDown(*o);
    }
    return;
  }
  if (box && box->kind == WidgetKind::Slider) {
    if (GameObject* o = box->object.Get()) {
      sliding_ = o->GetHandle();
      SlideTo(*o, *box, x);
    }
    return;
  }
  freeDrag_ = true;
  GameObject* target = DragTarget(engine);
  dragging_ = target ? target->GetHandle() : Handle<GameObject>();
}

void InputRouter::PointerMoved(float x, float y, float dx, float dy) {
  if (AdOnScreen()) {
    hovered_ = {};
    return;
  }
  const WidgetBox* over = OnBanner(x, y, false) ? nullptr : WidgetAt(renderer_.Widgets(), x, y);
  GameObject* overObject = over ? over->object.Get() : nullptr;
  hovered_ = overObject ? overObject->GetHandle() : Handle<GameObject>();
  if (GameObject* s = sliding_.Get()) {
    if (const WidgetBox* box = BoxOf(renderer_.Widgets(), s)) SlideTo(*s, *box, x);
    return;
  }
  if (!freeDrag_) return;
  if (GameObject* target = dragging_.Get()) {
    (void)PointerEvents::SendDrag(*target, DragEvent{dx, dy, Vec2{x, y}});
    return;
  }
  if (auto* look = session_.engine().FindObjectOfType<FollowCamera>())
    look->AddLookInput(dx * kLookPerPixel, -dy * kLookPerPixel);
}

void InputRouter::PointerUp(float x, float y) {
  freeDrag_ = false;
  dragging_ = {};
  sliding_ = {};
  GameObject* o = pressed_.Get();
  pressed_ = {};
  if (!o) return;
  // The lift, then the click if the finger is still on the button (as a release in a scenario).
  (void)PointerEvents::SendPointerUp(*o);
  // An ad that came up while the finger was down took the touch: the lift, but no click.
  if (AdOnScreen() || OnBanner(x, y, false)) return;
  const WidgetBox* box = BoxOf(renderer_.Widgets(), o);
  if (auto* button = o->GetComponent<Button>(); button && button->Pressable() && box && Inside(box->rect, x, y))
    (void)button->Press();
}

bool InputRouter::PressOp(const char* op) {
  // Finds a button by the operation its click is bound to and presses only the first match; false
  // lets the caller try another operation.
  for (Button* button : PressableButtons(session_.engine()))
    if (button->onClick.Has(op, "")) return button->Press();
  return false;
}

void InputRouter::Key(SDL_Keycode key, bool down) {
  Autoplay& player = session_.autoplay();
  // A full-screen ad has the screen: a key pressed meanwhile reaches nothing (a lift still
  // counts, so a key let go under the ad is not held afterwards).
  if (down && key != SDLK_F12 && AdOnScreen()) return;
  switch (key) {
    case SDLK_w:
    case SDLK_UP: forward_ = down; break;
    case SDLK_s:
    case SDLK_DOWN: back_ = down; break;
    case SDLK_a: left_ = down; break;
    case SDLK_d: right_ = down; break;
    case SDLK_q:
    case SDLK_LEFT: turnLeft_ = down; break;
    case SDLK_e:
    case SDLK_RIGHT: turnRight_ = down; break;
    case SDLK_SPACE:
      if (down != firing_) firing_ = player.SetFiring(down) && down;
      break;
    case SDLK_r:
      if (down) (void)player.FireRocket();
      break;
    case SDLK_t:  // face the nearest enemy, as a scenario's `aim`
      if (down)
        if (GameObject* me = player.Player())
          if (GameObject* enemy = player.NearestEnemy()) {
            Vec3 target = enemy->transform().Position();
            target.y = me->transform().Position().y;
            me->transform().LookAt(target);
            // Walking is along the camera: it turns with the player, so W then goes that way.
            if (auto* look = session_.engine().FindObjectOfType<FollowCamera>())
              look->horizontalAngle = me->transform().EulerAngles().y;
          }
      break;
    case SDLK_f:
      if (down && !player.SetVehicle(true)) (void)player.SetVehicle(false);
      break;
    case SDLK_ESCAPE:
    case SDLK_p:
      // The pause button stays pressable while paused: resume first, else it pauses again.
      if (down && !PressOp("OnResumePressed")) (void)PressOp("OnPausePressed");
      break;
    case SDLK_F12:
      if (down && onScreenshotKey) onScreenshotKey();
      break;
    default: break;
  }
}

void InputRouter::BeforeFrame(double seconds) {
  GameObject* character = session_.autoplay().Player();
  if (AdOnScreen()) {
    // Under the ad the player stands: held keys act again once it is gone.
    if (character && moving_)
      if (auto* controller = character->GetComponent<ThirdPersonController>()) controller->Stop();
    moving_ = false;
    if (firing_) {
      (void)session_.autoplay().SetFiring(false);
      firing_ = false;
    }
    return;
  }
  if (!character) {
    moving_ = false;
    return;
  }
  const float x = static_cast<float>(right_) - static_cast<float>(left_);
  const float z = static_cast<float>(forward_) - static_cast<float>(back_);
  if (auto* controller = character->GetComponent<ThirdPersonController>()) {
    if (x != 0 || z != 0) {
      controller->SetMoveInput(x, z);
      moving_ = true;
    } else if (moving_) {
      controller->Stop();
      moving_ = false;
    }
  }
  const float turn = static_cast<float>(turnRight_) - static_cast<float>(turnLeft_);
  if (turn != 0) {
    const float degrees = turn * kTurnSpeed * static_cast<float>(seconds);
    character->transform().Rotate({0, degrees, 0});
    // The move keys walk along the camera's heading: turning the player alone would leave W
    // walking the old way, off a road that bends.
    if (auto* look = session_.engine().FindObjectOfType<FollowCamera>()) look->horizontalAngle += degrees;
  }
}

}  // namespace zorv
