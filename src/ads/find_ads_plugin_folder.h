#pragma once
// Marks the object the ads plugin's files sit under; it does nothing.
#include "platform/engine/component.h"

namespace zorv {

class FindAdsPluginFolder : public Component {};

}  // namespace zorv
