/*
 * Builds the rate dialog for landscape and portrait with one shared routine; the two registered
 * templates differ only in the table of positions they pass to it. The listener component goes on
 * the root first, so that the widgets made after it can be stored in it as handles. Clicks travel
 * the other way, from the buttons and stars through a captured handle back to the listener.
 */
#include "content/review_templates.h"

#include <string>

#include "content/layout.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/world/ui.h"
#include "review/native_android_rate_dialog_listener.h"

namespace zorv {

namespace {

constexpr int kStars = 5;

// The layouts differ in where things sit; the objects and bindings are the same. Points are
// from the dialog's centre, y upwards; sizes in canvas units.
struct RateLayout {
  Vec2 card;
  Vec3 titleAt;
  Vec3 firstStarAt;
  Vec3 starStep;
  float star;
  Vec3 rateAt;
  Vec3 exitAt;
  Vec3 finalPanelAt;
};

constexpr Vec2 kRateButton{260, 72};

// The editor's rect at a y-up point from the dialog's centre.
void Put(GameObject& object, const Vec3& at, Vec2 size) {
  // Positions here grow upwards while the layout rect takes y downwards, hence the changed sign
  // below: a title at y 160 is laid out at -160.
  object.transform().SetLocalPosition(at);
  layout::CentredAt(object, layout::kCentre, {at.x, -at.y}, size);
}

Button& AddButton(GameObject& parent, std::string name, const Vec3& at) {
  GameObject& object = parent.AddChild(std::move(name));
  Put(object, at, kRateButton);
  return object.AddComponent<Button>();
}

void BuildRateDialog(GameObject& root, const RateLayout& layout) {
  auto& dialog = root.AddComponent<NativeAndroidRateDialogListener>();
  dialog.passiveStar = "star_passive";
  dialog.activeStar = "star_active";
  // The click handlers run long after this function has returned, so they hold this handle and
  // test it instead of keeping a reference to the component.
  Handle<NativeAndroidRateDialogListener> d = dialog.HandleAs<NativeAndroidRateDialogListener>();

  layout::CentredAt(root, layout::kCentre, {0, 0}, layout.card);
  GameObject& background = root.AddChild("Background");
  background.AddComponent<Image>().sprite = "rate_dialog_bg";
  layout::Fill(background);
  GameObject& title = root.AddChild("Title");
  // The width follows the card: 760 - 80 = 680 in landscape, 640 - 80 = 560 in portrait.
  Put(title, layout.titleAt, {layout.card.x - 80, 56});
  dialog.title = title.AddComponent<Text>("Enjoying").HandleAs<Text>();

  GameObject& row = root.AddChild("Stars");
  for (int i = 0; i < kStars; ++i) {
    GameObject& star = row.AddChild(std::to_string(i));
    // In landscape the stars start at x -240 and step by 120, giving -240, -120, 0, 120 and 240,
    // so the row is centred. Changing kStars means choosing a new start and step in both layouts.
    Put(star, layout.firstStarAt + layout.starStep * static_cast<float>(i), {layout.star, layout.star});
    auto& image = star.AddComponent<Image>();
    image.sprite = dialog.passiveStar;
    // Pushed in creation order, so the index in the list equals the star's object name, "0" to
    // "4".
    dialog.stars.push_back(image.HandleAs<Image>());
    Handle<GameObject> self = star.GetHandle();
    star.AddComponent<Button>().onClick.Add("starsClicked", std::to_string(i), [d, self] {
      if (d && self) d->starsClicked(*self);
    });
  }

  Button& rate = AddButton(root, "rateButton", layout.rateAt);
  rate.onClick.Add("rateInStoreClicked", [d] {
    if (d) d->rateInStoreClicked();
  });
  rate.gameObject().AddComponent<Text>("RATE");
  dialog.rateButton = rate.HandleAs<Button>();
  Button& later = AddButton(root, "exitButton", layout.exitAt);
  later.onClick.Add("laterBtnClicked", [d] {
    if (d) d->laterBtnClicked();
  });
  later.gameObject().AddComponent<Text>("LATER");
  dialog.exitButton = later.HandleAs<Button>();

  GameObject& panel = root.AddChild("finalPanel");
  Put(panel, layout.finalPanelAt, {layout.card.x - 60, 64});
  GameObject& review = panel.AddChild("ReviewText");
  review.AddComponent<Text>("Thank you! Would you leave us a review?");
  layout::Fill(review);
  // The panel is built in full but switched off, so the dialog opens without it; the listener
  // reaches it through the handle stored next.
  panel.SetActive(false);
  dialog.finalPanel = panel.GetHandle();
}

}  // namespace

void RegisterRateDialogTemplates(Resources& resources) {
  resources.Register("NativeAndroidRateDialogMenu", [](GameObject& root) {
    BuildRateDialog(
        root,
        RateLayout{
            {760, 440}, {0, 160, 0}, {-240, 20, 0}, {120, 0, 0}, 96, {160, -160, 0}, {-160, -160, 0}, {0, -60, 0}});
  });
  resources.Register("PotraitNativeAndroidRateDialogMenu", [](GameObject& root) {
    BuildRateDialog(
        root,
        RateLayout{{640, 800}, {0, 320, 0}, {-200, 80, 0}, {100, 0, 0}, 84, {0, -220, 0}, {0, -340, 0}, {0, -60, 0}});
  });
}

}  // namespace zorv
