#pragma once
// The words an enumeration is written as in documents, logs and summaries, kept in one constexpr
// table per enumeration so reading and writing cannot drift apart. A value may have several
// words (an alias); the first one is the one written.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zorv {

template <class E, std::size_t N>
struct WordTable {
  std::array<std::pair<std::string_view, E>, N> words;

  // The first word of `value`; `fallback` when the table has none.
  [[nodiscard]] constexpr std::string_view ToWord(E value, std::string_view fallback = {}) const noexcept {
    for (const auto& [word, v] : words)
      if (v == value) return word;
    return fallback;
  }

  [[nodiscard]] constexpr std::optional<E> FromWord(std::string_view word) const noexcept {
    for (const auto& [w, value] : words)
      if (w == word) return value;
    return std::nullopt;
  }

  // "a, b, c": every word, for a message that says what would have been accepted.
  [[nodiscard]] std::string List() const {
    std::string list;
    for (const auto& [word, value] : words) list += (list.empty() ? "" : ", ") + std::string(word);
    return list;
  }
};

// Words<Kind>({{"a", Kind::A}, {"b", Kind::B}}): the length is counted for us.
template <class E, std::size_t N>
[[nodiscard]] constexpr WordTable<E, N> Words(const std::pair<std::string_view, E> (&words)[N]) {
  WordTable<E, N> table{};
  for (std::size_t i = 0; i < N; ++i) table.words[i] = words[i];
  return table;
}

}  // namespace zorv
