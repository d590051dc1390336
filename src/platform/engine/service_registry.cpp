#include "platform/engine/service_registry.h"

#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/failure.h"

namespace zorv {

void ServiceRegistry::Remove(const void* key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->key != key) continue;
    Holder old = std::move(it->holder);
    entries_.erase(it);
    ++serial_;
    if (phaseDepth_ > 0) retired_.push_back(std::move(old));
    return;
  }
}

void ServiceRegistry::RunServicePhase(Engine& engine) {
  if (entries_.empty()) return;
  if (framesSerial_ != serial_) {
    frames_.clear();
    for (const Entry& e : entries_)
      if (e.frame) frames_.push_back(e.frame);
    framesSerial_ = serial_;
  }
  ++phaseDepth_;
  // A snapshot: a service may create or replace services while it runs.
  std::vector<FrameService*> due;
  due.swap(scratch_);  // reused, so an ordinary frame allocates nothing
  due.assign(frames_.begin(), frames_.end());
  const std::uint64_t before = serial_;
  for (FrameService* service : due) {
    if (serial_ != before) {  // only then can one have gone
      bool live = false;
      for (const Entry& e : entries_) live = live || e.frame == service;
      if (!live) continue;  // replaced by an earlier one this frame
    }
    try {
      service->ServicePhase(engine);
    } catch (...) {
      ReportException(engine.log(), "the service phase of " + DisplayTypeName(typeid(*service)));
    }
  }
  scratch_.swap(due);
  if (--phaseDepth_ == 0) retired_.clear();
}

void ServiceRegistry::RunHooksOf(Hook hook, const char* name, Engine& engine) {
  if (hooksSerial_ != serial_) {
    hooks_.clear();
    for (const Entry& e : entries_)
      if (e.hooks) hooks_.push_back(e.hooks);
    hooksSerial_ = serial_;
  }
  if (hooks_.empty()) return;
  ++phaseDepth_;
  // A snapshot, as in the service phase: a hook may create or replace services.
  std::vector<ServiceHooks*> due;
  due.swap(hookScratch_);
  due.assign(hooks_.begin(), hooks_.end());
  const std::uint64_t before = serial_;
  for (ServiceHooks* service : due) {
    if (serial_ != before) {
      bool live = false;
      for (const Entry& e : entries_) live = live || e.hooks == service;
      if (!live) continue;
    }
    try {
      (service->*hook)(engine);
    } catch (...) {
      ReportException(engine.log(), std::string(name) + " of " + DisplayTypeName(typeid(*service)));
    }
  }
  hookScratch_.swap(due);
  if (--phaseDepth_ == 0) retired_.clear();
}

void ServiceRegistry::Clear() noexcept {
  retired_.clear();
  while (!entries_.empty()) {
    Holder last = std::move(entries_.back().holder);
    entries_.pop_back();
    ++serial_;
    last.reset();  // its destructor may still look others up; they are older, so still here
  }
}

}  // namespace zorv
