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

template <class S, class Call>
void ServiceRegistry::RunEach(std::vector<S*>& list, std::uint64_t& listSerial, S* Entry::*field,
                              std::vector<S*>& scratch, Call call) {
  if (listSerial != serial_) {
    list.clear();
    for (const Entry& e : entries_)
      if (e.*field) list.push_back(e.*field);
    listSerial = serial_;
  }
  if (list.empty()) return;
  ++phaseDepth_;
  // A snapshot: a service may create or replace services while it runs.
  std::vector<S*> due;
  due.swap(scratch);  // reused, so an ordinary frame allocates nothing
  due.assign(list.begin(), list.end());
  const std::uint64_t before = serial_;
  for (S* service : due) {
    if (serial_ != before) {  // only then can one have gone
      bool live = false;
      for (const Entry& e : entries_) live = live || e.*field == service;
      if (!live) continue;  // replaced by an earlier one this frame
    }
    call(*service);
  }
  scratch.swap(due);
  if (--phaseDepth_ == 0) retired_.clear();
}

void ServiceRegistry::RunServicePhase(Engine& engine) {
  if (entries_.empty()) return;
  RunEach(frames_, framesSerial_, &Entry::frame, scratch_, [&engine](FrameService& service) {
    try {
      service.ServicePhase(engine);
    } catch (...) {
      ReportException(engine.log(), "the service phase of " + DisplayTypeName(typeid(service)));
    }
  });
}

void ServiceRegistry::RunHooksOf(Hook hook, const char* name, Engine& engine) {
  RunEach(hooks_, hooksSerial_, &Entry::hooks, hookScratch_, [&](ServiceHooks& service) {
    try {
      (service.*hook)(engine);
    } catch (...) {
      ReportException(engine.log(), std::string(name) + " of " + DisplayTypeName(typeid(service)));
    }
  });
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
