#pragma once
// Decimal text to a double or a float, read as std::from_chars reads it. libc++ 16 has no
// from_chars for floating point: there strtod and strtof read it, with the forms from_chars
// refuses (a leading sign '+', spaces, hexadecimal) refused too. Both round correctly, so
// either way the same text gives the same number.
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>

namespace zorv {

// Where the number ends, or nullptr when the text does not start with one.
template <class T>
[[nodiscard]] const char* ReadDecimal(const char* first, const char* last, T& value) {
  static_assert(std::is_same_v<T, double> || std::is_same_v<T, float>);
#if defined(__cpp_lib_to_chars)
  auto [ptr, ec] = std::from_chars(first, last, value);
  return ec == std::errc() ? ptr : nullptr;
#else
  std::string text(first, last);
  if (const auto x = text.find_first_of("xX"); x != std::string::npos) text.resize(x);  // "0x1" reads as 0
  if (text.empty() || text[0] == '+' ||
      !(text[0] == '-' || text[0] == '.' || std::isalnum(static_cast<unsigned char>(text[0]))))
    return nullptr;
  if (text[0] == '-' && text.size() > 1 && !(text[1] == '.' || std::isalnum(static_cast<unsigned char>(text[1]))))
    return nullptr;
  char* end = nullptr;
  errno = 0;
  T read{};
  if constexpr (std::is_same_v<T, double>) {
    read = std::strtod(text.c_str(), &end);
  } else {
    read = std::strtof(text.c_str(), &end);
  }
  if (end == text.c_str() || errno == ERANGE) return nullptr;
  value = read;
  return first + (end - text.c_str());
#endif
}

}  // namespace zorv
