// The cross-promotion dialog as the editor would lay it out, the cards as data assets, and the
// image widget.
#include "content/promo_templates.h"

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "content/layout.h"
#include "platform/engine/engine.h"
#include "platform/world/ui.h"
#include "promo/ad_widget.h"
#include "promo/cross_promo_manager.h"
#include "promo/cross_promotion_dialog.h"
#include "promo/panel_layout.h"

namespace zorv {

// Generated from data/Cross Promotions/Cards: each card file's name and text.
std::span<const std::pair<std::string_view, std::string_view>> CrossPromoCardTexts() noexcept;

namespace {

// Parses the built-in texts afresh on each call and keeps their order. A card that fails to parse
// is logged by name and left out, so the result can be shorter than the source, and a bad card is
// logged again by every caller.
std::vector<std::pair<std::string, CrossPromoCard>> ReadCards(Log& log) {
  std::vector<std::pair<std::string, CrossPromoCard>> cards;
  for (const auto& [name, text] : CrossPromoCardTexts()) {
    std::string error;
    if (auto card = CrossPromoCreater::FromJson(text, error))
      cards.emplace_back(std::string(name), std::move(card));
    else
      log.Error("cross promotion card " + std::string(name) + ": " + error);
  }
  return cards;
}

// Makes a named child and returns its new component rather than the object; callers get back to
// the object through gameObject(). T has to be constructible without arguments.
template <class T>
T& Add(GameObject& parent, const char* name) {
  return parent.AddChild(name).AddComponent<T>();
}

// Fills an object it is given, which is what lets it be registered as a template. The backdrop
// hangs on the root and the card's parts on the panel, so hiding the panel leaves the backdrop
// alone.
void BuildDialog(GameObject& root) {
  auto& dialog = root.AddComponent<CrossPromotionDialog>();
  dialog.crossPromoBG = Add<Image>(root, "crossPromoBG").HandleAs<Image>();
  GameObject& panel = root.AddChild("crossPromoObj");
  dialog.crossPromoObj = panel.AddComponent<PanelLayout>().HandleAs<PanelLayout>();
  dialog.img_BG = Add<Image>(panel, "img_BG").HandleAs<Image>();
  dialog.img_Icon = Add<Image>(panel, "img_Icon").HandleAs<Image>();
  dialog.txt_Title = Add<Text>(panel, "txt_Title").HandleAs<Text>();
  dialog.txt_Discription = Add<Text>(panel, "txt_Discription").HandleAs<Text>();
  auto& get = Add<Button>(panel, "btn_Get");
  get.gameObject().AddComponent<Text>("GET");
  dialog.btn_Get = get.HandleAs<Button>();
  auto& cross = Add<Button>(panel, "btn_Cross");
  cross.gameObject().AddComponent<Text>("X");
  dialog.btn_Cross = cross.HandleAs<Button>();
  dialog.crossImage = Add<Image>(cross.gameObject(), "crossImage").HandleAs<Image>();
  auto& menuClose = Add<Button>(panel, "btn_cross_Menu");
  // The listener outlives this function, so it holds a handle to the dialog and tests it before
  // closing.
  menuClose.onClick.Add("CloseAd", [d = dialog.HandleAs<CrossPromotionDialog>()] {
    if (d) d->CloseAd();
  });
  dialog.btn_cross_Menu = menuClose.HandleAs<Button>();
  // The timer, its gift and the close caption are the menu close button's face: one of them
  // reads on it at a time.
  auto& timer = Add<Text>(menuClose.gameObject(), "rewardedTimer");
  timer.text = "REWARD IN 5s";
  dialog.rewardedTimer = timer.HandleAs<Text>();
  GameObject& gift = menuClose.gameObject().AddChild("giftIcon");
  gift.AddComponent<Image>().sprite = "gift_icon";
  dialog.giftIcon = gift.GetHandle();
  auto& close = Add<Text>(menuClose.gameObject(), "closeText");
  close.text = "CLOSE";
  dialog.closeText = close.HandleAs<Text>();
  {
    // A veil over the screen with the promotion's art behind it, and the card where the
    // dialog anchors it (the middle, or beside the native banner).
    using namespace layout;
    Fill(root);
    Fill(dialog.crossPromoBG->gameObject());
    CentredAt(panel, kCentre, {0, 0}, {900, 500});
    // The art ends at 24 + 480 = 504, and the text column starts 24 further on at 528. That column
    // is 348 wide and ends at 876, which keeps the same margin of 24 inside the 900 wide card.
    At(dialog.img_BG->gameObject(), kTopLeft, {24, 24}, {480, 340});
    At(dialog.img_Icon->gameObject(), kTopLeft, {528, 24}, {110, 110});
    At(dialog.txt_Title->gameObject(), kTopLeft, {528, 150}, {348, 48});
    At(dialog.txt_Discription->gameObject(), kTopLeft, {528, 210}, {348, 44});
    At(cross.gameObject(), kTopRight, {-16, 16}, {64, 64});
    At(get.gameObject(), kBottomRight, {-24, -24}, {360, 84});
    At(menuClose.gameObject(), kBottomLeft, {24, -24}, {360, 84});
  }
  panel.SetActive(false);  // shown once placed
}

}  // namespace

// Drops the file names and moves the cards out of the temporary list, which the range-for keeps
// alive until the loop ends.
std::vector<CrossPromoCard> BuiltInCrossPromoCards(Log& log) {
  std::vector<CrossPromoCard> out;
  for (auto& [name, card] : ReadCards(log)) out.push_back(std::move(card));
  return out;
}

// Each card is registered under the cards folder plus its file name, and the dialog under its own
// path.
void RegisterCrossPromoTemplates(Resources& resources, Log& log) {
  for (auto& [name, card] : ReadCards(log)) {
    // The closure owns the card. Being a non-mutable lambda it can only copy from it, so the
    // template can be built more than once with the full card each time.
    resources.Register(std::string(kCrossPromoCardsFolder) + "/" + name, [card = std::move(card)](GameObject& object) {
      object.AddComponent<CrossPromoCardAsset>().card = card;
    });
  }
  resources.Register(kCrossPromoDialogTemplate, BuildDialog);
}

// The manager gets its own parsed set of cards, independent of the registered templates.
void AddCrossPromoManager(GameObject& adControllerObject, Log& log) {
  adControllerObject.AddComponent<CrossPromoManager>().crossPromos = BuiltInCrossPromoCards(log);
}

// Builds the widget under the given parent and returns its root, so that a caller can move or hide
// it as a whole.
GameObject& AddCrossPromoWidget(Engine& e, GameObject* parent) {
  GameObject& root = e.CreateObject("CrossPromoWidget", parent);
  auto& widget = root.AddComponent<AdWidget>();
  auto& click = Add<Button>(root, "clickableButton");
  click.gameObject().SetActive(false);
  widget.clickableButton = click.HandleAs<Button>();
  auto& picture = Add<Image>(root, "renderImage");
  widget.renderImage = picture.HandleAs<Image>();
  GameObject& logo = root.AddChild("adLogo");
  logo.AddComponent<Image>().sprite = "ad_logo";
  widget.adLogo = logo.GetHandle();
  auto& download = Add<Button>(root, "downloadButton");
  download.onClick.Add("DownloadButtonClicked", [w = widget.HandleAs<AdWidget>()] {
    if (w) w->DownloadButtonClicked();
  });
  widget.downloadButton = download.HandleAs<Button>();
  {
    // A card at the right edge, clear of the menu's buttons and the bottom banner.
    using namespace layout;
    // Anchored to the middle of the right edge: with the centre 150 to the left and a width of
    // 240, a margin of 30 remains. In height, 8 + 170 + 8 + 56 + 8 uses up the 250 exactly, so a
    // taller picture would run into the download button.
    CentredAt(root, Vec2{1, 0.5f}, {-150, -60}, {240, 250});
    Fill(click.gameObject());
    At(picture.gameObject(), kTop, {0, 8}, {224, 170});
    At(logo, kTopRight, {-12, 14}, {44, 26});
    At(download.gameObject(), kBottom, {0, -8}, {224, 56});
  }
  // Called last, once the widget's handles are all filled in.
  widget.EnableDisbaleBanner(false);
  return root;
}

}  // namespace zorv
