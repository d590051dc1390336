#pragma once
// The ad revenue not yet reported for one format, as the progress store keeps it: a decimal
// text in currency units. Arithmetic stays in integer micros so the 0.01 threshold is exact.
//
// Texts are written in one invariant form ('.' as the decimal point, no grouping) and read
// that way first; a text an older build wrote in a comma-decimal locale ("0,004") is read as
// a fallback. A text that is neither reads as nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorv::revenue {

inline constexpr std::int64_t kMicrosPerUnit = 1'000'000;
// A bucket reaching this is reported (0.01 of the currency).
inline constexpr std::int64_t kReportThresholdMicros = 10'000;

// Invariant text: 4000 gives "0.004", 12000 "0.012", 0 "0", -1500000 "-1.5".
[[nodiscard]] std::string MicrosToText(std::int64_t micros);

// Reads a decimal (surrounding white space, a sign, a decimal point and an exponent allowed),
// rounded half away from zero to whole micros. Empty when the text is not a number in the
// invariant form or is too large to be a revenue.
[[nodiscard]] std::optional<std::int64_t> ParseInvariant(std::string_view text);
// The invariant form, else the comma-decimal form of an older build.
[[nodiscard]] std::optional<std::int64_t> ParseBucket(std::string_view text);

}  // namespace zorv::revenue
