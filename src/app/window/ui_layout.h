#pragma once
// Where each widget of the loaded scenes lands on a screen, in drawing order (parents before
// children, later on top). An object with a RectTransform sits where it says; one without
// (content not laid out yet) is placed in a simple flow inside its parent, so every screen
// shows its buttons and texts even before it has a layout of its own.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"
#include "platform/engine/math.h"

namespace zorv {

class Engine;

enum class WidgetKind : std::uint8_t { Panel, Image, Text, Button, Slider };

struct WidgetBox {
  Handle<GameObject> object;
  WidgetKind kind = WidgetKind::Panel;
  Rect rect;   // screen pixels
  Color fill;  // background: buttons, panels, images, a slider's track
  Color ink;   // text
  std::string label;
  float fontSize = 0;      // pixels; 0: no text
  float fraction = 1;      // an image's fill amount, a slider's value within its range
  bool pressable = false;  // a button a press reaches, a slider that moves
  bool laidOut = false;    // placed by its own RectTransform
  float align = 0;         // a text's side: 0 left, 0.5 centred, 1 right
  bool flash = false;      // the player's damage flash: drawn at the screen's edges
  int star = 0;            // a rate star: 1 not chosen, 2 chosen (filled)
  std::string sprite;      // an image's picture, by name
};

struct LayoutSettings {
  int screenWidth = 1280;
  int screenHeight = 720;
  bool debug = false;         // the test panel's buttons are shown
  std::vector<Rect> banners;  // screen pixels of the banners shown: no control goes under one
};

// The picture a close button's blank image gets: a drawn cross.
inline constexpr const char* kCloseMarkSprite = "close_mark";

[[nodiscard]] std::vector<WidgetBox> LayOutInterface(const Engine& engine, const LayoutSettings& settings);

// Screen pixels per layout unit: a landscape screen is laid out on a 1280 x 720 canvas, a
// portrait one on 720 x 1280, each fitted whole.
[[nodiscard]] float UiUnit(int screenWidth, int screenHeight) noexcept;
// The part of the screen the interface uses: on a portrait screen, the whole of it less the
// bands its banners take at the top and bottom; a landscape screen's whole.
[[nodiscard]] Rect ClearOfBanners(const LayoutSettings& settings) noexcept;
// The panel standing over everything else now (pause, a level's end, a dialog, a countdown),
// else null: the HUD's controls and the minimap give way to it.
[[nodiscard]] const GameObject* TopModalPanel(const Engine& engine);

// Whether two rects share any area (touching edges do not).
[[nodiscard]] bool Overlaps(const Rect& a, const Rect& b) noexcept;

// The topmost box at a point that a pointer can act on (a pressable button or slider), else null.
[[nodiscard]] const WidgetBox* WidgetAt(const std::vector<WidgetBox>& boxes, float x, float y);

// Colours the window draws widgets in, shared with the tests that look for them.
namespace palette {
inline constexpr Color kButton{0.13f, 0.45f, 0.86f, 1};
inline constexpr Color kButtonOff{0.36f, 0.38f, 0.44f, 1};
inline constexpr Color kPanel{0.07f, 0.09f, 0.15f, 0.82f};
inline constexpr float kCardAlpha = 0.97f;                 // a dialog's card inside its panel
inline constexpr Color kVeil{0.02f, 0.03f, 0.06f, 0.55f};  // over the screen under a panel
inline constexpr Color kSliderTrack{0.18f, 0.2f, 0.26f, 1};
inline constexpr Color kSliderFill{0.2f, 0.75f, 0.35f, 1};
inline constexpr Color kLabel{1, 1, 1, 1};
inline constexpr Color kTitle{1.0f, 0.86f, 0.35f, 1};
inline constexpr Color kStar{1.0f, 0.8f, 0.15f, 1};
}  // namespace palette

}  // namespace zorv
