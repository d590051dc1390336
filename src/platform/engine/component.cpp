/*
 * Forwards a component's requests to its object, its engine and the engine's scheduler. Sequences
 * and delayed calls are filed under the component's own pointer, so they can be stopped together
 * by owner. Every call goes through object_, so none may be made before the component is attached.
 */
#include "platform/engine/component.h"

#include "platform/engine/engine.h"

namespace zorv {

Transform& Component::transform() const noexcept { return object_->transform(); }
Engine& Component::engine() const noexcept { return object_->engine(); }
Log& Component::log() const noexcept { return object_->engine().log(); }

void Component::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Engine& e = engine();
  // On an inactive object or while a template or scene is being built, only the flag changes;
  // Awaken or OnActivated reads it later and runs the hooks then.
  if (!object_->ActiveInHierarchy() || e.deferDepth_ > 0 || destroyRequested_) return;
  if (enabled) {
    if (!created_) {
      created_ = true;
      e.Hook(*this, "OnCreate", [this] { OnCreate(); });
    }
    e.EnableComponent(*this);
  } else {
    e.DisableComponent(*this);
  }
}

SequenceId Component::StartSequence(Sequence seq) {
  if (!object_->ActiveInHierarchy() || destroyRequested_) {
    log().Warning("Timed sequence not started: object '" + object_->Name() + "' is inactive");
    return {};
  }
  return engine().scheduler().Start(std::move(seq), this);
}

void Component::StopSequence(SequenceId id) { engine().scheduler().Stop(id); }
void Component::StopAllSequences() { engine().scheduler().StopSequences(this); }

void Component::Invoke(std::function<void()> fn, double delay) {
  engine().scheduler().Delay(this, delay, std::move(fn));
}

void Component::InvokeRepeating(std::function<void()> fn, double delay, double rate) {
  engine().scheduler().Delay(this, delay, std::move(fn), rate > 0 ? rate : -1);
}

void Component::CancelInvoke() { engine().scheduler().CancelDelays(this); }
bool Component::IsInvoking() const { return object_->engine().scheduler().HasDelays(this); }

}  // namespace zorv
