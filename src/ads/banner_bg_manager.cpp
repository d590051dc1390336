/*
 * Draws a framed panel with an "AD" label for each of three banner formats and tracks the screen's
 * safe area. A size setter stores a size and drops that format's texture; the next OnOverlay finds
 * the texture gone, enlarges the size, builds and paints a new one and caches its position, and
 * later frames just draw it. A zero size hides the panel. Which position to use, and whether to
 * draw at all, comes from the AdController instance. OnCreate and OnUpdate keep LastSafeArea
 * current through Refresh, while OnOverlay reads the safe area anew for its sideways shift.
 */
#include "ads/banner_bg_manager.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "ad_policy/ad_types.h"
#include "ads/ad_controller.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/process_statics.h"
#include "platform/world/overlay.h"

namespace zorv {

SimDevice BannerBgManager::Sim = SimDevice::None;
bool BannerBgManager::DevelopmentEnvironment = false;

namespace {

// The first function puts both statics back to the values they are defined with above, the second
// prints them. A static added to the class needs a place in both.
const bool kStaticsRegistered = ProcessStatics::Register(
    [] {
      BannerBgManager::Sim = SimDevice::None;
      BannerBgManager::DevelopmentEnvironment = false;
    },
    [] {
      return "BannerBgManager::Sim = " + std::to_string(static_cast<int>(BannerBgManager::Sim)) +
             ", DevelopmentEnvironment = " + (BannerBgManager::DevelopmentEnvironment ? "true" : "false");
    });

// Shortest text that reads back as the same value: "1920", "45.5".
std::string Number(float value) {
  // The shortest form of a float fits well within 32 characters, so the error code is not read.
  // to_chars writes no terminator, hence the string is built up to result.ptr.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Points at a pair of rectangles, portrait then landscape, or is null for None and for a value
// outside the enum; ReadSafeArea then falls through to the real sources.
const Rect* Simulated(SimDevice device) noexcept {
  switch (device) {
    case SimDevice::iPhoneX: return BannerBgManager::NSA_iPhoneX;
    case SimDevice::iPhoneXsMax: return BannerBgManager::NSA_iPhoneXsMax;
    case SimDevice::Pixel3XL_LSL: return BannerBgManager::NSA_Pixel3XL_LSL;
    case SimDevice::Pixel3XL_LSR: return BannerBgManager::NSA_Pixel3XL_LSR;
    case SimDevice::None: break;
  }
  return nullptr;
}

}  // namespace

// ---- sizes -----------------------------------------------------------------
// A default size is a size report too: the panel is rebuilt to it at the next draw, so a
// placeholder set over a built panel never leaves the old image drawn at the new size.

void BannerBgManager::SetDefaultBannerSize() {
  const Overlay& overlay = engine().overlay();
  const float dpi = overlay.Dpi();
  const AdController* ad = AdController::instance.Get();
  // Density scales from 160 dpi: at 320 dpi the default is 580 by 60 pixels, which OnOverlay
  // enlarges to 610 by 80. Without a controller the fixed width applies, as it does without a
  // smart banner.
  defaultBannerWidht = ad && ad->HasSmartbanner ? static_cast<float>(overlay.ScreenWidth()) : dpi * 290 / 160;
  defaultBannerHeight = dpi * 30 / 160;
  bannerWidht = defaultBannerWidht;
  bannerHeight = defaultBannerHeight;
  bannerTexture.Reset();
}

void BannerBgManager::SetBannerSize(const BannerView& view) {
  bannerTexture.Reset();
  bannerWidht = view.GetWidthInPixels();
  bannerHeight = view.GetHeightInPixels();
  // Written as a negated comparison so that a NaN also falls back to the default, not just zero
  // and negative sizes. One bad dimension replaces both.
  if (!(bannerWidht > 0) || !(bannerHeight > 0)) SetDefaultBannerSize();
}

// The zero sizes are what hide the panel: OnOverlay draws it only while both are above 0. Dropping
// the texture alone would have it rebuilt at the next draw.
void BannerBgManager::DestroyBannerBG() {
  bannerTexture.Reset();
  bannerWidht = 0;
  bannerHeight = 0;
}

void BannerBgManager::SetDefaultAdaptiveBannerSize() {
  const Overlay& overlay = engine().overlay();
  defaultAdaptiveWidht = static_cast<float>(overlay.ScreenWidth());
  // At 320 dpi this gives 40 pixels, and 70 once OnOverlay has added its 30. The width is the
  // screen's whether or not the controller has a smart banner.
  defaultAdaptiveHeight = overlay.Dpi() * 20 / 160;
  adaptiveBannerWidht = defaultAdaptiveWidht;
  adaptiveBannerHeight = defaultAdaptiveHeight;
  adaptiveTexture.Reset();
}

void BannerBgManager::SetAdaptivBannerSize(const BannerView& view) {
  adaptiveTexture.Reset();
  adaptiveBannerWidht = view.GetWidthInPixels();
  adaptiveBannerHeight = view.GetHeightInPixels();
  if (!(adaptiveBannerWidht > 0) || !(adaptiveBannerHeight > 0)) SetDefaultAdaptiveBannerSize();
}

void BannerBgManager::DestroyAdaptiveBannerBG() {
  adaptiveTexture.Reset();
  adaptiveBannerWidht = 0;
  adaptiveBannerHeight = 0;
}

void BannerBgManager::SetDefaultNativeSize() {
  const Overlay& overlay = engine().overlay();
  const float dpi = overlay.Dpi();
  const AdController* ad = AdController::instance.Get();
  defaultNativeWidht = ad && ad->HasSmartbanner ? static_cast<float>(overlay.ScreenWidth()) : dpi * 270 / 160;
  // At 320 dpi the default is 540 by 460 pixels, or the screen's width by 460 with a smart banner.
  defaultNativeHeight = dpi * 230 / 160;
  nativeWidht = defaultNativeWidht;
  nativeHeight = defaultNativeHeight;
  nativeTexture.Reset();
}

void BannerBgManager::SetNativeSize(const BannerView& view) {
  nativeTexture.Reset();
  nativeWidht = view.GetWidthInPixels();
  nativeHeight = view.GetHeightInPixels();
  if (!(nativeWidht > 0) || !(nativeHeight > 0)) SetDefaultNativeSize();
}

void BannerBgManager::DestroyNativeG() {
  nativeTexture.Reset();
  nativeWidht = 0;
  nativeHeight = 0;
}

// ---- placement -------------------------------------------------------------

BannerPositionValues BannerBgManager::GetBannerPosition(AdPosition pos, const OverlayTexture& texture,
                                                        bool /*applySafeArea*/, BannerAdTypes type) const {
  // The overlay always asks without the safe area; the shift it needs is applied when drawing.
  const Overlay& overlay = engine().overlay();
  const int w = overlay.ScreenWidth(), h = overlay.ScreenHeight();
  const int tw = texture.Width(), th = texture.Height();
  const float b = static_cast<float>(borderWidth), lw = static_cast<float>(label_Widht),
              lf = static_cast<float>(label_FontSize);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h), ftw = static_cast<float>(tw),
              fth = static_cast<float>(th);
  // Halves are integer halves: centred panels land on whole pixels.
  const int halfGapX = w / 2 - tw / 2, halfGapY = h / 2 - th / 2;
  const float centreX = static_cast<float>(halfGapX), centreY = static_cast<float>(halfGapY);
  const AdController* ad = AdController::instance.Get();
  const bool smart = type == BannerAdTypes::BANNER && ad && ad->HasSmartbanner;

  float posX = 0, posY = 0, labelX = 0, labelY = 0;
  // Top, centre: the label sits at the panel's lower right corner.
  auto labelAtBottomRight = [&] {
    // A smart banner's label sits further in because its default panel is wider than the screen.
    // On 1080 pixels the panel is 1110 wide and starts at -15, so its right end is at 1095; taking
    // off 3 + 20 + 12 puts the label at 1060, and its 20 pixels end exactly at the screen's edge
    // when no safe-area shift is added.
    labelX = smart ? posX + ftw - (b + lw + lf) : posX + ftw - lw;
    labelY = smart ? posY + fth - (b + lf) : posY + fth - b - lf;
  };
  switch (pos) {
    case AdPosition::Top:
      posX = centreX;
      posY = 0;
      labelAtBottomRight();
      break;
    case AdPosition::Bottom:
      posX = centreX;
      posY = fh - fth;
      labelX = smart ? posX + ftw - (b + lw + lf) : posX + ftw - lw;
      labelY = posY + b;
      break;
    case AdPosition::TopLeft:
      posX = 0;
      posY = 0;
      labelX = posX + ftw - lw;
      labelY = posY + fth - b - 12;
      break;
    case AdPosition::TopRight:
      posX = fw - ftw;
      posY = 0;
      labelX = posX + b;
      labelY = posY + fth - b - lf;
      break;
    case AdPosition::BottomLeft:
      posX = 0;
      posY = fh - fth - LastSafeArea.y;
      labelX = posX + ftw - lw;
      labelY = posY + b;
      break;
    case AdPosition::BottomRight:
      posX = fw - ftw;
      posY = fh - fth;
      labelX = posX + b;
      labelY = posY + b;
      break;
    case AdPosition::Center:
      posX = centreX;
      posY = centreY;
      labelAtBottomRight();
      break;
  }
  BannerPositionValues values{posX, posY, labelX, labelY};
  // The adaptive banner spans the screen wherever it sits.
  if (type == BannerAdTypes::ADAPTIVE) values.posX = 0;
  return values;
}

// ---- drawing ---------------------------------------------------------------

void BannerBgManager::PaintPanel(OverlayTexture& texture, const Color& fill, const Color& border, bool thinEnds) const {
  const int tw = texture.Width(), th = texture.Height();
  // The fill, then the border: rows below borderWidth or from th - borderWidth, columns likewise
  // (one pixel at each end for the adaptive panel). Whole runs at a time: a native panel is
  // over 300,000 pixels and is rebuilt on every size report.
  texture.Fill(fill);
  // A negative border width counts as none. With a width of 3, a 610 by 80 panel gets border rows
  // 0 to 2 and 77 to 79, and columns 0 to 2 and 607 to 609.
  const int b = std::max(borderWidth, 0);
  const int columns = thinEnds ? 1 : b;
  texture.FillRect(0, 0, tw, b, border);
  texture.FillRect(0, std::max(th - b, 0), tw, b, border);
  texture.FillRect(0, 0, columns, th, border);
  texture.FillRect(std::max(tw - columns, 0), 0, columns, th, border);
}

// The caller has already added shiftX to the rectangle, whereas pos is the unshifted cached
// position, so only the label is shifted here. The label is drawn after the texture to lie on top
// of it.
void BannerBgManager::DrawPanel(const OverlayTexture& texture, const Rect& rect, const BannerPositionValues& pos,
                                float shiftX) {
  Overlay& overlay = engine().overlay();
  overlay.DrawTexture(rect, texture, false);
  LabelStyle style;
  style.fontSize = label_FontSize;
  style.bold = true;
  style.color = adLabelColor;
  overlay.DrawLabel(
      Rect{pos.labelX + shiftX, pos.labelY, static_cast<float>(label_Widht), static_cast<float>(label_Height)}, "AD",
      style);
}

// OnOverlay calls this twice around a build. The first call notices that a size setter dropped the
// texture, clears the record and returns false; the second, after Upload, records the new id and
// size. Without the second call the banner and native panels would be drawn at zero size in the
// frame that builds them.
bool BannerBgManager::Live(const OverlayTexture& texture, SeenPanel& seen) {
  if (seen.texture == 0 || texture.Id() != seen.texture)
    seen = texture ? SeenPanel{texture.Id(), texture.Width(), texture.Height()} : SeenPanel{};
  return seen.texture != 0;
}

void BannerBgManager::OnOverlay() {
  const AdController* ad = AdController::instance.Get();
  // Sizes set while the background is off are kept, and their panels are built at the first draw
  // after it is turned on.
  if (ad == nullptr || !ad->showBannerBackground) return;
  Overlay& overlay = engine().overlay();
  const int w = overlay.ScreenWidth();
  const float screenWidth = static_cast<float>(w);

  showBannerBg = bannerWidht > 0 && bannerHeight > 0;
  showAdaptiveBg = adaptiveBannerWidht > 0 && adaptiveBannerHeight > 0;
  showNativeBg = nativeWidht > 0 && nativeHeight > 0;
  SafeAreaRect = ReadSafeArea(w, overlay.ScreenHeight());
  // Banner and native panels follow the safe area's width; the adaptive one spans the screen.
  const float shiftX = screenWidth - SafeAreaRect.width;

  if (showBannerBg) {
    if (!Live(bannerTexture, bannerSeen_)) {
      // The enlargement frames the banner; it happens once per size report.
      bannerWidht += 30;
      bannerHeight += 20;
      // The cast drops fractions: a default width of 761.25 at 420 dpi grows to 791.25 and gives a
      // 791 pixel texture. Drawing uses the recorded texture size, so the image is not stretched
      // by the lost fraction.
      bannerTexture = overlay.CreateTexture(static_cast<int>(bannerWidht), static_cast<int>(bannerHeight), false);
      PaintPanel(bannerTexture, BannerColor, bannerBorderColor, false);
      // Must follow CreateTexture, since the placement is computed from the texture's size. The
      // result is kept until the next build, so a new banner_Position takes effect with the next
      // size report.
      bannerPos = GetBannerPosition(ad->banner_Position, bannerTexture, false, BannerAdTypes::BANNER);
      bannerTexture.Upload();
      (void)Live(bannerTexture, bannerSeen_);
    }
    DrawPanel(bannerTexture,
              Rect{bannerPos.posX + shiftX, bannerPos.posY, static_cast<float>(bannerSeen_.width),
                   static_cast<float>(bannerSeen_.height)},
              bannerPos, shiftX);
  }

  if (showAdaptiveBg) {
    if (!Live(adaptiveTexture, adaptiveSeen_)) {
      // Whatever width the SDK reported is replaced by the screen's, so only the height is
      // enlarged. The shift passed when drawing is 0 for the same reason: the panel already covers
      // the full width.
      adaptiveBannerWidht = screenWidth;
      adaptiveBannerHeight += 30;
      adaptiveTexture = overlay.CreateTexture(w, static_cast<int>(adaptiveBannerHeight), false);
      PaintPanel(adaptiveTexture, adaptiveColor, adaptiveBorderColor, true);
      adaptivePos = GetBannerPosition(ad->adaptiveBannerPosition, adaptiveTexture, false, BannerAdTypes::ADAPTIVE);
      adaptiveTexture.Upload();
      (void)Live(adaptiveTexture, adaptiveSeen_);
    }
    DrawPanel(adaptiveTexture, Rect{adaptivePos.posX, adaptivePos.posY, screenWidth, adaptiveBannerHeight}, adaptivePos,
              0);
  }

  if (showNativeBg) {
    if (!Live(nativeTexture, nativeSeen_)) {
      nativeWidht += 30;
      nativeHeight += 20;
      nativeTexture = overlay.CreateTexture(static_cast<int>(nativeWidht), static_cast<int>(nativeHeight), false);
      PaintPanel(nativeTexture, nativeColor, nativeBorderColor, false);
      nativePos = GetBannerPosition(ad->nativebannerPosition, nativeTexture, false, BannerAdTypes::NATIVE);
      nativeTexture.Upload();
      (void)Live(nativeTexture, nativeSeen_);
    }
    DrawPanel(nativeTexture,
              Rect{nativePos.posX + shiftX, nativePos.posY, static_cast<float>(nativeSeen_.width),
                   static_cast<float>(nativeSeen_.height)},
              nativePos, shiftX);
  }
}

// ---- safe area -------------------------------------------------------------

void BannerBgManager::OnCreate() {
  // Both flags start out true in the class; clearing them here overrides values set before
  // creation. The Refresh that follows fills LastSafeArea before the first update.
  ConformX = false;
  ConformY = false;
  Refresh();
}

void BannerBgManager::OnUpdate() { Refresh(); }

Rect BannerBgManager::ReadSafeArea(int screenWidth, int screenHeight) const {
  const Overlay& overlay = engine().overlay();
  const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
  if (DevelopmentEnvironment) {
    if (const Rect* sim = Simulated(Sim)) {
      // A square screen counts as landscape. For iPhoneX at 1125 by 2436 the portrait entry gives
      // y = 102 and height = 2202, the fractions multiplied by the screen's size.
      const Rect& n = w < h ? sim[0] : sim[1];
      return Rect{n.x * w, n.y * h, n.width * w, n.height * h};
    }
  }
  if (const DeviceSafeArea* source = ScreenSafeArea.Get()) return source->GetSafeArea();
  const SafeArea area = overlay.SafeAreaRect();
  return Rect{area.x, area.y, area.width, area.height};
}

void BannerBgManager::Refresh() {
  // Each read of the screen looks the device up among the services: none is read twice here.
  const Overlay& overlay = engine().overlay();
  const int w = overlay.ScreenWidth(), h = overlay.ScreenHeight();
  const Rect safeArea = ReadSafeArea(w, h);
  const ScreenOrientation orientation = overlay.Orientation();
  // Orientation is compared as well, because turning from one landscape to the other can leave the
  // screen's size unchanged. LastSafeArea is stored by ApplySafeArea, the other three below;
  // leaving one out would make an unchanged screen count as new on later updates.
  if (safeArea == LastSafeArea && w == LastScreenWidth && h == LastScreenHeight && orientation == LastOrientation)
    return;
  LastScreenWidth = w;
  LastScreenHeight = h;
  LastOrientation = orientation;
  ApplySafeArea(safeArea);
}

void BannerBgManager::ApplySafeArea(const Rect& r) {
  // The area is kept as read, for Refresh to compare and for the bottom-left placement. The
  // ConformX and ConformY adjustments below reach only the logged copy: with both false, the log
  // shows the full screen.
  LastSafeArea = r;
  const Overlay& overlay = engine().overlay();
  const float w = static_cast<float>(overlay.ScreenWidth()), h = static_cast<float>(overlay.ScreenHeight());
  Rect shown = r;
  if (!ConformX) {
    shown.x = 0;
    shown.width = w;
  }
  if (!ConformY) {
    shown.y = 0;
    shown.height = h;
  }
  if (Logging)
    log().Info("New safe area applied to " + gameObject().Name() + ": x=" + Number(shown.x) + ", y=" + Number(shown.y) +
               ", w=" + Number(shown.width) + ", h=" + Number(shown.height) + " on full extents w=" + Number(w) +
               ", h=" + Number(h));
}

}  // namespace zorv
