/*
 * Makes the marker once at start, links it to the player and to this object, and afterwards
 * switches it on and off along with this component.
 */
#include "gameplay/map_point.h"

#include "gameplay/mid_point.h"
#include "platform/engine/engine.h"

namespace zorv {

void MapPoint::OnStart() {
  if (MapPointMidPoint.empty()) return;
  GameObject* copy = engine().Instantiate(MapPointMidPoint);
  if (!copy) return;
  MapPointMidPointInstance = copy->GetHandle();
  if (MidPoint* marker = copy->GetComponent<MidPoint>()) {
    if (GameObject* player = engine().FindWithTag("Player")) marker->Player = player->GetHandle();
    marker->MapPoint = gameObject().GetHandle();
  }
}

// As long as no marker has been made, enabling only writes the log line.
void MapPoint::OnEnable() {
  if (MapPointMidPointInstance) MapPointMidPointInstance->SetActive(true);
  log().Info("script was added");
}

void MapPoint::OnDisable() {
  if (MapPointMidPointInstance) MapPointMidPointInstance->SetActive(false);
  log().Info("script was removed");
}

}  // namespace zorv
