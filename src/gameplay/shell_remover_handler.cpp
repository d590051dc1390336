/*
 * Pushes the shell forward with a random force and schedules its removal, which happens even
 * without a rigid body.
 */
#include "gameplay/shell_remover_handler.h"

#include "platform/engine/engine.h"
#include "platform/world/rigidbody.h"

namespace zorv {

namespace {
constexpr int kMinPush = 40;
// The upper bound is left out, so pushes run from 40 to 69.
constexpr int kMaxPushExclusive = 70;
constexpr double kLifetime = 0.5;
}  // namespace

void ShellRemover_Handler::OnCreate() {
  if (auto* body = GetComponent<Rigidbody>()) {
    const int push = engine().random().Range(kMinPush, kMaxPushExclusive);
    body->AddForce(transform().Forward() * static_cast<float>(push));
  }
  engine().Destroy(gameObject(), kLifetime);
}

}  // namespace zorv
