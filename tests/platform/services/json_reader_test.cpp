// The member readers every outside document goes through: one wording for one fault.
#include "platform/services/json_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/engine/word_table.h"

namespace zorv {
namespace {

using nlohmann::json;

enum class Side { Left, Right };
// The order of the words matters: the error for an unknown word lists them in this order, as in
// "one of left, right".
constexpr auto kSides = Words<Side>({{"left", Side::Left}, {"right", Side::Right}});

TEST(JsonMembers, ABadMemberIsNamedWithWhatWasExpectedAndFound) {
  struct Case {
    const char* name;
    const char* doc;
    // Each reader gets the whole parsed document as the member's value, and the path it passes in
    // becomes the start of the error text.
    std::function<void(const json&)> read;
    const char* error;
  };
  // The type is judged before the range: 1.5 lies between 0 and 9 but is reported as not an
  // integer, while 10 is an integer and is reported with the range. The value found is quoted for
  // numbers and words, and only its type is named when the type is wrong.
  const Case cases[] = {
      {"object", "[1]", [](const json& v) { (void)JsonObject(v, "card"); }, "card: expected an object, found array"},
      {"array", "{}", [](const json& v) { (void)JsonArray(v, "list"); }, "list: expected an array, found object"},
      {"text", "3", [](const json& v) { (void)JsonText(v, "a.name"); }, "a.name: expected a string, found number"},
      {"flag", "\"yes\"", [](const json& v) { (void)JsonBool(v, "on"); }, "on: expected true or false, found string"},
      {"number", "null", [](const json& v) { (void)JsonNumber(v, "x"); }, "x: expected a number, found null"},
      {"number range", "-1", [](const json& v) { (void)JsonNumber(v, "t", 0, 10); },
       "t: expected a number from 0 to 10, found -1"},
      {"integer", "1.5", [](const json& v) { (void)JsonInteger(v, "n", 0, 9); }, "n: expected an integer, found 1.5"},
      {"integer range", "10", [](const json& v) { (void)JsonInteger(v, "n", 0, 9); },
       "n: expected an integer from 0 to 9, found 10"},
      // Above the signed range: refused, not wrapped round into it.
      {"huge integer", "18446744073709551615", [](const json& v) { (void)JsonInteger(v, "n", -1, 9); },
       "n: expected an integer from -1 to 9, found 18446744073709551615"},
      {"word", "\"up\"", [](const json& v) { (void)JsonWord(v, "side", kSides); },
       "side: unknown value \"up\" (one of left, right)"},
      {"unknown member", R"({"left": 1, "lfet": 2})", [](const json& v) { OnlyMembers(v, "hand", {"left"}); },
       "hand.lfet: unknown member"},
      {"unknown member at the top", R"({"x": 1})", [](const json& v) { OnlyMembers(v, "", {}); }, "x: unknown member"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json doc;
    std::string error;
    // The text itself must parse, so that the error compared below comes from the member reader
    // and not from the parser.
    ASSERT_TRUE(ReadJson(c.doc, doc, error)) << error;
    try {
      c.read(doc);
      // Reached only if the reader accepted the bad value. An exception of another type is not
      // caught here and fails the test through the framework.
      ADD_FAILURE() << "read";
    } catch (const JsonMemberError& bad) {
      // Compares the complete text, so a change of wording in a reader has to be made in this
      // table too.
      EXPECT_EQ(std::string(bad.what()), c.error);
    }
  }
}

TEST(JsonMembers, AGoodMemberReadsAsItsValue) {
  json doc;
  std::string error;
  ASSERT_TRUE(ReadJson(R"({"n": 9, "t": 0.5, "s": "right", "b": false})", doc, error)) << error;
  // Ranges include both ends: 9 is accepted with a maximum of 9, while the table above has 10
  // refused.
  EXPECT_EQ(JsonInteger(doc["n"], "n", 0, 9), 9);
  EXPECT_EQ(JsonNumber(doc["t"], "t", 0, 1), 0.5);
  EXPECT_EQ(JsonWord(doc["s"], "s", kSides), Side::Right);
  EXPECT_FALSE(JsonBool(doc["b"], "b"));
  // An empty parent adds no leading dot, which is why an unknown member at the top is reported as
  // "x" and not ".x".
  EXPECT_EQ(MemberPath("", "a"), "a");
  EXPECT_EQ(MemberPath("a", "b"), "a.b");
}

}  // namespace
}  // namespace zorv
