#pragma once
// The rotation through a list of promoted apps. The indices are statics shared by every widget
// (and, for the cards, the dialog), while the lists differ in length: an index is always reduced
// by the list it is used on, never taken as it stands.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zorv {

// The entry after `seq` in a list of `length` (> 0) entries, wrapping to 0.
[[nodiscard]] constexpr std::int32_t NextInRotation(std::int32_t seq, std::size_t length) noexcept {
  const auto n = static_cast<std::int64_t>(length);
  const std::int64_t here = ((static_cast<std::int64_t>(seq) % n) + n) % n;
  return static_cast<std::int32_t>((here + 1) % n);
}

// The index `seq` stands for in a list of `length` (> 0) entries.
[[nodiscard]] constexpr std::size_t IndexInRotation(std::int32_t seq, std::size_t length) noexcept {
  const auto n = static_cast<std::int64_t>(length);
  return static_cast<std::size_t>(((static_cast<std::int64_t>(seq) % n) + n) % n);
}

// A widget's choice: advance `seq`; when the entry there has a package id that is installed,
// move to the first entry with a package id that is not. nullopt: every entry with a package id
// is installed (the widget goes away). An empty list never reaches here.
[[nodiscard]] std::optional<std::size_t> ChooseNotInstalled(std::int32_t& seq, std::size_t length,
                                                            const std::function<std::string(std::size_t)>& packageAt,
                                                            const std::function<bool(const std::string&)>& installed);

}  // namespace zorv
