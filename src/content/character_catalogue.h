#pragma once
// The characters the game sells, in carousel order: both menus build their carousels from
// this one list, so neither can show fewer characters than the other sells.
#include <array>

namespace zorv {

struct CharacterOffer {
  const char* name;
  int price;  // coins; the first character is owned from the start
};

inline constexpr std::array<CharacterOffer, 6> kCharacterCatalogue{{
    {"Rookie", 0},
    {"Desert Fox", 500},
    {"Night Owl", 1500},
    {"Iron Wall", 3000},
    {"Viper", 5000},
    {"Commander", 8000},
}};

}  // namespace zorv
