#pragma once
// Draws one frame of the game into an SDL renderer: the level from its camera (world_view),
// then, with Dear ImGui, the interface's widgets where the layout puts them, the overlay's
// recorded draws, the ad network's banners and full-screen ad, and a minimap in a level.
// The same code draws the window and the offscreen pictures the tests read.
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/window/ui_layout.h"
#include "app/window/world_view.h"

struct ImGuiContext;
struct ImDrawList;

namespace zorv {

class Engine;
class Overlay;
struct PromoSprite;

// Where the full-screen ad card puts its controls.
struct AdCardLayout {
  Rect card;
  Rect close;     // closes the ad early: nothing is earned
  Rect finished;  // once it has run its length: watched to the end
};
[[nodiscard]] AdCardLayout AdCardFor(int width, int height);
struct ShownBannerInfo;
// Where a shown banner is drawn on a screen of that many pixels.
[[nodiscard]] Rect BannerRectFor(const ShownBannerInfo& banner, int width, int height);
// Debian's DejaVu Sans (fonts-dejavu-core).
inline constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Seconds an ad on screen runs before it counts as watched to the end.
inline constexpr double kAdLength = 5.0;

struct FrameSettings {
  bool debug = false;                   // the test panel's buttons are drawn
  const GameObject* hovered = nullptr;  // the widget under the pointer, drawn lit
};

// Makes the game's screen the picture's: the layout, the overlay and the banners read it.
void FitGameScreen(Engine& engine, int width, int height);

class FrameRenderer {
 public:
  // `window` may be null (a renderer on a surface): ImGui then gets no platform backend.
  // Text is drawn in `fontFile`; without it, in ImGui's built-in font, said once in the log.
  FrameRenderer(SDL_Renderer* renderer, SDL_Window* window, std::filesystem::path fontFile = kDefaultFontFile);
  ~FrameRenderer();
  FrameRenderer(const FrameRenderer&) = delete;
  FrameRenderer& operator=(const FrameRenderer&) = delete;

  // Hands an event to ImGui's platform backend (only with a window).
  void ProcessEvent(const SDL_Event& event);
  // Draws the engine's frame as it stands; the caller presents it.
  void Draw(Engine& engine, const FrameSettings& settings);

  [[nodiscard]] const std::vector<WidgetBox>& Widgets() const noexcept { return widgets_; }
  [[nodiscard]] const WorldView& World() const noexcept { return world_; }
  [[nodiscard]] bool AdShown() const noexcept { return adShown_; }
  [[nodiscard]] bool MinimapShown() const noexcept { return minimapShown_; }
  [[nodiscard]] SDL_Renderer* Renderer() const noexcept { return renderer_; }

 private:
  void DrawWidgets(const FrameSettings& settings);
  // The overlay's draws; those inside an `underneath` frame (overlay pixels) under the interface.
  void DrawOverlay(Engine& engine, int width, int height, const std::vector<Rect>& underneath);
  SDL_Texture* OverlayTextureFor(const Overlay& overlay, std::uint64_t id, bool blend,
                                 std::map<std::uint64_t, SDL_Texture*>& kept);
  void DrawBanners(Engine& engine, int width, int height);
  void LoadFonts();
  bool DrawPicture(ImDrawList* draw, const WidgetBox& w);
  SDL_Texture* PictureTexture(const std::string& name, int width, int height, const std::vector<std::uint8_t>& rgba);
  void DrawShowcase(Engine& engine, int width, int height);
  void DrawMinimap(Engine& engine, const Rect& clear, int width, int height);
  void DrawHealth(const Engine& engine, const Rect& clear, int width, int height);
  void DrawGuide(const Engine& engine, const Vec3& player, const std::optional<Vec3>& goal, int width, float unit);
  void DrawAd(Engine& engine, int width, int height);

  SDL_Renderer* renderer_;
  SDL_Window* window_;
  std::filesystem::path fontFile_;
  std::string fontNote_;  // logged at the first frame: the engine is not at hand before
  ImGuiContext* imgui_ = nullptr;
  std::map<std::uint64_t, SDL_Texture*> textures_;          // the overlay's, by its ids: drawn last frame
  std::vector<SDL_Texture*> retired_;                       // freed once this frame has been rendered
  std::map<std::string, SDL_Texture*> pictures_;            // promotion cards' pictures, by name
  std::map<std::string, const PromoSprite*> promoSprites_;  // this frame's cards' pictures
  WorldView world_;
  std::vector<WidgetBox> widgets_;
  bool adShown_ = false;
  bool minimapShown_ = false;
};

}  // namespace zorv
