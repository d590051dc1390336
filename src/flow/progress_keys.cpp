/*
 * Forms store keys by appending a plain decimal number to a prefix; the ad key is left to adkeys.
 */
#include "flow/progress_keys.h"

namespace zorv::keys {

std::string ClearLevelsMode(int mode) { return kClearLevelsModePrefix + std::to_string(mode); }
std::string Character(int index) { return kCharacterPrefix + std::to_string(index); }
std::string Troas(const std::string& formatName) { return adkeys::Troas(formatName); }

}  // namespace zorv::keys
