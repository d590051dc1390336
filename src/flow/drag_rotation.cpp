#include "flow/drag_rotation.h"

#include "platform/engine/engine.h"

namespace zorv {

void dragRotation::OnStart() { ChangePlayer(); }

void dragRotation::ChangePlayer() { playerTransform = player; }

void dragRotation::OnDrag(const DragEvent& event) {
  GameObject* turned = playerTransform.Get();
  if (!turned) return;
  Transform& t = turned->transform();
  const Vec3 p = t.Position();
  const Vec3 axis{p.x, -p.y, 0};
  // A character standing at x = y = 0 gives no axis to turn about.
  if (axis.SqrMagnitude() < 1e-12f) return;
  const float angle = -(event.deltaX * static_cast<float>(engine().clock().DeltaTime()) * speed);
  t.SetRotation(Quat::AngleAxis(angle, axis) * t.Rotation());
}

}  // namespace zorv
