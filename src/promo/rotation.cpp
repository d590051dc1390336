/*
 * Picks the next app for a widget, stepping the caller's index and passing over installed
 * packages.
 */
#include "promo/rotation.h"

namespace zorv {

std::optional<std::size_t> ChooseNotInstalled(std::int32_t& seq, std::size_t length,
                                              const std::function<std::string(std::size_t)>& packageAt,
                                              const std::function<bool(const std::string&)>& installed) {
  seq = NextInRotation(seq, length);
  const auto here = static_cast<std::size_t>(seq);
  const std::string package = packageAt(here);
  if (package.empty() || !installed(package)) return here;
  for (std::size_t i = 0; i < length; ++i) {
    const std::string other = packageAt(i);
    if (!other.empty() && !installed(other)) {
      // The index follows the choice, so the next call continues after i and not after the
      // installed entry.
      seq = static_cast<std::int32_t>(i);
      return i;
    }
  }
  return std::nullopt;
}

}  // namespace zorv
