#pragma once
// Reading JSON that comes from outside the game (the world file, remote values, the
// device-settings document, promotion cards, files kept between runs). nlohmann's parser reads
// any depth, but copying, comparing and writing a value recurse once per level, so a document
// nested tens of thousands deep would overflow the stack long after it was read. Every such
// document goes through here and is refused past a fixed depth, the member where it went too
// deep named.
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/engine/word_table.h"

namespace zorv {

// Deep enough for any document the game reads (they are a few levels deep), shallow enough
// that every later recursion over the value is harmless.
inline constexpr int kMaxJsonDepth = 64;

// Parses `text` into `out`. On failure returns false, leaves `out` alone and sets `error`:
// "not valid JSON: <the parser's words>" or "<member>: nested deeper than 64 levels", the member
// as a path from the top ("remote.values.doc[0][0]"; the top itself is "(top)").
[[nodiscard]] bool ReadJson(std::string_view text, nlohmann::json& out, std::string& error,
                            int maxDepth = kMaxJsonDepth);

// The member readers every document reader builds on, so a bad member reads the same whichever
// document it is in: "<path>: expected a string, found number". Each throws JsonMemberError with
// that text; the document's reader catches it and changes nothing.
struct JsonMemberError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void FailMember(std::string_view path, std::string_view what);

// "parent.member", or "member" at the top.
[[nodiscard]] std::string MemberPath(std::string_view parent, std::string_view member);

const nlohmann::json& JsonObject(const nlohmann::json& v, std::string_view path);
const nlohmann::json& JsonArray(const nlohmann::json& v, std::string_view path);
// Every member of `object` must be one of `known`.
void OnlyMembers(const nlohmann::json& object, std::string_view path, std::initializer_list<std::string_view> known);
[[nodiscard]] std::string JsonText(const nlohmann::json& v, std::string_view path);
[[nodiscard]] bool JsonBool(const nlohmann::json& v, std::string_view path);
[[nodiscard]] double JsonNumber(const nlohmann::json& v, std::string_view path,
                                double lo = std::numeric_limits<double>::lowest(),
                                double hi = std::numeric_limits<double>::max());
[[nodiscard]] long long JsonInteger(const nlohmann::json& v, std::string_view path, long long lo, long long hi);

// A text that must be one of the table's words.
template <class E, std::size_t N>
[[nodiscard]] E JsonWord(const nlohmann::json& v, std::string_view path, const WordTable<E, N>& words) {
  const std::string text = JsonText(v, path);
  if (const auto value = words.FromWord(text)) return *value;
  FailMember(path, "unknown value \"" + text + "\" (one of " + words.List() + ")");
}

}  // namespace zorv
