/*
 * Finds a replacement position for an interface object by matching its name, and usually its
 * parent's name, against fixed tables. PlacementFor picks the table for the screen's orientation,
 * and PlaceIn turns the anchored result into a rectangle inside the parent. ModalRank and
 * CountdownStrip classify panels by name too, which lets the layout builder decide which panel
 * hides the others. It is all stateless, and the names must match exactly, so renaming an object
 * elsewhere silently drops its placement or rank.
 */
#include "app/window/portrait_layout.h"

#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

namespace zorv {

namespace {

// Anchor points as fractions of the parent's size, with y growing downwards: {0.5, 1} is the
// middle of the bottom edge.
constexpr Vec2 kTopLeft{0, 0};
constexpr Vec2 kTop{0.5f, 0};
constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec2 kBottomLeft{0, 1};
constexpr Vec2 kBottom{0.5f, 1};
constexpr Vec2 kBottomRight{1, 1};

// One table row. Both names are views, so they must refer to storage that outlives the table, as
// the string literals below do.
struct Entry {
  std::string_view parent;  // empty: any parent
  std::string_view name;
  Placement placement;
};

// The position locates the box's centre, so changing the size grows it equally on both sides and
// leaves the centre where it was.
constexpr Placement Centred(Vec2 anchor, Vec2 position, Vec2 size) {
  return Placement{anchor, position, size, kCentre};
}
// The pivot equals the anchor, so the position is the inset from that same corner or edge. Hung at
// kBottomRight with {-24, -24}, a box keeps its own bottom right corner 24 units inside the
// parent's, whatever its size.
constexpr Placement Hung(Vec2 anchor, Vec2 position, Vec2 size) { return Placement{anchor, position, size, anchor}; }

// A tall screen: a column down the middle, the thumbs' controls at the bottom.
constexpr std::array kPortrait{
    // Main menu.
    Entry{"mainPnl", "PlayBtn", Centred(kCentre, {0, -140}, {440, 120})},
    Entry{"mainPnl", "GarageBtn", Centred(kCentre, {0, 10}, {440, 84})},
    Entry{"mainPnl", "SettingBtn", Centred(kCentre, {-165, 150}, {300, 76})},
    Entry{"mainPnl", "RateUsBtn", Centred(kCentre, {165, 150}, {300, 76})},
    Entry{"mainPnl", "MoreAppsBtn", Centred(kCentre, {-165, 250}, {300, 76})},
    Entry{"mainPnl", "ExitBtn", Centred(kCentre, {165, 250}, {300, 76})},
    Entry{"mainPnl", "CrossPromoWidget", Hung(kTop, {0, 120}, {240, 250})},
    // Modes.
    Entry{"EpisodeSelectionPanel", "Mode01Button", Centred(kCentre, {0, -260}, {460, 190})},
    Entry{"EpisodeSelectionPanel", "Mode02Button", Centred(kCentre, {0, -40}, {460, 190})},
    Entry{"EpisodeSelectionPanel", "Mode03Button", Centred(kCentre, {0, 180}, {460, 190})},
    Entry{"EpisodeSelectionPanel", "Mode02Warning", Centred(kCentre, {0, 0}, {660, 340})},
    Entry{"Mode02Warning", "Mode02WarningText", Centred(kTop, {0, 110}, {600, 120})},
    Entry{"LevelSelectPnl", "WatchVideoToUnlockLevelPanel", Centred(kCentre, {0, 0}, {660, 340})},
    // The garage: the hero big in the middle, turning left and right under it.
    Entry{"VahicleSelectPnl", "warnningEnoughCoinVahicleTxt", Centred(kTop, {0, 190}, {680, 44})},
    Entry{"VahicleSelectPnl", "CharacterPreview", Centred(kCentre, {0, -150}, {440, 440})},
    Entry{"VahicleSelectPnl", "PreviousBtn", Centred(kCentre, {-180, 150}, {220, 90})},
    Entry{"VahicleSelectPnl", "NextBtn", Centred(kCentre, {180, 150}, {220, 90})},
    Entry{"VahicleSelectPnl", "buyBtn", Centred(kBottom, {0, -250}, {380, 80})},
    Entry{"VahicleSelectPnl", "SelectBtn", Centred(kBottom, {0, -250}, {380, 80})},
    Entry{"VahicleSelectPnl", "watchVideoToUnlockCharacter", Centred(kBottom, {0, -150}, {420, 76})},
    Entry{"VahicleSelectPnl", "VahiclePrice", Centred(kBottom, {0, -340}, {320, 50})},
    // Settings and the quit question.
    Entry{"settingPnl", "volumeSlider", Centred(kCentre, {0, -90}, {600, 48})},
    Entry{"settingPnl", "musicSlider", Centred(kCentre, {0, 60}, {600, 48})},
    Entry{"", "ExitPanel", Centred(kCentre, {0, -80}, {640, 300})},
    // A level's panels: in the middle, above the thumbs.
    Entry{"HUDCanvas", "PauseDialog", Centred(kCentre, {0, -80}, {440, 380})},
    Entry{"HUDCanvas", "LevelComplete", Centred(kCentre, {0, -80}, {440, 460})},
    Entry{"HUDCanvas", "LevelFail", Centred(kCentre, {0, -80}, {520, 300})},
    // Ad and promotion panels.
    Entry{"", "RewardConfirmationPanel", Centred(kCentre, {0, -60}, {660, 420})},
    Entry{"RewardConfirmationPanel", "RewardConfirmationText", Centred(kTop, {0, 120}, {620, 170})},
    Entry{"RewardConfirmationPanel", "Accept", Centred(kBottom, {150, -70}, {260, 72})},
    Entry{"RewardConfirmationPanel", "Decline", Centred(kBottom, {-150, -70}, {260, 72})},
    Entry{"", "internetNotAvailable", Centred(kCentre, {0, 0}, {660, 90})},
    Entry{"", "rewardedAdNotAvailable", Centred(kCentre, {0, 0}, {660, 90})},
    Entry{"ZorvCrossPromotions", "crossPromoObj", Centred(kCentre, {0, -40}, {660, 860})},
    Entry{"crossPromoObj", "img_BG", Hung(kTopLeft, {24, 96}, {612, 380})},
    Entry{"crossPromoObj", "img_Icon", Hung(kTopLeft, {24, 500}, {110, 110})},
    Entry{"crossPromoObj", "txt_Title", Hung(kTopLeft, {150, 500}, {486, 48})},
    Entry{"crossPromoObj", "txt_Discription", Hung(kTopLeft, {150, 560}, {486, 44})},
    Entry{"crossPromoObj", "btn_Get", Hung(kBottomRight, {-24, -24}, {290, 84})},
    Entry{"crossPromoObj", "btn_cross_Menu", Hung(kBottomLeft, {24, -24}, {290, 84})},
};

// A landscape screen: the garage's buttons above the bottom banner, the hero above them.
constexpr std::array kLandscape{
    Entry{"VahicleSelectPnl", "CharacterPreview", Centred(kCentre, {0, -80}, {360, 260})},
    Entry{"VahicleSelectPnl", "buyBtn", Centred(kBottom, {0, -165}, {320, 72})},
    Entry{"VahicleSelectPnl", "SelectBtn", Centred(kBottom, {0, -165}, {320, 72})},
    Entry{"VahicleSelectPnl", "watchVideoToUnlockCharacter", Centred(kBottom, {380, -165}, {360, 72})},
    Entry{"VahicleSelectPnl", "VahiclePrice", Centred(kBottom, {0, -240}, {320, 50})},
};

// Both orientations: room for the level-complete panel's title over its reward line.
constexpr std::array kShared{
    Entry{"LevelComplete", "LevelWinReward", Centred(kTop, {0, 92}, {300, 50})},
    // "Ad in" beside its seconds, read as one line.
    Entry{"AdsCounterPanel", "CounterCaption", Centred(kCentre, {-14, 0}, {120, 48})},
    Entry{"AdsCounterPanel", "CounterText", Centred(kCentre, {40, 0}, {44, 72})},
};

// The first matching row wins, so a row with an empty parent would shadow later rows of the same
// name. An object without a parent can match only rows whose parent is empty.
std::optional<Placement> Lookup(const auto& table, const GameObject& o) {
  const GameObject* parent = o.Parent();
  for (const Entry& e : table) {
    if (e.name != o.Name()) continue;
    if (e.parent.empty() || (parent && parent->Name() == e.parent)) return e.placement;
  }
  return std::nullopt;
}

// The level grid on a tall screen: two columns of five, "levels[0]" at the top left.
std::optional<Placement> LevelCell(const GameObject& o) {
  const GameObject* parent = o.Parent();
  const std::string& name = o.Name();
  if (!parent || parent->Name() != "LevelSelectPnl" || !name.starts_with("levels[") || name.size() < 9)
    return std::nullopt;
  // Index 7 is just past "levels[", and atoi stops at the closing bracket. The size check above
  // demands at least nine characters, the length of "levels[0]".
  const int i = std::atoi(name.c_str() + 7);
  if (i < 0 || i > 9) return std::nullopt;
  // Even indices go left and odd ones right, two to a row. Index 7 gives row 3, x 120 and y -340 +
  // 3 * 160 = 140. Centres 240 apart across and 160 down leave gaps of 30 and 20 between the 210
  // by 140 cells.
  const int row = i / 2;
  return Centred(kCentre, {i % 2 == 0 ? -120.0f : 120.0f, -340.0f + static_cast<float>(row) * 160.0f}, {210, 140});
}

}  // namespace

// The orientation's own table is asked before kShared, so a row there overrides a shared one for
// the same object. Level cells are computed on a portrait screen only; in landscape they fall
// through the tables and keep their RectTransform's place.
std::optional<Placement> PlacementFor(const GameObject& object, bool portrait) {
  if (portrait)
    if (auto cell = LevelCell(object)) return cell;
  if (auto p = portrait ? Lookup(kPortrait, object) : Lookup(kLandscape, object)) return p;
  return Lookup(kShared, object);
}

// The anchor is scaled by the parent's size and the pivot by the box's own. For PlayBtn in a 720
// by 1280 parent at the origin, the anchor point is (360, 640), so the rectangle starts at x = 360
// + 0 - 440 * 0.5 = 140 and y = 640 - 140 - 120 * 0.5 = 440.
Rect PlaceIn(const Placement& p, const Rect& parent) noexcept {
  const float ax = parent.x + parent.width * p.anchor.x, ay = parent.y + parent.height * p.anchor.y;
  return Rect{ax + p.position.x - p.size.x * p.pivot.x, ay + p.position.y - p.size.y * p.pivot.y, p.size.x, p.size.y};
}

// These three names also open the list in ModalRank, and the two must agree: the layout searches
// for the top strip and the top ordinary panel separately, using this test to split the ranked
// objects.
bool CountdownStrip(const GameObject& object) noexcept {
  return object.Name() == "AdsLoadingUI" || object.Name() == "AdsCounterPanel" || object.Name() == "RewardAdsCounter";
}

// The rank is the name's index, so the order of the list is the stacking order and a smaller
// number lies higher: LevelFail at 10 hides PauseDialog at 11. The array size is written out, so
// change it along with the list; a spare slot would hold an empty name and give an unnamed object
// a rank.
int ModalRank(const GameObject& object) noexcept {
  static constexpr std::array<std::string_view, 15> kModals{"AdsLoadingUI",
                                                            "AdsCounterPanel",
                                                            "RewardAdsCounter",
                                                            "RewardConfirmationPanel",
                                                            "internetNotAvailable",
                                                            "rewardedAdNotAvailable",
                                                            "ZorvCrossPromotions",
                                                            "NativeAndroidRateDialogMenu",
                                                            "PotraitNativeAndroidRateDialogMenu",
                                                            "LevelComplete",
                                                            "LevelFail",
                                                            "PauseDialog",
                                                            "ExitPanel",
                                                            "Mode02Warning",
                                                            "WatchVideoToUnlockLevelPanel"};
  for (std::size_t i = 0; i < kModals.size(); ++i)
    if (object.Name() == kModals[i]) return static_cast<int>(i);
  // Callers test for rank >= 0, so a non-modal object must stay negative; zero is the topmost
  // panel.
  return -1;
}

}  // namespace zorv
