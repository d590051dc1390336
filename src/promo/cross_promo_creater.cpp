/*
 * Turns the JSON text of one promotion card into a shared card object. Small readers fetch each
 * member and decode pictures from hex text into bytes. An exception from any of them ends the
 * whole parse, and FromJson turns it into an error message and a null result, so a half-filled
 * card is never returned.
 */
#include "promo/cross_promo_creater.h"

#include <nlohmann/json.hpp>

#include "platform/services/json_reader.h"

namespace zorv {
namespace {
using nlohmann::json;

std::string Text(const json& doc, const char* key, bool required) {
  auto it = doc.find(key);
  if (it == doc.end()) {
    if (required) FailMember(key, "missing");
    return {};
  }
  return JsonText(*it, key);
}

float Rating(const json& doc, const char* key) {
  auto it = doc.find(key);
  if (it == doc.end()) return 0;
  return static_cast<float>(JsonNumber(*it, key));
}

// Returns -1 for anything else, which no real digit can give, so the caller can tell a bad
// character from 0.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<PromoSprite> Sprite(const json& doc, const std::string& key) {
  auto it = doc.find(key);
  // An absent or null member means no picture; one that is present must be complete, with name,
  // size and pixels.
  if (it == doc.end() || it->is_null()) return std::nullopt;
  JsonObject(*it, key);
  PromoSprite s;
  s.name = Text(*it, "name", true);
  // Icons and pictures are small; a bigger one is a mistake in the card.
  const auto side = [&](const char* name) {
    auto v = it->find(name);
    if (v == it->end()) FailMember(key + "." + name, "missing");
    // The limit also bounds the text expected below: 256 x 256 pixels need 524288 digits.
    return static_cast<int>(JsonInteger(*v, key + "." + name, 1, 256));
  };
  s.width = side("width");
  s.height = side("height");
  const std::string hex = Text(*it, "rgba", true);
  // Four bytes per pixel at two digits each make 8 digits, so a 2 x 1 picture needs 16.
  const std::size_t want = static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height) * 8;
  if (hex.size() != want)
    FailMember(key + ".rgba", "expected " + std::to_string(want) + " hex digits, found " + std::to_string(hex.size()));
  s.rgba.reserve(want / 2);
  // The length check above makes the digit count even, so hex[i + 1] stays inside the string. The
  // pair "1a" becomes 1 * 16 + 10 = 26.
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) FailMember(key + ".rgba", "expected hex digits, found " + hex.substr(i, 2));
    s.rgba.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return s;
}

}  // namespace

std::shared_ptr<CrossPromoCreater> CrossPromoCreater::FromJson(std::string_view text, std::string& error) {
  try {
    json doc;
    if (!ReadJson(text, doc, error)) return nullptr;
    JsonObject(doc, "card");
    auto card = std::make_shared<CrossPromoCreater>();
    // Only the title is required; other absent texts stay empty and absent ratings become 0.
    card->game_Title = Text(doc, "game_Title", true);
    card->game_Discription = Text(doc, "game_Discription", false);
    card->bundle_Id = Text(doc, "bundle_Id", false);
    card->ios_GameID = Text(doc, "ios_GameID", false);
    card->ratings_Android = Rating(doc, "ratings_Android");
    card->ratings_IOS = Rating(doc, "ratings_IOS");
    card->sprite_Icon = Sprite(doc, "sprite_Icon");
    card->sprite_Icon_IOS = Sprite(doc, "sprite_Icon_IOS");
    card->sprite_BG = Sprite(doc, "sprite_BG");
    card->sprite_Promo = Sprite(doc, "sprite_Promo");
    return card;
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

}  // namespace zorv
