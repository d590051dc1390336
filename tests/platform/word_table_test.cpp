// Enumeration words: read and written from one table.
#include "platform/engine/word_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace zorv {
namespace {

// Checks that one constant table turns words into enum values and back. Amber has two words and
// Off has none, which covers both aliases and values without a word.
enum class Light { Red, Amber, Green, Off };

constexpr auto kLights =
    Words<Light>({{"red", Light::Red}, {"amber", Light::Amber}, {"yellow", Light::Amber}, {"green", Light::Green}});

TEST(WordTable, ReadsEveryWordAndWritesAValuesFirstWord) {
  static_assert(kLights.FromWord("yellow") == Light::Amber);
  EXPECT_EQ(kLights.FromWord("red"), Light::Red);
  EXPECT_EQ(kLights.FromWord("yellow"), Light::Amber);
  EXPECT_EQ(kLights.FromWord("Red"), std::nullopt);  // words are exact
  EXPECT_EQ(kLights.FromWord(""), std::nullopt);
  EXPECT_EQ(kLights.ToWord(Light::Amber), "amber");
  // A value without a word gives the caller's fallback, or an empty string if none is passed.
  EXPECT_EQ(kLights.ToWord(Light::Off), "");
  EXPECT_EQ(kLights.ToWord(Light::Off, "off"), "off");
  EXPECT_EQ(kLights.List(), "red, amber, yellow, green");
}

}  // namespace
}  // namespace zorv
