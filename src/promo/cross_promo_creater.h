#pragma once
// A promoted app: one card per app, a data asset of the game's resources ("Cross
// Promotions/Cards/..."). Cards are shared, not copied: the manager, the widgets and the open
// dialog all refer to the same card.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"

namespace zorv {

// A small picture carried by a card: a name the image widgets show, and its RGBA pixels.
struct PromoSprite {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, row by row
};

class CrossPromoCreater {
 public:
  std::optional<PromoSprite> sprite_Icon;
  std::optional<PromoSprite> sprite_Icon_IOS;
  std::optional<PromoSprite> sprite_BG;
  std::optional<PromoSprite> sprite_Promo;
  std::string game_Title;
  std::string game_Discription;
  std::string bundle_Id;
  std::string ios_GameID;
  float ratings_Android = 0;
  float ratings_IOS = 0;
  bool isRewarded = false;

  // Reads a card document; on failure returns nullptr and `error` names the member
  // ("sprite_Icon.rgba: expected 64 hex digits, found 10").
  [[nodiscard]] static std::shared_ptr<CrossPromoCreater> FromJson(std::string_view text, std::string& error);
};

using CrossPromoCard = std::shared_ptr<CrossPromoCreater>;

// What a card template carries: instantiating "Cross Promotions/Cards/X" gives an object with it.
class CrossPromoCardAsset : public Component {
 public:
  CrossPromoCard card;
};

}  // namespace zorv
