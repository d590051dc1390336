#pragma once
// Immediate-mode screen overlay: components draw during the overlay phase of each frame and the
// overlay records the calls of the last frame. Render paints the recorded calls into an RGBA
// buffer, so a test can compare what a frame showed pixel by pixel. Coordinates are pixels,
// origin at the top-left of the screen, y downwards. Screen size, density and safe area are the
// device info service's (its defaults without one). A service of the engine: Engine::overlay()
// creates it and tells it how to find the device's screen.
//
// Textures are RGBA pixel buffers: created, filled on the CPU, uploaded (drawing uses what was
// uploaded last) and freed. An OverlayTexture owns its texture, so building a new one into the
// same variable frees the old.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/service_registry.h"
#include "platform/world/screen.h"

namespace zorv {

struct OverlayTexturePool;

struct Rgba8 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr bool operator==(const Rgba8&) const = default;
  [[nodiscard]] static Rgba8 From(const Color& color) noexcept;
};

struct OverlayImage {
  int width = 0, height = 0;
  std::vector<Rgba8> pixels;                            // rows from the top
  [[nodiscard]] Rgba8 At(int x, int y) const noexcept;  // outside: all zero
  bool operator==(const OverlayImage&) const = default;
};

struct OverlayTextureEvent {
  enum class Kind { Create, Upload, Free };
  Kind kind = Kind::Create;
  std::uint64_t texture = 0;
  int width = 0, height = 0;
  bool operator==(const OverlayTextureEvent&) const = default;
};

class OverlayTexture {
 public:
  OverlayTexture() = default;
  ~OverlayTexture() { Reset(); }
  OverlayTexture(OverlayTexture&& other) noexcept;
  OverlayTexture& operator=(OverlayTexture&& other) noexcept;
  OverlayTexture(const OverlayTexture&) = delete;
  OverlayTexture& operator=(const OverlayTexture&) = delete;

  // False when empty, freed, or its overlay has ended.
  [[nodiscard]] explicit operator bool() const noexcept;
  [[nodiscard]] std::uint64_t Id() const noexcept { return id_; }
  [[nodiscard]] int Width() const noexcept;
  [[nodiscard]] int Height() const noexcept;

  // The CPU-side buffer; out-of-range pixels are ignored.
  void Fill(const Color& color);
  void SetPixel(int x, int y, const Color& color);
  // Every pixel of the rectangle, clipped to the buffer.
  void FillRect(int x, int y, int width, int height, const Color& color);
  [[nodiscard]] Rgba8 GetPixel(int x, int y) const noexcept;
  void Upload();
  void Reset();  // frees the texture

 private:
  friend class Overlay;
  OverlayTexture(std::weak_ptr<OverlayTexturePool> pool, std::uint64_t id) : pool_(std::move(pool)), id_(id) {}
  std::weak_ptr<OverlayTexturePool> pool_;
  std::uint64_t id_ = 0;
};

enum class OverlayDrawKind { Texture, Rect, Label };

struct LabelStyle {
  int fontSize = 12;
  bool bold = false;
  Color color = Color::White();
};

struct OverlayDraw {
  OverlayDrawKind kind = OverlayDrawKind::Rect;
  Rect rect;
  Color color;                // rectangles and labels
  std::uint64_t texture = 0;  // textures
  bool alphaBlend = true;     // textures: false copies the texture's pixels as they are
  std::string text;           // labels
  int fontSize = 0;
  bool bold = false;
  bool operator==(const OverlayDraw&) const = default;
};

class Overlay : public ServiceHooks {
 public:
  // The screen of the device service in `services`, nullptr without one. Asked again only when
  // the registry changes: the screen is asked for many times a frame.
  using ScreenLookup = const ScreenProfile* (*)(const ServiceRegistry& services);

  Overlay();
  void SetScreenLookup(const ServiceRegistry* services, ScreenLookup lookup) noexcept;

  // A width or height below 1 gives an empty texture.
  [[nodiscard]] OverlayTexture CreateTexture(int width, int height, bool mipmaps = false);
  // Stretched over the rectangle; an empty texture draws nothing.
  void DrawTexture(const Rect& rect, const OverlayTexture& texture, bool alphaBlend = true);
  void DrawRect(const Rect& rect, const Color& color);
  void DrawLabel(const Rect& rect, std::string text, const LabelStyle& style = {});

  [[nodiscard]] const std::vector<OverlayDraw>& Draws() const noexcept { return draws_; }
  // The last 1,000 to 2,000 texture events, oldest first.
  [[nodiscard]] const std::vector<OverlayTextureEvent>& TextureEvents() const noexcept;
  [[nodiscard]] std::size_t LiveTextures() const noexcept;
  // The pixels drawing a texture uses (its last upload), for a renderer that shows them;
  // empty when the texture was never uploaded or is gone.
  [[nodiscard]] OverlayImage UploadedImage(std::uint64_t texture) const;

  [[nodiscard]] int ScreenWidth() const noexcept;
  [[nodiscard]] int ScreenHeight() const noexcept;
  [[nodiscard]] float Dpi() const noexcept;
  [[nodiscard]] SafeArea SafeAreaRect() const noexcept;  // the whole screen unless the device says less
  [[nodiscard]] ScreenOrientation Orientation() const noexcept;

  // The recorded calls painted over `background`, screen-sized. Labels have no font here: each
  // character but a space is a block of the font's size, left to right from the box's corner,
  // clipped to the box, so a test sees where text lands and in which colour.
  [[nodiscard]] OverlayImage Render(const Color& background = Color::Clear()) const;

 private:
  [[nodiscard]] unsigned Moments() const noexcept override { return kOverlayBegin; }
  void OnOverlayBegin(Engine&) override { draws_.clear(); }
  [[nodiscard]] const ScreenProfile* Device() const noexcept;
  [[nodiscard]] const ScreenProfile& Screen() const noexcept;

  const ServiceRegistry* services_ = nullptr;
  ScreenLookup lookup_ = nullptr;
  // The device's screen as last found, while the registry's serial holds.
  mutable const ScreenProfile* device_ = nullptr;
  mutable std::uint64_t deviceSerial_ = ~std::uint64_t{0};
  ScreenProfile noDevice_;
  std::shared_ptr<OverlayTexturePool> pool_;
  std::vector<OverlayDraw> draws_;
};

}  // namespace zorv
