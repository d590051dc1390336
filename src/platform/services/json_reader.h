#pragma once
// Reading JSON that comes from outside the game (the world file, remote values, the
// device-settings document, promotion cards, files kept between runs). nlohmann's parser reads
// any depth, but copying, comparing and writing a value recurse once per level, so a document
// nested tens of thousands deep would overflow the stack long after it was read. Every such
// document goes through here and is refused past a fixed depth, the member where it went too
// deep named.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zorv {

// Deep enough for any document the game reads (they are a few levels deep), shallow enough
// that every later recursion over the value is harmless.
inline constexpr int kMaxJsonDepth = 64;

// Parses `text` into `out`. On failure returns false, leaves `out` alone and sets `error`:
// "not valid JSON: <the parser's words>" or "<member>: nested deeper than 64 levels", the member
// as a path from the top ("remote.values.doc[0][0]"; the top itself is "(top)").
[[nodiscard]] bool ReadJson(std::string_view text, nlohmann::json& out, std::string& error,
                            int maxDepth = kMaxJsonDepth);

}  // namespace zorv
