/*
 * Each frame puts the marker on the line from player to map point, then picks by distance which of
 * the two icons shows.
 */
#include "gameplay/mid_point.h"

#include "platform/engine/engine.h"

namespace zorv {
namespace {

constexpr float kSameSpot = 0.00001f;
constexpr float kLift = 5.0f;  // the marker floats above the map

void SetIcon(const Handle<SpriteRenderer>& icon, bool on) {
  if (icon) icon->SetEnabled(on);
}

}  // namespace

void MidPoint::OnStart() {
  if (SpriteRenderer* own = GetComponent<SpriteRenderer>()) Image = own->HandleAs<SpriteRenderer>();
  if (MapPoint) {
    if (SpriteRenderer* icon = MapPoint->GetComponent<SpriteRenderer>())
      MapPointImage = icon->HandleAs<SpriteRenderer>();
  }
}

void MidPoint::OnUpdate() {
  // With either handle empty, the frame only looks the player up again and moves nothing.
  if (!Player || !MapPoint) {
    GameObject* player = engine().FindWithTag("Player");
    Player = player ? player->GetHandle() : Handle<GameObject>();
    return;
  }
  const Vec3 from = Player->transform().Position();
  const Vec3 to = MapPoint->transform().Position();
  const Vec3 way = to - from;
  const float apart = way.Magnitude();
  // The guard avoids dividing by a length near zero. With the two 1000 apart and Distance 250, the
  // marker stands a quarter of the way along.
  Vec3 spot = apart < kSameSpot ? from : from + way / apart * Distance;
  spot.y += kLift;
  transform().SetPosition(spot);

  // At exactly Distance the marker still shows.
  const bool near = apart < Distance;
  SetIcon(Image, !near);
  SetIcon(MapPointImage, near);
}

}  // namespace zorv
