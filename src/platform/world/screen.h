#pragma once
// The device screen as the game sees it: size in pixels and pixel density. Headless runs use a
// landscape phone; tests and the interactive shell may set other values. Held by the running
// engine (none running: the defaults, and setting does nothing).
namespace zorv {

// The screen a device reports (the world file's "screen"), kept by the device information service.
enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

struct SafeArea {
  float x = 0, y = 0, width = 0, height = 0;  // pixels; width 0: the whole screen
};

struct ScreenProfile {
  int width = 1920;
  int height = 1080;
  float dpi = 320;
  SafeArea safeArea;
  ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
};

class Screen {
 public:
  static constexpr int kDefaultWidth = 1920;
  static constexpr int kDefaultHeight = 1080;
  static constexpr float kDefaultDensity = 2.0f;

  [[nodiscard]] static int Width() noexcept;
  [[nodiscard]] static int Height() noexcept;
  [[nodiscard]] static float Density() noexcept;

  // Sizes below one pixel are ignored.
  static void SetSize(int width, int height) noexcept;
  // Densities at or below zero are ignored.
  static void SetDensity(float density) noexcept;

  // Whether the screen is kept from dimming or sleeping while the game runs (off by default);
  // a window front-end holds the desktop's screen saver off while it is set.
  [[nodiscard]] static bool KeptAwake() noexcept;
  static void SetKeptAwake(bool awake) noexcept;
};

}  // namespace zorv
