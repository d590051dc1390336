#pragma once
// The store's page of a promoted app: the app-details deep link followed by the package id.
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

class Engine;

inline constexpr std::string_view kStoreAppDetailsPrefix = "market://details?id=";

// Cards and widget lists come from data: only a non-empty package id made of letters, digits,
// dots and underscores becomes a link, so no entry can open an address of its own choosing.
[[nodiscard]] std::optional<std::string> StoreAppPageLink(std::string_view packageId);
// Opens the page through the platform; a refused id is logged and opens nothing.
bool OpenStorePage(Engine& engine, std::string_view packageId);

}  // namespace zorv
