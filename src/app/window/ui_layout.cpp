#include "app/window/ui_layout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "app/player_labels.h"
#include "app/session_state.h"
#include "app/window/portrait_layout.h"
#include "gameplay/health_manager.h"
#include "platform/engine/engine.h"
#include "platform/world/animator.h"
#include "platform/world/rect_transform.h"
#include "platform/world/ui.h"

namespace zorv {

namespace {

constexpr float kMargin = 16;  // canvas units
constexpr float kGap = 12;
constexpr float kMinFont = 16;    // canvas units: a label stays readable at arm's length
constexpr float kBannerGap = 22;  // screen pixels kept between a banner and a control: its frame

bool Portrait(const LayoutSettings& s) { return s.screenHeight > s.screenWidth; }

CanvasScale CanvasOf(const LayoutSettings& s) {
  if (!Portrait(s)) return RectTransform::CanvasFor(s.screenWidth, s.screenHeight);
  const float unit = UiUnit(s.screenWidth, s.screenHeight);
  return CanvasScale{unit, static_cast<float>(s.screenWidth) / unit, static_cast<float>(s.screenHeight) / unit};
}

bool Within(const GameObject* o, const GameObject* ancestor) {
  for (; o; o = o->Parent())
    if (o == ancestor) return true;
  return false;
}

// The HUD's own controls and notices, which give way to a panel over the play.
bool OnHud(const GameObject& o) {
  const GameObject* parent = o.Parent();
  if (!parent || (parent->Name() != "HUDCanvas" && parent->Name() != "LevelCanvas") || ModalRank(o) >= 0) return false;
  return o.Name() != "damageImage";  // the hit's flash stays, at the screen's edges
}

// A star of the rate dialog, by the sprite the dialog gives it: 2 chosen, 1 not.
int StarOf(const GameObject& o) {
  const auto* image = o.GetComponent<Image>();
  if (!image) return 0;
  if (image->sprite == "star_active") return 2;
  if (image->sprite == "star_passive") return 1;
  return 0;
}

// A close button's own picture (an image without a sprite on it): drawn as a cross over the
// button's face instead of a blank badge.
bool CloseMark(const GameObject& o) {
  const auto* image = o.GetComponent<Image>();
  const GameObject* parent = o.Parent();
  return image && image->sprite.empty() && parent && parent->GetComponent<Button>() &&
         (o.Name().find("cross") != std::string::npos || o.Name().find("close") != std::string::npos);
}

// A text on a picture (a hero's name on the garage's card): a caption across its foot, under
// what the picture draws.
bool CaptionOfPicture(const GameObject& o) {
  const GameObject* parent = o.Parent();
  return o.GetComponent<Text>() && !o.GetComponent<Image>() && !o.GetComponent<RectTransform>() && parent &&
         parent->GetComponent<Image>() && !parent->GetComponent<Button>();
}

struct Flow {
  float x = 0, y = 0, rowHeight = 0;
};

std::vector<GameObject*> Kids(const GameObject& o) {
  std::vector<GameObject*> out;
  out.reserve(o.ChildCount());
  for (std::size_t i = 0; i < o.ChildCount(); ++i) out.push_back(o.Child(i));
  return out;
}

bool HasWidget(const GameObject& o) {
  return o.GetComponent<Button>() || o.GetComponent<Slider>() || o.GetComponent<Text>() || o.GetComponent<Image>();
}

// A colour that tells images apart when the content left them white: from the sprite's name.
Color SpriteColor(std::string_view name) {
  const std::uint32_t h = static_cast<std::uint32_t>(std::hash<std::string_view>{}(name));
  auto channel = [](std::uint32_t bits) { return 0.35f + 0.5f * static_cast<float>(bits & 0xFF) / 255.0f; };
  return Color{channel(h), channel(h >> 8), channel(h >> 16), 1};
}

// The size a widget without a layout gets, in canvas units.
Vec2 FlowSize(const GameObject& o) {
  if (o.GetComponent<Button>()) return {220, 56};
  if (o.GetComponent<Slider>()) return {300, 36};
  if (const auto* t = o.GetComponent<Text>())
    return {std::clamp(static_cast<float>(t->text.size()) * 13.0f + 16, 60.0f, 600.0f), 36};
  return {96, 96};
}

class Builder {
 public:
  Builder(const LayoutSettings& settings, const GameObject* topModal, const GameObject* strip,
          std::vector<WidgetBox>& out)
      : settings_(settings), canvas_(CanvasOf(settings)), topModal_(topModal), strip_(strip), out_(out) {
    const Rect clear = ClearOfBanners(settings);
    const float s = canvas_.scale;
    area_ = Rect{clear.x / s, clear.y / s, clear.width / s, clear.height / s};
  }

  // Every root shares the canvas: widgets without a layout flow across all of them, so two
  // canvases never stack their buttons on one spot.
  void Roots(const std::vector<const GameObject*>& roots) {
    const Rect canvas = area_;
    std::vector<const GameObject*> flowing;
    for (const GameObject* root : roots) {
      if (root->GetComponent<RectTransform>()) continue;
      if (HasWidget(*root)) {
        flowing.push_back(root);
      } else {
        Collect(*root, flowing, true);
      }
    }
    Assign(canvas, flowing);
    for (const GameObject* root : roots) {
      if (const auto* rt = root->GetComponent<RectTransform>()) {
        const Rect r = Place(*root, *rt, canvas);
        Emit(*root, r, true);
        StartRegion(*root, r);
        Visit(*root, r, false);
      } else if (HasWidget(*root)) {
        const Rect r = slot_[root];
        Emit(*root, r, false);
        Visit(*root, r, true);
      } else {
        Visit(*root, canvas, false);
      }
    }
  }

  [[nodiscard]] bool Shown(const GameObject& o) const {
    if (!o.ActiveSelf() || o.DestroyRequested() || !Holds(o) || (o.Name() == kDebugPanelName && !settings_.debug))
      return false;
    // One panel at a time over the play: the topmost, and no HUD control drawn over it.
    if (topModal_ && &o != topModal_ && !Within(topModal_, &o) &&
        ((ModalRank(o) >= 0 && !CountdownStrip(o)) || OnHud(o)))
      return false;
    if (strip_ && &o != strip_ && !Within(strip_, &o) && OnHud(o)) return false;
    return true;
  }

 private:
  Rect Place(const GameObject& o, const RectTransform& rt, const Rect& parent) const {
    if (const auto p = PlacementFor(o, Portrait(settings_))) return PlaceIn(*p, parent);
    return rt.RectIn(parent);
  }

  // Whether anything under it draws: world objects are left to the 3D view.
  bool Holds(const GameObject& o) const {
    if (o.GetComponent<RectTransform>() || HasWidget(o)) return true;
    for (const GameObject* child : Kids(o))
      if (Holds(*child)) return true;
    return false;
  }

  // The widgets without a layout that flow in the region `o` starts: down through groupings,
  // not into laid-out objects (their own region) nor into widgets (their children sit on them).
  // On the canvas itself, a panel nobody laid out (an ad layer's question, say) becomes a card
  // in the middle of the screen with its widgets flowing inside, over whatever is laid out.
  void Collect(const GameObject& o, std::vector<const GameObject*>& out, bool canvasLevel = false) {
    for (const GameObject* child : Kids(o)) {
      if (!Shown(*child) || child->GetComponent<RectTransform>()) continue;
      if (HasWidget(*child)) {
        out.push_back(child);
      } else if (canvasLevel && NamedLikePanel(*child)) {
        cards_.insert(child);
      } else {
        Collect(*child, out, canvasLevel);
      }
    }
  }

  static bool NamedLikePanel(const GameObject& o) {
    for (const char* word : {"Pnl", "Panel", "panel", "Dialog", "Popup"})
      if (o.Name().find(word) != std::string::npos) return true;
    return false;
  }

  void StartRegion(const GameObject& o, const Rect& r) {
    std::vector<const GameObject*> flowing;
    Collect(o, flowing);
    Assign(r, flowing);
  }

  void Assign(const Rect& region, const std::vector<const GameObject*>& items) {
    const std::vector<Rect> slots = FlowSlots(region, items);
    for (std::size_t i = 0; i < items.size(); ++i) slot_[items[i]] = slots[i];
  }

  // `inWidget`: `o` is a widget or a grouping inside one, whose widgets sit on it.
  void Visit(const GameObject& o, const Rect& parent, bool inWidget) {
    int badge = 0;
    for (const GameObject* c : Kids(o)) {
      if (!Shown(*c)) continue;
      if (const auto* rt = c->GetComponent<RectTransform>()) {
        const Rect r = Place(*c, *rt, parent);
        Emit(*c, r, true);
        StartRegion(*c, r);
        Visit(*c, r, HasWidget(*c));
      } else if (HasWidget(*c) && inWidget) {
        // On a button: its text is the button's face, an image a badge in the corner.
        Rect r = parent;
        if (CaptionOfPicture(*c)) {
          r = Rect{parent.x, parent.y + parent.height * 0.8f, parent.width, parent.height * 0.2f};
        } else if (CloseMark(*c)) {
          const float side = std::min(parent.width, parent.height) * 0.7f;
          r = Rect{parent.x + (parent.width - side) * 0.5f, parent.y + (parent.height - side) * 0.5f, side, side};
        } else if (!(c->GetComponent<Text>() && !c->GetComponent<Image>())) {
          const float side = std::min(parent.height * 0.45f, 28.0f);
          r = Rect{parent.x + parent.width - side * static_cast<float>(badge + 1) - 4, parent.y + 4, side, side};
          ++badge;
        }
        Emit(*c, r, false);
        Visit(*c, r, true);
      } else if (HasWidget(*c)) {
        const auto it = slot_.find(c);
        const Rect r = it != slot_.end() ? it->second : parent;
        Emit(*c, r, false);
        Visit(*c, r, true);
      } else if (cards_.count(c) != 0) {
        const float cardWidth = std::min(760.0f, area_.width - 2 * kMargin);
        const Rect card{area_.x + (area_.width - cardWidth) * 0.5f, area_.y + area_.height * 0.5f - 190, cardWidth,
                        380};
        Emit(*c, card, true);
        StartRegion(*c, card);
        Visit(*c, card, false);
      } else {
        Visit(*c, parent, inWidget);
      }
    }
  }

  std::vector<Rect> FlowSlots(const Rect& parent, const std::vector<const GameObject*>& items) const {
    std::vector<Rect> slots;
    if (items.empty()) return slots;
    const float left = parent.x + kMargin, top = parent.y + kMargin;
    const float width = std::max(1.0f, parent.width - 2 * kMargin),
                height = std::max(1.0f, parent.height - 2 * kMargin);
    for (float shrink = 1.0f;; shrink *= 0.85f) {
      slots.clear();
      Flow f{left, top, 0};
      for (const GameObject* o : items) {
        Vec2 size = FlowSize(*o);
        size = {std::min(size.x * shrink, width), size.y * shrink};
        if (f.x > left && f.x + size.x > left + width) {
          f.x = left;
          f.y += f.rowHeight + kGap * shrink;
          f.rowHeight = 0;
        }
        slots.push_back(Rect{f.x, f.y, size.x, size.y});
        f.x += size.x + kGap * shrink;
        f.rowHeight = std::max(f.rowHeight, size.y);
      }
      if (f.y + f.rowHeight <= top + height || shrink < 0.2f) break;
    }
    return slots;
  }

  void Emit(const GameObject& o, const Rect& canvasRect, bool laidOut) {
    const float s = canvas_.scale;
    WidgetBox box;
    box.object = o.GetHandle();
    box.rect = Rect{canvasRect.x * s, canvasRect.y * s, canvasRect.width * s, canvasRect.height * s};
    box.laidOut = laidOut;
    box.ink = palette::kLabel;
    const auto* button = o.GetComponent<Button>();
    const auto* slider = o.GetComponent<Slider>();
    const auto* text = o.GetComponent<Text>();
    const auto* image = o.GetComponent<Image>();
    if (button) {
      box.kind = WidgetKind::Button;
      box.pressable = button->Pressable();
      box.fill = box.pressable ? palette::kButton : palette::kButtonOff;
      box.star = StarOf(o);
      if (box.star == 0) box.label = ButtonLabel(o);
      box.fontSize = Readable(std::min(box.rect.height * 0.42f, 24 * s), box.rect);
    } else if (slider) {
      box.kind = WidgetKind::Slider;
      box.pressable = slider->interactable && slider->IsActiveAndEnabled();
      box.fill = palette::kSliderTrack;
      const float span = slider->maxValue - slider->minValue;
      box.fraction = span > 0 ? std::clamp((slider->Value() - slider->minValue) / span, 0.0f, 1.0f) : 0.0f;
      const std::string_view label = PlayerLabel(o.Name());
      box.label = label.empty() ? NameInWords(o.Name()) : std::string(label);
      box.fontSize = Readable(20 * s, box.rect);
      // Its name above the track, where a thumb on the handle does not hide it.
      WidgetBox caption;
      caption.object = box.object;
      caption.kind = WidgetKind::Text;
      caption.label = box.label;
      caption.ink = palette::kLabel;
      caption.fontSize = 22 * s;
      caption.rect = Rect{box.rect.x, box.rect.y - 34 * s, box.rect.width, 32 * s};
      caption.laidOut = laidOut;
      out_.push_back(std::move(box));
      out_.push_back(std::move(caption));
      return;
    } else if (text) {
      box.kind = WidgetKind::Text;
      box.label = ShownText(o.Name(), text->text);
      box.ink = text->color;
      box.fill = Color::Clear();
      box.fontSize = Readable(std::min(box.rect.height * 0.7f, 26 * s), box.rect);
      // A laid-out text leans to the side its pivot names: a right-hung coin count reads from
      // the right edge, a centred caption from the middle.
      if (const auto* rt = o.GetComponent<RectTransform>(); rt && laidOut)
        box.align = std::clamp(rt->pivot.x, 0.0f, 1.0f);
      // Straight on the canvas (a notice), it gets a plate to read over whatever is behind.
      if (laidOut && !o.Parent()) {
        WidgetBox plate;
        plate.object = box.object;
        plate.rect = box.rect;
        plate.fill = palette::kPanel;
        plate.laidOut = true;
        out_.push_back(std::move(plate));
        box.align = 0.5f;
      }
      if (CaptionOfPicture(o)) box.align = 0.5f;
    } else if (image) {
      // A tutorial's hint shows while its tutorial runs (its pulse on), with what it means.
      if (image->sprite.starts_with("hint_")) {
        const auto* pulse = o.GetComponent<Animator>();
        if (pulse && !pulse->Enabled()) return;
        box.label = std::string(PlayerLabel(o.Name()));
        box.fontSize = Readable(std::min(box.rect.height * 0.2f, 20 * s), box.rect);
      }
      box.kind = WidgetKind::Image;
      box.sprite = CloseMark(o) ? std::string(kCloseMarkSprite) : image->sprite;
      box.fill = image->color;
      if (image->color == Color::White() && !image->sprite.empty()) box.fill = SpriteColor(image->sprite);
      box.fraction = std::clamp(image->fillAmount, 0.0f, 1.0f);
    } else if (laidOut) {
      box.kind = WidgetKind::Panel;  // a laid-out container: the panel's backing
      box.fill = palette::kPanel;
      // A dialog's card hides what it stands over: no label under it reads through.
      if (topModal_ && Within(&o, topModal_)) box.fill.a = palette::kCardAlpha;
      if (const std::string_view title = PanelTitle(o.Name()); !title.empty()) {
        out_.push_back(std::move(box));
        WidgetBox heading;
        heading.object = o.GetHandle();
        heading.kind = WidgetKind::Text;
        heading.label = std::string(title);
        heading.ink = palette::kTitle;
        heading.fill = Color::Clear();
        heading.align = 0.5f;
        heading.laidOut = true;
        // A screen-wide panel names itself high in the middle, under a portrait screen's top row.
        const bool screenWide = canvasRect.width >= area_.width - 1;
        const float top = screenWide && Portrait(settings_) ? 86.0f : screenWide ? 18.0f : 10.0f;
        const float width = std::min(canvasRect.width - 24, 520.0f);
        heading.rect =
            Rect{(canvasRect.x + (canvasRect.width - width) * 0.5f) * s, (canvasRect.y + top) * s, width * s, 44 * s};
        heading.fontSize = 32 * s;
        out_.push_back(std::move(heading));
        return;
      }
    } else {
      return;  // a grouping without a place of its own draws nothing
    }
    // A text child already shown on its button's face is not drawn twice.
    if (box.kind == WidgetKind::Text && !laidOut && o.Parent() && o.Parent()->GetComponent<Button>()) return;
    out_.push_back(std::move(box));
  }

  // At least the readable size, as far as the box holds it.
  [[nodiscard]] float Readable(float size, const Rect& box) const {
    return std::max(size, std::min(kMinFont * canvas_.scale, box.height * 0.9f));
  }

  const LayoutSettings& settings_;
  CanvasScale canvas_;
  const GameObject* topModal_;  // the panel drawn, of the ones up
  const GameObject* strip_;     // a countdown over it
  Rect area_;                   // canvas units: the screen less the banners' bands
  std::vector<WidgetBox>& out_;
  std::unordered_map<const GameObject*, Rect> slot_;
  std::unordered_set<const GameObject*> cards_;
};

}  // namespace

bool Overlaps(const Rect& a, const Rect& b) noexcept {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

float UiUnit(int screenWidth, int screenHeight) noexcept {
  const float w = static_cast<float>(std::max(1, screenWidth)), h = static_cast<float>(std::max(1, screenHeight));
  if (h > w) return std::min(w / RectTransform::kReferenceHeight, h / RectTransform::kReferenceWidth);
  return std::min(w / RectTransform::kReferenceWidth, h / RectTransform::kReferenceHeight);
}

Rect ClearOfBanners(const LayoutSettings& settings) noexcept {
  const float w = static_cast<float>(settings.screenWidth), h = static_cast<float>(settings.screenHeight);
  float top = 0, bottom = h;
  // A portrait screen gives its banners the bands across its top and bottom; a landscape one
  // is laid out around them, its few controls there moving off.
  if (!Portrait(settings)) return Rect{0, 0, w, h};
  for (const Rect& b : settings.banners) {
    if (b.y + b.height >= h - 1 && b.y > h * 0.5f)
      bottom = std::min(bottom, b.y - kBannerGap);
    else if (b.y <= 1 && b.y + b.height < h * 0.5f)
      top = std::max(top, b.y + b.height + kBannerGap);
  }
  return Rect{0, top, w, std::max(1.0f, bottom - top)};
}

namespace {

// The topmost panel up, countdown strips left out or not.
const GameObject* TopPanel(const Engine& engine, bool strips) {
  const GameObject* top = nullptr;
  int rank = 1 << 30;
  engine.ForEachObject([&](GameObject& o) {
    const int r = ModalRank(o);
    if (r >= 0 && r < rank && CountdownStrip(o) == strips && o.ActiveInHierarchy() && !o.DestroyRequested())
      top = &o, rank = r;
  });
  return top;
}

// A countdown strip and the panel under it: the panel moves down below the strip when they meet.
void BelowTheStrip(std::vector<WidgetBox>& boxes, const GameObject* strip, const GameObject* panel, float bottom) {
  if (!strip || !panel) return;
  const WidgetBox* stripBox = nullptr;
  const WidgetBox* panelBox = nullptr;
  for (const WidgetBox& b : boxes) {
    if (!stripBox && b.object.Get() == strip) stripBox = &b;
    if (!panelBox && b.object.Get() == panel) panelBox = &b;
  }
  if (!stripBox || !panelBox || !Overlaps(stripBox->rect, panelBox->rect)) return;
  const float room = bottom - (panelBox->rect.y + panelBox->rect.height);
  const float dy =
      std::min(stripBox->rect.y + stripBox->rect.height + kBannerGap - panelBox->rect.y, std::max(0.0f, room));
  for (WidgetBox& b : boxes)
    if (Within(b.object.Get(), panel)) b.rect.y += dy;
}

}  // namespace

const GameObject* TopModalPanel(const Engine& engine) {
  if (const GameObject* panel = TopPanel(engine, false)) return panel;
  return TopPanel(engine, true);
}

namespace {

// Whatever still lies under a banner (a corner banner over a control) moves off it, with what
// is drawn on it: up from a banner in the lower half, down from one in the upper.
void KeepClearOfBanners(std::vector<WidgetBox>& boxes, const LayoutSettings& settings) {
  const float h = static_cast<float>(settings.screenHeight);
  for (const Rect& banner : settings.banners)
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const WidgetBox& b = boxes[i];
      if (!b.pressable || !Overlaps(b.rect, banner)) continue;
      const bool below = banner.y + banner.height * 0.5f > h * 0.5f;
      const float dy =
          below ? banner.y - kBannerGap - (b.rect.y + b.rect.height) : banner.y + banner.height + kBannerGap - b.rect.y;
      const GameObject* moved = b.object.Get();
      for (WidgetBox& other : boxes)
        if (&other == &b || (moved && other.object.Get() != nullptr && Within(other.object.Get(), moved) &&
                             other.object.Get() != moved))
          other.rect.y += dy;
      // Its own caption or title boxes share the object: they follow.
      for (std::size_t k = 0; k < boxes.size(); ++k)
        if (k != i && moved && boxes[k].object.Get() == moved && !boxes[k].pressable) boxes[k].rect.y += dy;
    }
}

}  // namespace

std::vector<WidgetBox> LayOutInterface(const Engine& engine, const LayoutSettings& settings) {
  std::vector<WidgetBox> out;
  const GameObject* panel = TopPanel(engine, false);
  const GameObject* strip = TopPanel(engine, true);
  Builder builder(settings, panel, strip, out);
  std::vector<const GameObject*> roots;
  for (const auto& scene : engine.LoadedScenes())
    for (const auto& root : scene->Roots())
      if (builder.Shown(*root)) roots.push_back(root.get());
  for (const auto& root : engine.PersistentScene().Roots())
    if (builder.Shown(*root)) roots.push_back(root.get());
  builder.Roots(roots);
  // The image the player's health flashes on a hit.
  if (const GameObject* player = engine.FindWithTag("Player"))
    if (const auto* health = player->GetComponent<HealthManager>(); health && health->damageImage)
      for (WidgetBox& b : out)
        if (b.kind == WidgetKind::Image && b.object == health->damageImage) b.flash = true;
  // Screen-wide images (backdrops, the damage flash) go under every panel and control, whichever
  // canvas they belong to: a flash must not hide the fail panel.
  const float screen = static_cast<float>(settings.screenWidth) * static_cast<float>(settings.screenHeight);
  (void)std::stable_partition(out.begin(), out.end(), [screen](const WidgetBox& b) {
    return b.kind == WidgetKind::Image && b.rect.width * b.rect.height >= 0.8f * screen;
  });
  // A veil over the screen under the panel up: what it stands over reads as behind it, and no
  // press reaches through to it.
  if (panel) {
    const auto at =
        std::find_if(out.begin(), out.end(), [panel](const WidgetBox& b) { return b.object.Get() == panel; });
    if (at != out.end()) {
      WidgetBox veil;
      veil.kind = WidgetKind::Panel;
      veil.rect = Rect{0, 0, static_cast<float>(settings.screenWidth), static_cast<float>(settings.screenHeight)};
      veil.fill = palette::kVeil;
      veil.laidOut = true;
      out.insert(at, std::move(veil));
    }
  }
  const Rect clear = ClearOfBanners(settings);
  BelowTheStrip(out, strip, panel, clear.y + clear.height);
  KeepClearOfBanners(out, settings);
  return out;
}

const WidgetBox* WidgetAt(const std::vector<WidgetBox>& boxes, float x, float y) {
  for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
    const Rect& r = it->rect;
    if (x < r.x || y < r.y || x >= r.x + r.width || y >= r.y + r.height) continue;
    if (it->pressable && (it->kind == WidgetKind::Button || it->kind == WidgetKind::Slider)) return &*it;
    // A laid-out panel under the pointer takes the press: nothing behind it is reached.
    if (it->kind == WidgetKind::Panel && it->laidOut) return nullptr;
  }
  return nullptr;
}

}  // namespace zorv
