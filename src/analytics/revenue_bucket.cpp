/*
 * Converts revenue amounts between decimal text and whole micros, without floating point on the
 * way. ParseBucket tries ParseInvariant first and falls back to it again with commas turned into
 * points. Parsing gathers significant digits and a power of ten, then shifts them to micros, and
 * every limit is tested before the arithmetic it protects.
 */
#include "analytics/revenue_bucket.h"

#include <cctype>
#include <cstdlib>

namespace zorv::revenue {

namespace {
// Far beyond any revenue; keeps every step below inside 64 bits.
constexpr std::int64_t kMaxMicros = 1'000'000'000'000'000;  // 10^9 currency units
// The digit limit bounds both the significant digits and the decimal places. The exponent limit is
// tested after each digit, so a long exponent cannot overflow the int.
constexpr int kMaxDigits = 40;
constexpr int kMaxExponent = 40;

// The cast matters because std::isspace is undefined for negative char values other than EOF.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::string MicrosToText(std::int64_t micros) {
  const bool negative = micros < 0;
  // Magnitude as unsigned so the most negative value does not overflow.
  std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(micros) : static_cast<std::uint64_t>(micros);
  const std::uint64_t unit = static_cast<std::uint64_t>(kMicrosPerUnit);
  std::string text = std::to_string(magnitude / unit);
  std::uint64_t fraction = magnitude % unit;
  if (fraction != 0) {
    std::string digits = std::to_string(fraction);
    // Pads to six places so the zeros after the point survive: 4000 becomes "004000", then "004"
    // once the trailing zeros go.
    digits.insert(0, 6 - digits.size(), '0');
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    text += "." + digits;
  }
  return negative ? "-" + text : text;
}

std::optional<std::int64_t> ParseInvariant(std::string_view text) {
  std::size_t i = 0;
  std::size_t end = text.size();
  while (i < end && IsSpace(text[i])) ++i;
  while (end > i && IsSpace(text[end - 1])) --end;
  if (i == end) return std::nullopt;

  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';

  // Significant digits and the power of ten of the last one.
  std::string digits;
  int scale = 0;
  bool anyDigit = false;
  for (; i < end && IsDigit(text[i]); ++i) {
    anyDigit = true;
    // Leading zeros are not stored, so they do not use up the digit limit.
    if (digits.empty() && text[i] == '0') continue;
    if (static_cast<int>(digits.size()) >= kMaxDigits) return std::nullopt;
    digits += text[i];
  }
  if (i < end && text[i] == '.') {
    ++i;
    for (; i < end && IsDigit(text[i]); ++i) {
      anyDigit = true;
      // The scale drops even for zeros that are skipped below. That is how "0.004" ends with
      // digits "4" and scale -3.
      --scale;
      if (scale < -kMaxDigits) return std::nullopt;
      if (digits.empty() && text[i] == '0') continue;
      if (static_cast<int>(digits.size()) >= kMaxDigits) return std::nullopt;
      digits += text[i];
    }
  }
  // Refuses a lone sign or point, while "5." and ".5" both pass.
  if (!anyDigit) return std::nullopt;
  if (i < end && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) expNegative = text[i++] == '-';
    if (i == end || !IsDigit(text[i])) return std::nullopt;
    int exponent = 0;
    for (; i < end && IsDigit(text[i]); ++i) {
      exponent = exponent * 10 + (text[i] - '0');
      if (exponent > kMaxExponent) return std::nullopt;
    }
    scale += expNegative ? -exponent : exponent;
  }
  if (i != end) return std::nullopt;
  // Zero leaves no stored digits and returns early. Otherwise "0e40", with a shift of 46, would
  // fail the size test below.
  if (digits.empty()) return 0;

  // value = digits * 10^scale units = digits * 10^(scale + 6) micros.
  const int shift = scale + 6;
  std::int64_t micros = 0;
  if (shift >= 0) {
    // At most 18 digits in total stay below 10^18, which fits in 64 bits. For "0.004" the shift is
    // 3, so 4 becomes 4000.
    if (static_cast<int>(digits.size()) + shift > 18) return std::nullopt;
    for (char c : digits) micros = micros * 10 + (c - '0');
    for (int k = 0; k < shift; ++k) micros *= 10;
  } else {
    const int kept = static_cast<int>(digits.size()) + shift;  // digits left of the micros point
    if (kept > 18) return std::nullopt;
    for (int k = 0; k < kept; ++k) micros = micros * 10 + (digits[static_cast<std::size_t>(k)] - '0');
    // The first dropped digit decides the rounding: "0.0000015" has digits "15" and shift -1,
    // keeps 1, sees the 5 and gives 2. A negative kept means less than a tenth of a micro, which
    // rounds to 0.
    if (kept >= 0 && kept < static_cast<int>(digits.size()) && digits[static_cast<std::size_t>(kept)] >= '5') ++micros;
  }
  // The magnitude is still unsigned in meaning here, so the one limit covers both signs.
  if (micros > kMaxMicros) return std::nullopt;
  return negative ? -micros : micros;
}

std::optional<std::int64_t> ParseBucket(std::string_view text) {
  if (auto micros = ParseInvariant(text)) return micros;
  // An older build wrote the device's number format; below 0.01 that only ever differs by a
  // comma in place of the point.
  if (text.find(',') == std::string_view::npos || text.find('.') != std::string_view::npos) return std::nullopt;
  std::string swapped(text);
  for (char& c : swapped)
    if (c == ',') c = '.';
  return ParseInvariant(swapped);
}

}  // namespace zorv::revenue
