#pragma once
// The rate dialog's two templates, "NativeAndroidRateDialogMenu" (landscape) and
// "PotraitNativeAndroidRateDialogMenu" (portrait).
namespace zorv {

class Resources;

void RegisterRateDialogTemplates(Resources& resources);

}  // namespace zorv
