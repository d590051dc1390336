#pragma once
// What the two widgets share: the click report and store page, and going away when empty.
#include <string>

namespace zorv {

class Component;

// Reports "CP_WIDGET" (when the analytics manager exists) and opens the store page of `appId`.
void WidgetDownloadClicked(Component& widget, const std::string& appId);
// An empty list hides the widget: there is nothing to rotate through.
void HideEmptyWidget(Component& widget);
// Every app of the list is installed: the widget removes itself.
void RemoveWidget(Component& widget);
[[nodiscard]] bool PackageInstalled(const std::string& package);

}  // namespace zorv
