#pragma once
// A destination on the map. It brings its own edge marker (a MidPoint copy), which stands in
// for it while the destination is far off, and shows and hides the marker with itself.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace zorv {

class MapPoint : public Component {
 public:
  std::string MapPointMidPoint;                 // template path of the edge marker; empty: none
  Handle<GameObject> MapPointMidPointInstance;  // the marker made from it

 private:
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace zorv
