/*
 * Builds the confirmation and countdown panels from objects and components, and registers the two
 * notices as templates. The controller keeps handles to the panels but knows the notices only by
 * name, so both functions share the same name constants.
 */
#include "ads/rewarded_panels.h"

#include <string>

#include "ads/ad_controller.h"
#include "ads/reward_confirmation_popup.h"
#include "ads/rewarded_ads_counter.h"
#include "platform/engine/engine.h"
#include "platform/world/rect_transform.h"
#include "platform/world/ui.h"

namespace zorv {

namespace {

constexpr const char* kInternetNotice = "internetNotAvailable";
constexpr const char* kNoAdNotice = "rewardedAdNotAvailable";

Text& AddText(Engine& engine, GameObject& parent, std::string name, std::string text = {}) {
  return engine.CreateObject(std::move(name), &parent).AddComponent<Text>(std::move(text));
}

// Anchors are fractions of the parent, with y growing downwards: 0 is the top edge and 1 the
// bottom, so a negative y offset from kBottom moves up.
constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec2 kTop{0.5f, 0};
constexpr Vec2 kBottom{0.5f, 1};

// Laid out for the 1280 x 720 canvas, as the other screens: centred on `position` from `anchor`.
void PlaceAt(GameObject& o, Vec2 anchor, Vec2 position, Vec2 size) {
  o.AddComponent<RectTransform>().Place(anchor, position, size, kCentre);
}

}  // namespace

void BuildRewardedPanels(AdController& ad, GameObject& parent) {
  Engine& engine = ad.engine();

  GameObject& panel = engine.CreateObject("RewardConfirmationPanel", &parent);
  auto& popup = panel.AddComponent<RewardConfirmationPopup>();
  popup.questionText = AddText(engine, panel, "RewardConfirmationText").HandleAs<Text>();
  // The click handlers hold a handle instead of a pointer, so a click after the popup is gone
  // finds null and does nothing.
  const Handle<RewardConfirmationPopup> popupHandle = popup.HandleAs<RewardConfirmationPopup>();
  auto& accept = engine.CreateObject("Accept", &panel).AddComponent<Button>();
  accept.onClick.Add("ShowRewardedAdWithOrWithoutConfirmatation", "false", [popupHandle] {
    if (auto* p = popupHandle.Get()) p->Accept();
  });
  auto& decline = engine.CreateObject("Decline", &panel).AddComponent<Button>();
  decline.onClick.Add("Decline", [popupHandle] {
    if (auto* p = popupHandle.Get()) p->Decline();
  });
  // The question over the screen's middle, the answers under it.
  PlaceAt(panel, kCentre, {0, 0}, {800, 340});
  // In the 340-high panel the question spans y 45 to 155. The buttons, centred 70 above the bottom
  // edge, span 234 to 306, and their x offsets of 150 either way leave 40 between them.
  PlaceAt(popup.questionText->gameObject(), kTop, {0, 100}, {740, 110});
  PlaceAt(accept.gameObject(), kBottom, {150, -70}, {260, 72});
  PlaceAt(decline.gameObject(), kBottom, {-150, -70}, {260, 72});
  panel.SetActive(false);
  ad.RewardConfirmationPanel = panel.GetHandle();

  GameObject& counter = engine.CreateObject("RewardAdsCounter", &parent);
  auto& countdown = counter.AddComponent<RewardedAdsCounter>();
  countdown.counterText = AddText(engine, counter, "CounterText").HandleAs<Text>();
  Text& caption = AddText(engine, counter, "CounterCaption", "Your video starts in");
  // High on the screen, as the interstitial's countdown: the panel it came from stays readable.
  PlaceAt(counter, kTop, {0, 80}, {480, 110});
  // In the 480-wide panel the caption spans x 20 to 360 and the number 360 to 460. They meet
  // without overlapping, so widening one means moving the other.
  PlaceAt(caption.gameObject(), kCentre, {-50, 0}, {340, 48});
  PlaceAt(countdown.counterText->gameObject(), kCentre, {170, 0}, {100, 72});
  counter.SetActive(false);
  ad.RewardAdsCounter = counter.GetHandle();

  ad.internetNotAvailable = kInternetNotice;
  ad.rewardedAdNotAvailable = kNoAdNotice;
}

void RegisterRewardedNoticeTemplates(Resources& resources) {
  // A line low on the screen, above the bottom banner, over whatever is shown.
  resources.Register(kInternetNotice, [](GameObject& object) {
    object.AddComponent<Text>("No internet connection. Please try again later.");
    PlaceAt(object, kBottom, {0, -250}, {860, 56});
  });
  resources.Register(kNoAdNotice, [](GameObject& object) {
    object.AddComponent<Text>("No video available right now. Please try again later.");
    PlaceAt(object, kBottom, {0, -250}, {860, 56});
  });
}

}  // namespace zorv
