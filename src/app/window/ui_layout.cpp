#include "app/window/ui_layout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "app/session_state.h"
#include "gameplay/health_manager.h"
#include "platform/engine/engine.h"
#include "platform/world/rect_transform.h"
#include "platform/world/ui.h"

namespace zorv {

namespace {

constexpr float kMargin = 16;  // canvas units
constexpr float kGap = 12;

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

// A button with no text of its own reads its name as a player would: "WatchVideoForCoinsBtn"
// is "Watch Video For Coins".
std::string Readable(std::string_view name) {
  for (std::string_view suffix : {"Btn", "Button", "btn"})
    if (name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix) {
      name.remove_suffix(suffix.size());
      break;
    }
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool upper = c >= 'A' && c <= 'Z';
    const bool afterLower = i > 0 && name[i - 1] >= 'a' && name[i - 1] <= 'z';
    if (upper && afterLower) out += ' ';
    out += c;
  }
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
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
  Builder(const LayoutSettings& settings, std::vector<WidgetBox>& out)
      : settings_(settings), canvas_(RectTransform::CanvasFor(settings.screenWidth, settings.screenHeight)), out_(out) {}

  // Every root shares the canvas: widgets without a layout flow across all of them, so two
  // canvases never stack their buttons on one spot.
  void Roots(const std::vector<const GameObject*>& roots) {
    const Rect canvas{0, 0, canvas_.width, canvas_.height};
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
        const Rect r = rt->RectIn(canvas);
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
    return o.ActiveSelf() && !o.DestroyRequested() && Holds(o) && !(o.Name() == kDebugPanelName && !settings_.debug);
  }

 private:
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
        const Rect r = rt->RectIn(parent);
        Emit(*c, r, true);
        StartRegion(*c, r);
        Visit(*c, r, HasWidget(*c));
      } else if (HasWidget(*c) && inWidget) {
        // On a button: its text is the button's face, an image a badge in the corner.
        Rect r = parent;
        if (!(c->GetComponent<Text>() && !c->GetComponent<Image>())) {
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
        const Rect card{canvas_.width * 0.5f - 380, canvas_.height * 0.5f - 190, 760, 380};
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
    const float width = std::max(1.0f, parent.width - 2 * kMargin), height = std::max(1.0f, parent.height - 2 * kMargin);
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
      box.label = Readable(o.Name());
      // The button's face reads its own text, else a text child's.
      const Text* face = text;
      if (!face)
        for (const GameObject* child : Kids(o))
          if (child->ActiveSelf() && !child->GetComponent<RectTransform>())
            if (const auto* t = child->GetComponent<Text>(); t && !t->text.empty()) {
              face = t;
              break;
            }
      if (face && !face->text.empty()) box.label = face->text;
      box.fontSize = std::min(box.rect.height * 0.42f, 24 * s);
    } else if (slider) {
      box.kind = WidgetKind::Slider;
      box.pressable = slider->interactable && slider->IsActiveAndEnabled();
      box.fill = palette::kSliderTrack;
      const float span = slider->maxValue - slider->minValue;
      box.fraction = span > 0 ? std::clamp((slider->Value() - slider->minValue) / span, 0.0f, 1.0f) : 0.0f;
      box.label = o.Name();
      box.fontSize = std::min(box.rect.height * 0.5f, 20 * s);
    } else if (text) {
      box.kind = WidgetKind::Text;
      box.label = text->text;
      box.ink = text->color;
      box.fill = Color::Clear();
      box.fontSize = std::min(box.rect.height * 0.7f, 26 * s);
      // A laid-out text leans to the side its pivot names: a right-hung coin count reads from
      // the right edge, a centred caption from the middle.
      if (const auto* rt = o.GetComponent<RectTransform>(); rt && laidOut) box.align = std::clamp(rt->pivot.x, 0.0f, 1.0f);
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
    } else if (image) {
      box.kind = WidgetKind::Image;
      box.fill = image->color;
      if (image->color == Color::White() && !image->sprite.empty()) box.fill = SpriteColor(image->sprite);
      box.fraction = std::clamp(image->fillAmount, 0.0f, 1.0f);
    } else if (laidOut) {
      box.kind = WidgetKind::Panel;  // a laid-out container: the panel's backing
      box.fill = palette::kPanel;
    } else {
      return;  // a grouping without a place of its own draws nothing
    }
    // A text child already shown on its button's face is not drawn twice.
    if (box.kind == WidgetKind::Text && !laidOut && o.Parent() && o.Parent()->GetComponent<Button>()) return;
    out_.push_back(std::move(box));
  }

  const LayoutSettings& settings_;
  CanvasScale canvas_;
  std::vector<WidgetBox>& out_;
  std::unordered_map<const GameObject*, Rect> slot_;
  std::unordered_set<const GameObject*> cards_;
};

}  // namespace

std::vector<WidgetBox> LayOutInterface(const Engine& engine, const LayoutSettings& settings) {
  std::vector<WidgetBox> out;
  Builder builder(settings, out);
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
