#pragma once
// Every key the game keeps in the progress store, exactly as stored (misspellings included).
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "ad_policy/ad_keys.h"

namespace zorv::keys {

// Economy and first run
inline constexpr const char* kCoins = "Coins";
inline constexpr const char* kFirtTime = "FirtTime";
inline constexpr const char* kWasFirstTime = "WasFirstTime";
inline constexpr const char* kFirstTime = "FirstTime";
// Modes and levels
inline constexpr const char* kMode = "Mode";
inline constexpr const char* kClearLevelsModePrefix = "clearLevelsMode0";
inline constexpr const char* kSelectedLevel = "selectedLevel";
inline constexpr const char* kMode02Unlocked = "Mode02Unlocked";
// Characters
inline constexpr const char* kSelectedPlayer = "SelectedPlayer";
inline constexpr const char* kCharacterPrefix = "Character";
// Audio settings
inline constexpr const char* kMusicVolume = "MusicVolume";
inline constexpr const char* kGameVolume = "GameVolume";
inline constexpr const char* kMenuMusic = "MenuMusic";
inline constexpr const char* kSound = "Sound";
inline constexpr const char* kMusicStatus = "MusicStatus";
inline constexpr const char* kSoundStatus = "SoundStatus";
// Tutorial
inline constexpr const char* kTutorialDone = "Tutorial_Done";
// Advertising, rating and analytics
inline constexpr const char* kAdsKey = adkeys::kAdsKey;
inline constexpr const char* kRateKey = adkeys::kRateKey;
inline constexpr const char* kCpMenu = adkeys::kCpMenu;
inline constexpr const char* kTroasPrefix = adkeys::kTroasPrefix;
// Alternative menu and legacy screens
inline constexpr const char* kUnlockLevel = "unlockLevel";
inline constexpr const char* kSelectedLevelAlt = "Selected_level";
inline constexpr const char* kSelectedJet = "selectedJET";
inline constexpr const char* kLevelLockKeys[] = {"levelTwo",   "levelThere", "levelFour", "levelFive", "levelSix",
                                                 "levelSeven", "levelEight", "levelNine", "levelTen"};

// Stored integers are 32-bit: a balance or counter that would pass a limit stays at it instead
// of wrapping (years of wins must not turn a balance negative).
[[nodiscard]] constexpr std::int32_t SaturatingAdd(std::int32_t value, std::int64_t amount) noexcept {
  constexpr std::int64_t kLow = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kHigh = std::numeric_limits<std::int32_t>::max();
  const std::int64_t sum = std::clamp<std::int64_t>(amount, 2 * kLow, 2 * kHigh) + value;
  return static_cast<std::int32_t>(std::clamp(sum, kLow, kHigh));
}

// "clearLevelsMode0" + mode: mode 1 gives "clearLevelsMode01".
[[nodiscard]] std::string ClearLevelsMode(int mode);
// "Character" + index: character 12 gives "Character12".
[[nodiscard]] std::string Character(int index);
// "tROAS" + format name.
[[nodiscard]] std::string Troas(const std::string& formatName);

}  // namespace zorv::keys
