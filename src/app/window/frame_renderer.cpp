/*
 * Draws one frame of the game with SDL and Dear ImGui. Draw paints the world's geometry straight
 * to the renderer, then starts an ImGui frame, works out the banners' room, lays out the widgets
 * around it and fills ImGui's background list from the widgets up to the banners; a full-screen ad
 * goes to the foreground list, above them. The order of these steps decides what covers what.
 * Textures are cached between frames, and one that is no longer needed waits in retired_ until the
 * frame that may use it is rendered. The SDL renderer must outlive this object, whose destructor
 * frees those textures.
 */
#include "app/window/frame_renderer.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <system_error>
#include <tuple>

#include "app/session_state.h"
#include "flow/progress_keys.h"
#include "gameplay/health_manager.h"
#include "platform/engine/engine.h"
#include "platform/services/ads_sdk_sandbox.h"
#include "platform/services/device_info.h"
#include "platform/services/progress_store.h"
#include "platform/world/camera.h"
#include "platform/world/effects.h"
#include "platform/world/overlay.h"
#include "platform/world/rect_transform.h"
#include "platform/world/screen.h"
#include "promo/cross_promo_manager.h"

namespace zorv {

namespace {

// The sizes the font is rasterised at; a label takes the nearest one at or above its size
// and is scaled down from it, so text stays sharp.
constexpr float kFontSizes[] = {20, 32, 52};
constexpr float kFallbackFontPixels = 26;  // the built-in bitmap font's, when the file is missing
constexpr float kLeastTextPixels = 16;     // a label shrunk to fit stays readable at arm's length

// Relies on the fonts standing in the atlas from small to large, as LoadFonts adds them. Size 26
// passes over 20 and takes 32; size 60 finds none large enough and ends with the last, 52, scaled
// up. With the fallback there is one font for all sizes.
ImFont* FontFor(float size) {
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  ImFont* best = ImGui::GetFont();
  for (ImFont* font : atlas->Fonts) {
    best = font;
    if (font->FontSize >= size) break;
  }
  return best;
}

ImU32 Col(const Color& c, float alpha = 1) {
  // Clamped before packing, since IM_COL32 shifts the channels side by side and a value above 255
  // would spill into its neighbour. 0.5 gives 128.
  auto channel = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return IM_COL32(channel(c.r), channel(c.g), channel(c.b), channel(c.a * alpha));
}

ImVec2 Min(const Rect& r) { return ImVec2(r.x, r.y); }
ImVec2 Max(const Rect& r) { return ImVec2(r.x + r.width, r.y + r.height); }

// Text in a box, clipped to it and centred across; along, from the left (0), the middle (0.5)
// or the right (1).
// A line too long for its box wraps when the box has room for the lines.
void Label(ImDrawList* draw, const Rect& box, const std::string& text, float size, ImU32 color, float align) {
  if (text.empty() || size < 4 || box.width < 1 || box.height < 1) return;
  ImFont* font = FontFor(size);
  ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, text.c_str());
  float wrap = 0;
  // Too long for one line: wrapped where the box has room for the lines, else a little smaller
  // (never under the readable size) until it fits on one line or wrapped.
  for (const float least = std::min(size, kLeastTextPixels); extent.x > box.width - 8;) {
    // Measured again at every size tried, because smaller text may wrap into fewer lines.
    const ImVec2 wrapped = font->CalcTextSizeA(size, FLT_MAX, box.width - 8, text.c_str());
    if (wrapped.y <= box.height + 2) {
      wrap = box.width - 8, extent = wrapped;
      break;
    }
    // At the smallest size with neither way fitting, the text stays on one line and the clip
    // rectangle cuts it. A label that starts below 16 pixels has its own size as the limit and is
    // not shrunk.
    if (size <= least) break;
    // From 20 the sizes tried are 18.4, about 16.9 and then 16, where the maximum stops the next
    // step of about 15.6.
    size = std::max(least, size * 0.92f);
    // A smaller size may belong to a smaller rasterised font, so the font is chosen anew before
    // measuring.
    font = FontFor(size);
    extent = font->CalcTextSizeA(size, FLT_MAX, 0, text.c_str());
  }
  const float pad = 4 * (1 - 2 * std::fabs(align - 0.5f));  // none when centred
  const float x = box.x + pad * (align < 0.5f ? 1.0f : -1.0f) + (box.width - extent.x) * align;
  const float y = box.y + (box.height - extent.y) * 0.5f;
  draw->PushClipRect(Min(box), Max(box), true);
  if (wrap > 0) {
    // Line by line, each centred as the box's one line would be.
    const char* start = text.c_str();
    const char* end = start + text.size();
    float lineY = y;
    while (start < end) {
      // The wrap position is worked out at the scale the text is drawn at, the wanted size over
      // the font's own, so the lines break as they were measured.
      const char* stop = font->CalcWordWrapPositionA(size / font->FontSize, start, end, wrap);
      // When not even the first character fits, the wrap position is the start itself; moving on
      // by one keeps the loop from running forever.
      if (stop == start) ++stop;
      const float lineWidth = font->CalcTextSizeA(size, FLT_MAX, 0, start, stop).x;
      const float lineX = box.x + pad * (align < 0.5f ? 1.0f : -1.0f) + (box.width - lineWidth) * align;
      // A line wider than its box starts at the box's left edge, so its beginning stays readable.
      draw->AddText(font, size, ImVec2(std::max(lineX, box.x), lineY), color, start, stop);
      // ImGui counts one font size per line when it measures, so this step matches the height
      // checked against the box.
      lineY += size;
      start = stop;
      while (start < end && (*start == ' ' || *start == '\n')) ++start;
    }
  } else {
    draw->AddText(font, size, ImVec2(std::max(x, box.x), y), color, text.c_str());
  }
  draw->PopClipRect();
}

// A five-pointed star in a box: filled when chosen, an outline when not.
void Star(ImDrawList* draw, const Rect& box, bool chosen) {
  const float cx = box.x + box.width * 0.5f, cy = box.y + box.height * 0.52f;
  const float outer = std::min(box.width, box.height) * 0.4f, inner = outer * 0.42f;
  ImVec2 points[10];
  for (int i = 0; i < 10; ++i) {
    // Starts straight up, as y grows downwards, and turns 36 degrees per point; even points are
    // tips, odd ones the notches between them.
    const float angle = -1.5707964f + static_cast<float>(i) * 0.62831855f;
    const float r = i % 2 == 0 ? outer : inner;
    points[i] = ImVec2(cx + r * std::cos(angle), cy + r * std::sin(angle));
  }
  const ImU32 gold = Col(palette::kStar);
  if (chosen) {
    // Convex pieces: the middle pentagon and the five points.
    ImVec2 middle[5];
    // The notches are points 1, 3, 5, 7 and 9. The tip at 0 then gets the triangle 9, 0, 1: the
    // modulo closes the ring for the first one.
    for (std::size_t i = 0; i < 5; ++i) middle[i] = points[i * 2 + 1];
    draw->AddConvexPolyFilled(middle, 5, gold);
    for (std::size_t i = 0; i < 5; ++i)
      draw->AddTriangleFilled(points[(i * 2 + 9) % 10], points[i * 2], points[i * 2 + 1], gold);
  }
  draw->AddPolyline(points, 10, chosen ? gold : IM_COL32(220, 225, 235, 255), ImDrawFlags_Closed,
                    std::max(2.0f, outer * 0.08f));
}

const char* FormatName(AdsSdkFormat format) {
  switch (format) {
    case AdsSdkFormat::Interstitial: return "Interstitial";
    case AdsSdkFormat::Rewarded: return "Rewarded";
    case AdsSdkFormat::RewardedInterstitial: return "Rewarded interstitial";
    case AdsSdkFormat::AppOpen: return "App open";
    case AdsSdkFormat::Banner: return "Banner";
  }
  // Reached for a value outside the listed formats.
  return "Ad";
}

bool Earns(AdsSdkFormat format) {
  return format == AdsSdkFormat::Rewarded || format == AdsSdkFormat::RewardedInterstitial;
}

// A hit's flash as players know it: red creeping in from the screen's edges, stronger as the
// overlay's alpha builds up, but never over the middle of the picture, where the fight is.
void Vignette(ImDrawList* draw, const Rect& screen, const Color& color) {
  const float strength = std::clamp(color.a, 0.0f, 1.0f);
  if (strength <= 0) return;
  // A faint flash still shows: strength 0.1 gives 0.37. The cap of 0.85 is reached at a strength
  // of about 0.79.
  const float edge = std::min(0.85f, 0.3f + strength * 0.7f);
  const ImU32 outer = Col(Color{color.r, color.g, color.b, 1}, edge);
  // The same red, green and blue with no alpha, so the gradient fades out without passing through
  // another colour.
  const ImU32 inner = Col(Color{color.r, color.g, color.b, 1}, 0);
  const float bandX = screen.width * 0.2f, bandY = screen.height * 0.22f;
  const float x0 = screen.x, y0 = screen.y, x1 = screen.x + screen.width, y1 = screen.y + screen.height;
  // The four colours go clockwise from the top left corner. The bands overlap in the screen's
  // corners, which makes the flash strongest there.
  draw->AddRectFilledMultiColor(ImVec2(x0, y0), ImVec2(x1, y0 + bandY), outer, outer, inner, inner);
  draw->AddRectFilledMultiColor(ImVec2(x0, y1 - bandY), ImVec2(x1, y1), inner, inner, outer, outer);
  draw->AddRectFilledMultiColor(ImVec2(x0, y0), ImVec2(x0 + bandX, y1), outer, inner, inner, outer);
  draw->AddRectFilledMultiColor(ImVec2(x1 - bandX, y0), ImVec2(x1, y1), inner, outer, outer, inner);
}

// Counts what is active in the scene; the training dummy carries the enemy tag too but is no
// target to clear.
int EnemiesLeft(const Engine& engine) {
  int left = 0;
  for (const GameObject* enemy : engine.FindAllWithTag("Enemy"))
    if (enemy->ActiveInHierarchy() && enemy->Name() != "TrainingDummy") ++left;
  return left;
}

// A level's own panels and the pause stand over the play: no guide over them.
bool PlayGoesOn(Engine& engine) {
  // A slowed clock counts as a pause once its scale falls below a half.
  if (engine.clock().TimeScale() < 0.5) return false;
  for (const char* panel : {"LevelComplete", "LevelFail"})
    if (const GameObject* o = engine.FindObject(panel, true); o && o->ActiveInHierarchy()) return false;
  return true;
}

}  // namespace

// The card leaves 6% of the screen free on each side, while the controls scale with the interface
// unit. At 1000 by 500 and a unit of 1 the card is 880 by 440 at (60, 30), the close control sits
// at (872, 42) and the finish button at (340, 360).
AdCardLayout AdCardFor(int width, int height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const float unit = UiUnit(width, height);
  AdCardLayout l;
  l.card = Rect{w * 0.06f, h * 0.06f, w * 0.88f, h * 0.88f};
  const float side = 56 * unit;
  l.close = Rect{l.card.x + l.card.width - side - 12 * unit, l.card.y + 12 * unit, side, side};
  l.finished =
      Rect{l.card.x + (l.card.width - 320 * unit) * 0.5f, l.card.y + l.card.height - 110 * unit, 320 * unit, 72 * unit};
  return l;
}

Rect BannerRectFor(const ShownBannerInfo& b, int width, int height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // A banner larger than the screen is cut to it, so the offsets below cannot become negative.
  const float bw = std::min(w, b.width), bh = std::min(h, b.height);
  // Centred across and at the top unless a case says otherwise, so Top changes nothing. A 320 by
  // 50 banner at Bottom on an 800 by 600 screen lands at (240, 550).
  float x = (w - bw) * 0.5f, y = 0;
  switch (b.position) {
    case AdPosition::Top: break;
    case AdPosition::Bottom: y = h - bh; break;
    case AdPosition::TopLeft: x = 0; break;
    case AdPosition::TopRight: x = w - bw; break;
    case AdPosition::BottomLeft: x = 0, y = h - bh; break;
    case AdPosition::BottomRight: x = w - bw, y = h - bh; break;
    case AdPosition::Center: y = (h - bh) * 0.5f; break;
  }
  return Rect{x, y, bw, bh};
}

void FitGameScreen(Engine& engine, int width, int height) {
  // Without a usable size the last good one is kept.
  if (width < 1 || height < 1) return;
  Screen::SetSize(width, height);
  if (auto* device = engine.services().Find<DeviceInfo>()) {
    // Edited as a whole profile, so the fields not set here keep what the device had.
    ScreenProfile screen = device->Screen();
    screen.width = width;
    screen.height = height;
    screen.safeArea = {};
    // A square screen counts as landscape.
    screen.orientation = height > width ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
    device->SetScreen(screen);
  }
}

// All sizes or none: if one fails to load, the ones already added are dropped too, and the
// built-in font serves alone. It has to run before the first ImGui frame, when the backend uploads
// the atlas.
void FrameRenderer::LoadFonts() {
  ImGuiIO& io = ImGui::GetIO();
  std::error_code error;
  // The overload with an error code reports an unreadable path as false instead of throwing.
  if (!fontFile_.empty() && std::filesystem::is_regular_file(fontFile_, error)) {
    ImFontConfig config;
    config.OversampleH = 2;
    // Added in the array's order, from small to large, which FontFor's search needs.
    for (float size : kFontSizes)
      if (!io.Fonts->AddFontFromFileTTF(fontFile_.string().c_str(), size, &config)) break;
  }
  if (io.Fonts->Fonts.Size == static_cast<int>(std::size(kFontSizes))) return;
  io.Fonts->Clear();
  ImFontConfig fallback;
  fallback.SizePixels = kFallbackFontPixels;
  io.Fonts->AddFontDefault(&fallback);
  // Kept as text because no engine is at hand to log it; the first Draw that gets as far as an
  // ImGui frame does so once.
  fontNote_ = "Window: the font " + fontFile_.string() + " cannot be read; the built-in font draws the text";
}

// The window may be null: then the renderer is used alone, and the SDL platform backend is neither
// started, fed with events nor shut down.
FrameRenderer::FrameRenderer(SDL_Renderer* renderer, SDL_Window* window, std::filesystem::path fontFile)
    : renderer_(renderer), window_(window), fontFile_(std::move(fontFile)) {
  IMGUI_CHECKVERSION();
  imgui_ = ImGui::CreateContext();
  // ImGui works on one current context per process, so each entry point selects this renderer's
  // own before it touches ImGui.
  ImGui::SetCurrentContext(imgui_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini next to the player's files
  io.LogFilename = nullptr;
  LoadFonts();
  if (window_) ImGui_ImplSDL2_InitForSDLRenderer(window_);
  ImGui_ImplSDLRenderer_Init(renderer_);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

FrameRenderer::~FrameRenderer() {
  for (auto& [id, t] : textures_) SDL_DestroyTexture(t);
  for (auto& [name, t] : pictures_)
    if (t) SDL_DestroyTexture(t);
  // Still filled if textures were retired but no render followed.
  for (SDL_Texture* t : retired_) SDL_DestroyTexture(t);
  ImGui::SetCurrentContext(imgui_);
  // The backends keep their data in the context, so they are shut down before it is destroyed.
  ImGui_ImplSDLRenderer_Shutdown();
  if (window_) ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(imgui_);
}

void FrameRenderer::ProcessEvent(const SDL_Event& event) {
  if (!window_) return;
  ImGui::SetCurrentContext(imgui_);
  (void)ImGui_ImplSDL2_ProcessEvent(&event);
}

void FrameRenderer::Draw(Engine& engine, const FrameSettings& settings) {
  ImGui::SetCurrentContext(imgui_);
  int width = 0, height = 0;
  // Nothing is drawn when the output has no size, and the state from the last frame stays as it
  // was.
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0 || width < 1 || height < 1) return;

  // The level under everything, else the menus' dark backdrop.
  const bool world = world_.Build(engine, width, height);
  const Color back = world ? world_.Sky() : Color{0.06f, 0.07f, 0.11f, 1};
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(back.r * 255), static_cast<Uint8>(back.g * 255),
                         static_cast<Uint8>(back.b * 255), 255);
  SDL_RenderClear(renderer_);
  // The sky colour has just filled the whole picture; the ground colour now covers it from the
  // horizon down. With the horizon at row 200 of 600 the rectangle is 400 high.
  if (world && world_.Horizon() < static_cast<float>(height)) {
    const Color g = WorldView::Ground();
    const int top = static_cast<int>(world_.Horizon());
    const SDL_Rect below{0, top, width, height - top};
    SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(g.r * 255), static_cast<Uint8>(g.g * 255),
                           static_cast<Uint8>(g.b * 255), 255);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(renderer_, &below);
  }
  if (world && !world_.Vertices().empty()) {
    // The ground is opaque and under everything: drawn without blending, the cheap fill.
    const auto& v = world_.Vertices();
    // The list begins with the ground's vertices and the rest follow, so one count splits it into
    // an opaque call and a blended one. No indices are passed, so every three vertices make a
    // triangle.
    const int ground = static_cast<int>(world_.GroundVertices());
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    if (ground > 0) SDL_RenderGeometry(renderer_, nullptr, v.data(), ground, nullptr, 0);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (static_cast<int>(v.size()) > ground)
      SDL_RenderGeometry(renderer_, nullptr, v.data() + ground, static_cast<int>(v.size()) - ground, nullptr, 0);
  }

  ImGui_ImplSDLRenderer_NewFrame();
  if (window_) ImGui_ImplSDL2_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  // Set after the SDL backend's own new-frame call, which fills the same fields from the window
  // and the real clock, and before ImGui::NewFrame reads them.
  io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  io.DisplayFramebufferScale = ImVec2(1, 1);
  // ImGui requires a time step above zero, so a zero frame step is raised to 0.0001.
  io.DeltaTime = static_cast<float>(std::max(1e-4, engine.settings().frameStep));  // simulated, so pictures repeat
  ImGui::NewFrame();

  if (!fontNote_.empty()) {
    engine.log().Warning(fontNote_);
    fontNote_.clear();
  }
  LayoutSettings layout;
  layout.screenWidth = width;
  layout.screenHeight = height;
  layout.debug = settings.debug;
  // The banners shown and the ones loading: a control does not jump when one arrives. A view
  // that is neither (its load failed, nothing comes until a later request) keeps no room.
  if (const AdsSdkSandbox* sandbox = AdsSdkSandbox::Of(engine))
    for (const BannerViewInfo& v : sandbox->BannerViews()) {
      if (!v.visible || !(v.loaded || v.loading)) continue;
      ShownBannerInfo b{v.unitId, v.size, v.position, v.width, v.height};
      // A view still loading has no final size, so the pixels expected for its kind reserve the
      // room.
      if (!v.loaded) std::tie(b.width, b.height) = sandbox->BannerPixels(v.size);
      layout.banners.push_back(BannerRectFor(b, width, height));
    }
  // And the framed backgrounds the game paints on its overlay where its banners go (opaque
  // panels along the top or bottom edge): a control does not sit half under one that frames a
  // banner. A frame with no banner shown or loading in it (a hidden banner's, a placeholder)
  // keeps no room: it is drawn under the interface instead.
  const std::size_t views = layout.banners.size();
  std::vector<Rect> idleFrames;
  // From the overlay's coordinates to output pixels: an overlay 400 wide on an 800 wide output
  // doubles x. The maximum with 1 avoids a division by zero before the overlay has a size.
  const float sx = static_cast<float>(width) / static_cast<float>(std::max(1, engine.overlay().ScreenWidth()));
  const float sy = static_cast<float>(height) / static_cast<float>(std::max(1, engine.overlay().ScreenHeight()));
  for (const OverlayDraw& d : engine.overlay().Draws()) {
    const Rect r{d.rect.x * sx, d.rect.y * sy, d.rect.width * sx, d.rect.height * sy};
    // Left out are plain rects and labels, blended textures, and textures that come within one
    // pixel of neither the top nor the bottom edge.
    if (d.kind != OverlayDrawKind::Texture || d.alphaBlend ||
        (r.y > 1 && r.y + r.height < static_cast<float>(height) - 1))
      continue;
    // Its banner: one about its size with its middle in the frame (another banner may cross it).
    const bool framesOne = std::any_of(
        layout.banners.begin(), layout.banners.begin() + static_cast<std::ptrdiff_t>(views), [&r](const Rect& b) {
          // A 320 by 50 banner in a 340 by 60 frame gives 20400 / 16000, about 1.3, and matches.
          // In a strip of 1000 by 60 it gives 3.75, so the strip is not taken as its frame.
          const float cx = b.x + b.width * 0.5f, cy = b.y + b.height * 0.5f,
                      ratio = (r.width * r.height) / std::max(1.0f, b.width * b.height);
          return cx >= r.x && cx <= r.x + r.width && cy >= r.y && cy <= r.y + r.height && ratio > 0.4f && ratio < 2.5f;
        });
    if (framesOne) {
      layout.banners.push_back(r);
    } else {
      // Stored in overlay coordinates, unlike the scaled rectangle above, because DrawOverlay
      // compares them with the draws' own rectangles.
      idleFrames.push_back(d.rect);
    }
  }
  // Needs the finished list of banners and frames: the widgets are placed around it.
  widgets_ = LayOutInterface(engine, layout);
  // Gathered again each frame, since the map holds plain pointers into the cards and must not
  // outlive a change to them. When two sprites share a name, the last one found wins.
  promoSprites_.clear();
  if (const auto* promos = engine.FindObjectOfType<CrossPromoManager>())
    for (const CrossPromoCard& card : promos->crossPromos)
      if (card)
        for (const auto* sprite : {&card->sprite_Icon, &card->sprite_BG, &card->sprite_Promo})
          if (*sprite) promoSprites_[(*sprite)->name] = &**sprite;
  // Two layers on the backdrop: idle banner frames under everything the interface draws.
  ImDrawList* backdrop = ImGui::GetBackgroundDrawList();
  backdrop->ChannelsSplit(2);
  // Channel 1 is the normal layer and channel 0 lies under it. DrawOverlay alone switches between
  // them and returns to 1, so the other steps need not care.
  backdrop->ChannelsSetCurrent(1);
  DrawWidgets(settings);
  DrawShowcase(engine, width, height);
  // The game's own, under the ads; a panel over the play hides it with the HUD's controls.
  minimapShown_ = false;
  // Without a built world, or with a modal panel on top, neither the map nor the health bar is
  // drawn, and minimapShown_ stays false.
  if (world && !TopModalPanel(engine)) {
    DrawMinimap(engine, ClearOfBanners(layout), width, height);
    DrawHealth(engine, ClearOfBanners(layout), width, height);
  }
  DrawOverlay(engine, width, height, idleFrames);
  DrawBanners(engine, width, height);
  DrawAd(engine, width, height);
  // The split must be merged before ImGui::Render, which expects a list with a single channel.
  backdrop->ChannelsMerge();

  ImGui::Render();
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  // The draw data refers to textures by pointer, so the retired ones can go once it has been
  // rendered.
  for (SDL_Texture* t : retired_) SDL_DestroyTexture(t);
  retired_.clear();
}

void FrameRenderer::DrawWidgets(const FrameSettings& settings) {
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  // Drawn in layout order, so a later widget covers an earlier one.
  for (const WidgetBox& w : widgets_) {
    const ImVec2 a = Min(w.rect), b = Max(w.rect);
    // Corners of 8 pixels at most: a widget 20 high gets 4, so a low one does not turn into a
    // pill.
    const float rounding = std::min(8.0f, w.rect.height * 0.2f);
    switch (w.kind) {
      case WidgetKind::Panel: draw->AddRectFilled(a, b, Col(w.fill), rounding); break;
      case WidgetKind::Image: {
        // A flash covers the screen in the layout, so it must not fall through to the plain fill
        // below.
        if (w.flash) {
          Vignette(draw, w.rect, w.fill);
          break;
        }
        if (DrawPicture(draw, w)) break;
        // An image without a picture is a bar as long as its fraction: 0.25 of a width of 200
        // fills 50 pixels, and 0 draws nothing.
        const Rect filled{w.rect.x, w.rect.y, w.rect.width * w.fraction, w.rect.height};
        if (filled.width > 0)
          draw->AddRectFilled(Min(filled), Max(filled), Col(w.fill), w.label.empty() ? 0 : rounding);
        if (!w.label.empty()) {
          // A hint card: its words on a dark strip across its foot.
          const Rect strip{w.rect.x, w.rect.y + w.rect.height * 0.62f, w.rect.width, w.rect.height * 0.38f};
          draw->AddRectFilled(Min(strip), Max(strip), Col(palette::kPanel), rounding);
          Label(draw, strip, w.label, w.fontSize, Col(w.ink), 0.5f);
        }
        break;
      }
      case WidgetKind::Text: Label(draw, w.rect, w.label, w.fontSize, Col(w.ink), w.align); break;
      case WidgetKind::Button: {
        // A button that cannot be pressed does not light up under the pointer. The first test
        // keeps a null `hovered` from matching a widget whose object is gone.
        const bool lit = settings.hovered && w.object.Get() == settings.hovered && w.pressable;
        Color fill = w.fill;
        if (lit)
          fill =
              Color{std::min(1.0f, fill.r + 0.12f), std::min(1.0f, fill.g + 0.12f), std::min(1.0f, fill.b + 0.12f), 1};
        draw->AddRectFilled(a, b, Col(fill), rounding);
        // 0 means no star, 2 a chosen one, and other values an outline.
        if (w.star != 0) Star(draw, w.rect, w.star == 2);
        Label(draw, w.rect, w.label, w.fontSize, Col(w.ink), 0.5f);
        break;
      }
      case WidgetKind::Slider: {
        // In a slider 40 high the track is 12 thick and starts 14 down, and the knob has a radius
        // of 16. At fraction 0 the knob's centre is on the track's left end, so half of it stands
        // outside.
        const float bar = w.rect.height * 0.3f;
        const Rect track{w.rect.x, w.rect.y + (w.rect.height - bar) * 0.5f, w.rect.width, bar};
        draw->AddRectFilled(Min(track), Max(track), Col(w.fill), bar * 0.5f);
        const Rect done{track.x, track.y, track.width * w.fraction, track.height};
        if (done.width > 0) draw->AddRectFilled(Min(done), Max(done), Col(palette::kSliderFill), bar * 0.5f);
        draw->AddCircleFilled(ImVec2(track.x + track.width * w.fraction, track.y + bar * 0.5f), w.rect.height * 0.4f,
                              Col(Color::White()));
        break;
      }
    }
  }
}

// A hero of the roster, as a figure standing face on; `turn` (0..1 of a turn) narrows it as
// the turntable spins it.
void Hero(ImDrawList* draw, const Rect& box, int index, float turn) {
  static constexpr Color kCoats[] = {{0.2f, 0.45f, 0.95f, 1}, {0.8f, 0.62f, 0.3f, 1},  {0.25f, 0.22f, 0.4f, 1},
                                     {0.3f, 0.6f, 0.3f, 1},   {0.75f, 0.25f, 0.6f, 1}, {0.6f, 0.62f, 0.66f, 1}};
  // A negative index takes the first coat and a large one wraps round: 7 of six coats gives the
  // second.
  const Color coat = kCoats[static_cast<std::size_t>(std::max(0, index)) % std::size(kCoats)];
  // Face on at 0 and at half a turn. At a quarter the cosine is 0, and the floor of 0.3 keeps the
  // figure from shrinking to a line.
  const float squeeze = std::max(0.3f, std::fabs(std::cos(turn * 6.2831853f)));
  // The height is limited by the box's width too, so the figure keeps its proportions: a box of
  // 200 by 300 gives 270 high and about 113 wide when face on.
  const float h = std::min(box.height * 0.9f, box.width * 1.6f), w = h * 0.42f * squeeze;
  const float cx = box.x + box.width * 0.5f, top = box.y + (box.height - h) * 0.5f;
  // Parts are given across in widths from the middle line and down in heights from the top, so the
  // whole figure scales and narrows together. Later parts cover earlier ones, which puts the gun
  // in front of the body.
  auto part = [&](float x0, float y0, float x1, float y1, ImU32 c) {
    draw->AddRectFilled(ImVec2(cx + x0 * w, top + y0 * h), ImVec2(cx + x1 * w, top + y1 * h), c, 3);
  };
  const ImU32 dark = IM_COL32(40, 42, 50, 255);
  part(-0.36f, 0.58f, -0.04f, 1.0f, dark);  // legs
  part(0.04f, 0.58f, 0.36f, 1.0f, dark);
  part(-0.5f, 0.24f, 0.5f, 0.62f, Col(coat));     // body
  part(-0.72f, 0.26f, -0.52f, 0.56f, Col(coat));  // arms
  part(0.52f, 0.26f, 0.72f, 0.56f, Col(coat));
  part(-0.22f, 0.04f, 0.22f, 0.22f, IM_COL32(237, 189, 148, 255));                               // head
  part(-0.26f, 0.0f, 0.26f, 0.07f, Col(Color{coat.r * 0.6f, coat.g * 0.6f, coat.b * 0.6f, 1}));  // helmet
  part(0.46f, 0.36f, 0.98f, 0.44f, dark);                                                        // the gun across
}

// A padlock: a shackle over a body with a keyhole.
void Padlock(ImDrawList* draw, const Rect& box) {
  const float s = std::min(box.width, box.height);
  const float cx = box.x + box.width * 0.5f, cy = box.y + box.height * 0.5f;
  const ImU32 gold = IM_COL32(250, 200, 60, 255), dark = IM_COL32(60, 45, 10, 255);
  // From pi to two pi is the upper half of the circle, since y grows downwards; the body drawn
  // next covers the shackle's ends.
  draw->PathArcTo(ImVec2(cx, cy - s * 0.08f), s * 0.24f, 3.14159265f, 6.2831853f, 12);
  draw->PathStroke(gold, 0, std::max(2.0f, s * 0.1f));
  draw->AddRectFilled(ImVec2(cx - s * 0.36f, cy - s * 0.08f), ImVec2(cx + s * 0.36f, cy + s * 0.42f), gold, s * 0.08f);
  draw->AddCircleFilled(ImVec2(cx, cy + s * 0.12f), s * 0.07f, dark);
}

// A gift: a box under its lid, a ribbon down the middle and a bow on top.
void Gift(ImDrawList* draw, const Rect& box) {
  const float s = std::min(box.width, box.height);
  const float cx = box.x + box.width * 0.5f, cy = box.y + box.height * 0.5f;
  const ImU32 red = IM_COL32(225, 60, 70, 255), lid = IM_COL32(245, 85, 95, 255), gold = IM_COL32(255, 210, 70, 255);
  draw->AddRectFilled(ImVec2(cx - s * 0.36f, cy - s * 0.08f), ImVec2(cx + s * 0.36f, cy + s * 0.44f), red, s * 0.04f);
  draw->AddRectFilled(ImVec2(cx - s * 0.44f, cy - s * 0.24f), ImVec2(cx + s * 0.44f, cy - s * 0.06f), lid, s * 0.04f);
  // Drawn after the box and the lid, so the ribbon runs over both; the bow's two triangles meet
  // just above the lid.
  draw->AddRectFilled(ImVec2(cx - s * 0.07f, cy - s * 0.24f), ImVec2(cx + s * 0.07f, cy + s * 0.44f), gold);
  draw->AddTriangleFilled(ImVec2(cx, cy - s * 0.26f), ImVec2(cx - s * 0.3f, cy - s * 0.46f),
                          ImVec2(cx - s * 0.26f, cy - s * 0.2f), gold);
  draw->AddTriangleFilled(ImVec2(cx, cy - s * 0.26f), ImVec2(cx + s * 0.3f, cy - s * 0.46f),
                          ImVec2(cx + s * 0.26f, cy - s * 0.2f), gold);
}

// A close mark: a white cross on a dark disc.
void CloseCross(ImDrawList* draw, const Rect& box) {
  const float s = std::min(box.width, box.height);
  // The arms reach 0.22 of the side both ways, about 0.31 along the diagonal, so the cross stays
  // inside the disc of 0.46.
  const float cx = box.x + box.width * 0.5f, cy = box.y + box.height * 0.5f, arm = s * 0.22f;
  draw->AddCircleFilled(ImVec2(cx, cy), s * 0.46f, IM_COL32(45, 48, 60, 255), 20);
  draw->AddCircle(ImVec2(cx, cy), s * 0.46f, IM_COL32(235, 235, 240, 255), 20, std::max(1.5f, s * 0.05f));
  const float thick = std::max(2.0f, s * 0.1f);
  draw->AddLine(ImVec2(cx - arm, cy - arm), ImVec2(cx + arm, cy + arm), IM_COL32(255, 255, 255, 255), thick);
  draw->AddLine(ImVec2(cx + arm, cy - arm), ImVec2(cx - arm, cy + arm), IM_COL32(255, 255, 255, 255), thick);
}

SDL_Texture* FrameRenderer::PictureTexture(const std::string& name, int width, int height,
                                           const std::vector<std::uint8_t>& rgba) {
  // A null entry is a hit too: a picture that could not be made is not tried again each frame.
  if (auto it = pictures_.find(name); it != pictures_.end()) return it->second;
  SDL_Texture* t = nullptr;
  // SDL_UpdateTexture reads four bytes for every pixel of the given size, so a buffer of another
  // length must not reach it.
  if (width > 0 && height > 0 &&
      rgba.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    if (t) {
      SDL_UpdateTexture(t, nullptr, rgba.data(), width * 4);
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    }
  }
  pictures_[name] = t;  // a card's pixels do not change: uploaded once
  return t;
}

// Pictures the game names, drawn in code or from a promotion card's pixels; false leaves the
// image to its plain colour.
bool FrameRenderer::DrawPicture(ImDrawList* draw, const WidgetBox& w) {
  const std::string& sprite = w.sprite;
  if (sprite.empty()) return false;
  // Looked up before the names drawn in code, so a promotion sprite wins over one of those with
  // the same name. If its texture could not be made, the names below are still tried.
  if (const auto it = promoSprites_.find(sprite); it != promoSprites_.end()) {
    if (SDL_Texture* t = PictureTexture(sprite, it->second->width, it->second->height, it->second->rgba)) {
      draw->AddImage(static_cast<ImTextureID>(t), Min(w.rect), Max(w.rect));
      return true;
    }
  }
  if (sprite == "lock" || sprite == "level_lock") {
    Padlock(draw, w.rect);
    return true;
  }
  if (sprite == "gift_icon") {
    Gift(draw, w.rect);
    return true;
  }
  if (sprite == kCloseMarkSprite) {
    CloseCross(draw, w.rect);
    return true;
  }
  if (sprite.starts_with("character_")) {
    draw->AddRectFilled(Min(w.rect), Max(w.rect), IM_COL32(30, 36, 56, 255), 12);
    // The number follows the ten characters of "character_": "character_3" gives 3, and a text
    // without digits gives 0. Turn 0 shows the hero face on, in the upper four fifths of the card.
    Hero(draw, Rect{w.rect.x, w.rect.y, w.rect.width, w.rect.height * 0.8f}, std::atoi(sprite.c_str() + 10), 0);
    return true;
  }
  if (sprite == "zorv_logo") {
    draw->AddRectFilled(Min(w.rect), Max(w.rect), IM_COL32(200, 60, 40, 255), w.rect.height * 0.2f);
    draw->AddRect(Min(w.rect), Max(w.rect), IM_COL32(255, 210, 80, 255), w.rect.height * 0.2f, 0,
                  std::max(2.0f, w.rect.height * 0.04f));
    Label(draw, w.rect, "ZORV", w.rect.height * 0.55f, IM_COL32(255, 240, 210, 255), 0.5f);
    return true;
  }
  if (sprite == "rate_dialog_bg") {
    draw->AddRectFilled(Min(w.rect), Max(w.rect), IM_COL32(28, 34, 54, 245), 16);
    return true;
  }
  return false;
}

// The menu's turntable shows the selected hero beside the main panel's buttons.
void FrameRenderer::DrawShowcase(Engine& engine, int width, int height) {
  const GameObject* main = engine.FindObject("mainPnl", true);
  const GameObject* turntable = engine.FindObject("Turntable", true);
  // The main panel must be active with no modal panel over it. The turntable is needed for its
  // angle.
  if (!main || !main->ActiveInHierarchy() || !turntable || TopModalPanel(engine)) return;
  const float unit = UiUnit(width, height);
  const Rect stage = height > width ? Rect{30 * unit, 110 * unit, 200 * unit, 300 * unit}
                                    : Rect{70 * unit, 120 * unit, 300 * unit, 380 * unit};
  // Degrees to a fraction of a turn: 90 gives 0.25, where Hero draws the figure at its narrowest.
  const float turn = turntable->transform().EulerAngles().y / 360.0f;
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  // The turntable's top under its feet.
  draw->AddRectFilled(ImVec2(stage.x + stage.width * 0.1f, stage.y + stage.height * 0.9f),
                      ImVec2(stage.x + stage.width * 0.9f, stage.y + stage.height * 0.97f), IM_COL32(60, 70, 100, 255),
                      stage.height * 0.035f);
  Hero(draw, stage, engine.store().GetInt(keys::kSelectedPlayer), turn);
}

void FrameRenderer::DrawOverlay(Engine& engine, int width, int height, const std::vector<Rect>& underneath) {
  const Overlay& overlay = engine.overlay();
  // Collects the textures this frame draws. What remains in textures_ afterwards was not used.
  std::map<std::uint64_t, SDL_Texture*> kept;
  const float sx = static_cast<float>(width) / static_cast<float>(std::max(1, overlay.ScreenWidth()));
  const float sy = static_cast<float>(height) / static_cast<float>(std::max(1, overlay.ScreenHeight()));
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  for (const OverlayDraw& d : overlay.Draws()) {
    const Rect r{d.rect.x * sx, d.rect.y * sy, d.rect.width * sx, d.rect.height * sy};
    // A frame in `underneath` and what is drawn on it go to the layer under the interface.
    const bool under = std::any_of(underneath.begin(), underneath.end(), [&d](const Rect& f) {
      // Compared in overlay coordinates, with half a unit of slack for rounding. The frame itself
      // lies inside its own rectangle, so it passes along with its contents.
      return d.rect.x >= f.x - 0.5f && d.rect.y >= f.y - 0.5f && d.rect.x + d.rect.width <= f.x + f.width + 0.5f &&
             d.rect.y + d.rect.height <= f.y + f.height + 0.5f;
    });
    draw->ChannelsSetCurrent(under ? 0 : 1);
    switch (d.kind) {
      case OverlayDrawKind::Rect: draw->AddRectFilled(Min(r), Max(r), Col(d.color)); break;
      case OverlayDrawKind::Texture: {
        if (SDL_Texture* t = OverlayTextureFor(overlay, d.texture, d.alphaBlend, kept))
          draw->AddImage(static_cast<ImTextureID>(t), Min(r), Max(r));
        break;
      }
      // The font size is given in the overlay's coordinates and scales with the height like the
      // rectangle.
      case OverlayDrawKind::Label: Label(draw, r, d.text, static_cast<float>(d.fontSize) * sy, Col(d.color), 0); break;
    }
  }
  draw->ChannelsSetCurrent(1);
  // Textures the overlay no longer draws are let go (after this frame's render used them).
  for (auto& [id, t] : textures_) retired_.push_back(t);
  textures_ = std::move(kept);
}

SDL_Texture* FrameRenderer::OverlayTextureFor(const Overlay& overlay, std::uint64_t id, bool blend,
                                              std::map<std::uint64_t, SDL_Texture*>& kept) {
  // An image drawn several times in one frame is uploaded once.
  if (auto it = kept.find(id); it != kept.end()) return it->second;
  const OverlayImage image = overlay.UploadedImage(id);
  if (image.width < 1 || image.height < 1) return nullptr;
  SDL_Texture* t = nullptr;
  if (auto it = textures_.find(id); it != textures_.end()) {
    int w = 0, h = 0;
    // Reused when the size still matches. Otherwise the old texture stays in textures_, to be
    // retired at the end of DrawOverlay, and a new one is made.
    if (SDL_QueryTexture(it->second, nullptr, nullptr, &w, &h) == 0 && w == image.width && h == image.height) {
      t = it->second;
      textures_.erase(it);
    }
  }
  if (!t) t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
  if (!t) return nullptr;
  // Uploaded again each frame: the overlay may have changed it, and banners are small.
  SDL_UpdateTexture(t, nullptr, image.pixels.data(), image.width * 4);
  // Set each time, because a reused texture still has the mode of its last frame.
  SDL_SetTextureBlendMode(t, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  kept[id] = t;
  return t;
}

void FrameRenderer::DrawBanners(Engine& engine, int width, int height) {
  const AdsSdkSandbox* sandbox = AdsSdkSandbox::Of(engine);
  if (!sandbox) return;
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  for (const ShownBannerInfo& b : sandbox->ShownBanners()) {
    // The same placement Draw used to reserve room, so the banner falls where the widgets made
    // way.
    const Rect r = BannerRectFor(b, width, height);
    const float bh = r.height;
    draw->AddRectFilled(Min(r), Max(r), IM_COL32(245, 245, 240, 255));
    draw->AddRect(Min(r), Max(r), IM_COL32(40, 40, 40, 255));
    // Half the banner's height, 22 at most: a banner 32 high gets 16, one 50 high gets 22.
    Label(draw, r, "Ad  " + b.unitId, std::min(bh * 0.5f, 22.0f), IM_COL32(30, 30, 30, 255), 0.5f);
  }
}

void FrameRenderer::DrawMinimap(Engine& engine, const Rect& clear, int width, int height) {
  const GameObject* player = engine.FindWithTag("Player");
  // Leaves before the flag is set, so minimapShown_ is true just when a map was drawn.
  if (!player || !player->ActiveInHierarchy()) return;
  const float unit = UiUnit(width, height);
  minimapShown_ = true;
  // The map reaches 60 world units from the player to each side.
  const float side = 150 * unit, range = 60;
  const Rect map{clear.x + 12 * unit, clear.y + clear.height - side - 12 * unit, side, side};
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  draw->AddRectFilled(Min(map), Max(map), IM_COL32(10, 20, 10, 170), 6);
  draw->AddRect(Min(map), Max(map), IM_COL32(220, 230, 220, 200), 6);
  const Vec3 centre = player->transform().Position();
  auto dot = [&](const Vec3& at, ImU32 color, float radius) {
    // The player is the centre and the map does not turn: x runs to the right and z upwards, hence
    // the minus for screen y. An enemy 30 units along z has dz 0.5 and sits a quarter of the side
    // below the top edge.
    const float dx = (at.x - centre.x) / range, dz = (at.z - centre.z) / range;
    if (std::fabs(dx) > 1 || std::fabs(dz) > 1) return;
    draw->AddCircleFilled(ImVec2(map.x + side * 0.5f * (1 + dx), map.y + side * 0.5f * (1 - dz)), radius, color);
  };
  for (const GameObject* enemy : engine.FindAllWithTag("Enemy"))
    if (enemy->ActiveInHierarchy()) dot(enemy->transform().Position(), IM_COL32(240, 60, 50, 255), 3 * unit + 1);
  const std::optional<Vec3> goal = NextRouteMarker(engine, centre);
  if (goal) {
    // Out of the map's reach the goal sits on its edge, in its direction.
    float dx = (goal->x - centre.x) / range, dz = (goal->z - centre.z) / range;
    // At least 1, so a goal within reach keeps its place. One at 120 by 30 units gives 2 and 0.5,
    // and dividing both by 2 puts it at 1 and 0.25, on the edge in the same direction. The factor
    // 0.94 then draws it just inside the border.
    const float over = std::max({std::fabs(dx), std::fabs(dz), 1.0f});
    dx /= over, dz /= over;
    draw->AddCircleFilled(ImVec2(map.x + side * 0.5f * (1 + dx * 0.94f), map.y + side * 0.5f * (1 - dz * 0.94f)),
                          4 * unit + 1, IM_COL32(255, 230, 60, 255));
  }
  // After the enemies and the goal, so the player's dot is on top.
  dot(centre, IM_COL32(80, 150, 255, 255), 4 * unit + 1);
  if (PlayGoesOn(engine)) DrawGuide(engine, centre, goal, width, unit);
}

// The player's health at the top left, over the HUD: green, amber below half, red below a fifth.
void FrameRenderer::DrawHealth(const Engine& engine, const Rect& clear, int width, int height) {
  const GameObject* player = engine.FindWithTag("Player");
  const auto* health = player && player->ActiveInHierarchy() ? player->GetComponent<HealthManager>() : nullptr;
  // A maximum of zero or less would make the division below meaningless.
  if (!health || health->MAxHealth <= 0) return;
  const float unit = UiUnit(width, height);
  const float fraction = std::clamp(health->totalHealth / health->MAxHealth, 0.0f, 1.0f);
  const Rect bar{clear.x + 24 * unit, clear.y + 24 * unit, 300 * unit, 34 * unit};
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  draw->AddRectFilled(Min(bar), Max(bar), IM_COL32(20, 25, 40, 190), 8 * unit);
  // The fraction shortens the inner width, not the outer: at half health 294 units become 147, and
  // the 3 unit border stays even.
  const Rect inner{bar.x + 3 * unit, bar.y + 3 * unit, (bar.width - 6 * unit) * fraction, bar.height - 6 * unit};
  // The limits belong to the lower colour: exactly half is amber and exactly a fifth is red.
  const ImU32 colour = fraction > 0.5f   ? IM_COL32(70, 200, 90, 255)
                       : fraction > 0.2f ? IM_COL32(240, 180, 40, 255)
                                         : IM_COL32(230, 60, 50, 255);
  if (inner.width > 0) draw->AddRectFilled(Min(inner), Max(inner), colour, 6 * unit);
  Label(draw, bar, fmt::format("Health {:.0f}", std::max(0.0f, health->totalHealth)), 20 * unit,
        IM_COL32(255, 255, 255, 255), 0.5f);
}

// The cue at the top of the play: an arrow from the camera's heading to the next goal with
// its distance, and the enemies still standing.
void FrameRenderer::DrawGuide(const Engine& engine, const Vec3& player, const std::optional<Vec3>& goal, int width,
                              float unit) {
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  const float cx = static_cast<float>(width) * 0.5f, cy = 52 * unit, radius = 30 * unit;
  const int enemies = EnemiesLeft(engine);
  std::string line = enemies > 0 ? fmt::format("Enemies left {}", enemies) : std::string("Road clear");
  if (goal) {
    // Through the picture's own projection: a step on the ground from the player towards the
    // goal, as it shows on screen, so the arrow agrees with what is drawn.
    const Vec3 foot{player.x, 0, player.z};
    Vec3 toward{goal->x - player.x, 0, goal->z - player.z};
    // On the ground plane, so a marker above or below the player does not seem farther away.
    const float distance = toward.Magnitude();
    float sx = 0, sy = 1;  // behind the camera's view: down
    float fx = 0, fy = 0, gx = 0, gy = 0;
    // The distance test comes first, as the step of two units divides by it: a goal 40 units away
    // is scaled by 0.05. If either point cannot be projected, the direction stays as set above. A
    // short step is used because the goal itself may lie outside the view.
    if (distance > 1e-3f && world_.Project(foot, fx, fy) && world_.Project(foot + toward * (2.0f / distance), gx, gy)) {
      const float length = std::hypot(gx - fx, gy - fy);
      // Scaled to length 1, so the arrow keeps its size whatever the perspective does to the step.
      if (length > 1e-3f) sx = (gx - fx) / length, sy = (gy - fy) / length;
    }
    draw->AddCircleFilled(ImVec2(cx, cy), radius, IM_COL32(20, 25, 40, 170));
    const ImVec2 tip(cx + sx * radius * 0.85f, cy + sy * radius * 0.85f);
    const ImVec2 base(cx - sx * radius * 0.45f, cy - sy * radius * 0.45f);
    // At right angles to the direction, which gives the triangle's base its width.
    const ImVec2 wing(-sy * radius * 0.36f, sx * radius * 0.36f);
    draw->AddTriangleFilled(tip, ImVec2(base.x + wing.x, base.y + wing.y), ImVec2(base.x - wing.x, base.y - wing.y),
                            IM_COL32(255, 230, 60, 255));
    // Put in front of the count: "Next marker 40 m  -  Enemies left 3".
    line = fmt::format("Next marker {:.0f} m  -  ", distance) + line;
  }
  const Rect text{cx - 260 * unit, cy + radius + 4 * unit, 520 * unit, 30 * unit};
  draw->AddRectFilled(Min(text), Max(text), IM_COL32(20, 25, 40, 150), 6 * unit);
  Label(draw, text, line, 22 * unit, IM_COL32(255, 245, 210, 255), 0.5f);
}

void FrameRenderer::DrawAd(Engine& engine, int width, int height) {
  // Cleared first, so each early return below leaves it false.
  adShown_ = false;
  const AdsSdkSandbox* sandbox = AdsSdkSandbox::Of(engine);
  if (!sandbox) return;
  const std::optional<ShownAdInfo> ad = sandbox->OnScreen();
  if (!ad) return;
  adShown_ = true;
  const AdCardLayout l = AdCardFor(width, height);
  const float unit = UiUnit(width, height);
  // The foreground list is rendered after the background one, so the card covers whatever was
  // drawn before, whichever channel it used.
  ImDrawList* draw = ImGui::GetForegroundDrawList();
  draw->AddRectFilled(ImVec2(0, 0), ImVec2(static_cast<float>(width), static_cast<float>(height)),
                      IM_COL32(5, 5, 12, 235));
  draw->AddRectFilled(Min(l.card), Max(l.card), IM_COL32(250, 246, 235, 255), 14 * unit);
  const Rect title{l.card.x, l.card.y + 60 * unit, l.card.width, 60 * unit};
  Label(draw, title, fmt::format("{} ad", FormatName(ad->format)), 48 * unit, IM_COL32(25, 30, 60, 255), 0.5f);
  const Rect unitLine{l.card.x, title.y + 70 * unit, l.card.width, 36 * unit};
  Label(draw, unitLine, ad->unitId, 26 * unit, IM_COL32(80, 80, 90, 255), 0.5f);
  // Measured on the engine's clock, the one `since` is compared with, so the countdown follows the
  // run's own time.
  const double elapsed = engine.clock().RealTime() - ad->since;
  const Rect status{l.card.x, l.card.y + l.card.height * 0.5f, l.card.width, 40 * unit};
  if (elapsed < kAdLength) {
    // Rounded up: 4.2 seconds left reads 5, and the last fraction of a second reads 1, never 0.
    const int left = static_cast<int>(std::ceil(kAdLength - elapsed));
    Label(draw, status, Earns(ad->format) ? fmt::format("Reward in {} s", left) : fmt::format("Ad ends in {} s", left),
          32 * unit, IM_COL32(40, 40, 40, 255), 0.5f);
  } else {
    // The finish button appears once the ad's full length has passed and takes the countdown's
    // place.
    draw->AddRectFilled(Min(l.finished), Max(l.finished), IM_COL32(40, 170, 80, 255), 10 * unit);
    Label(draw, l.finished, Earns(ad->format) ? "Collect reward" : "Continue", 30 * unit, IM_COL32(255, 255, 255, 255),
          0.5f);
  }
  // The close control, always there: closing early earns nothing.
  draw->AddRectFilled(Min(l.close), Max(l.close), IM_COL32(60, 60, 70, 255), l.close.width * 0.5f);
  // Three tenths on each side leave the cross the middle four tenths of the control.
  const float inset = l.close.width * 0.3f;
  draw->AddLine(ImVec2(l.close.x + inset, l.close.y + inset),
                ImVec2(l.close.x + l.close.width - inset, l.close.y + l.close.height - inset),
                IM_COL32(255, 255, 255, 255), 4 * unit);
  draw->AddLine(ImVec2(l.close.x + l.close.width - inset, l.close.y + inset),
                ImVec2(l.close.x + inset, l.close.y + l.close.height - inset), IM_COL32(255, 255, 255, 255), 4 * unit);
}

}  // namespace zorv
