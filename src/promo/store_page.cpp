/*
 * Builds a store link from a package id and opens it, refusing ids that fail the character check.
 */
#include "promo/store_page.h"

#include <algorithm>

#include "platform/engine/engine.h"

namespace zorv {
namespace {
// Plain ASCII ranges keep the answer independent of the locale, unlike std::isalnum.
bool PackageIdChar(char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
}
}  // namespace

std::optional<std::string> StoreAppPageLink(std::string_view packageId) {
  // The empty test is needed because all_of is true for an empty range.
  if (packageId.empty() || !std::all_of(packageId.begin(), packageId.end(), PackageIdChar)) return std::nullopt;
  return std::string(kStoreAppDetailsPrefix) + std::string(packageId);
}

bool OpenStorePage(Engine& engine, std::string_view packageId) {
  const auto link = StoreAppPageLink(packageId);
  if (!link) {
    engine.log().Warning("cross promotion: no store page for package id \"" + std::string(packageId) + "\"");
    return false;
  }
  engine.application().OpenURL(*link);
  return true;
}

}  // namespace zorv
