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
  if (listSerial != serial_ && phaseDepth_ == 0) {
    list.clear();
    for (const Entry& e : entries_)
      if (e.*field) list.push_back(e.*field);
    listSerial = serial_;
  }
  const bool nestedAndStale = listSerial != serial_;  // rebuilt above unless nested
  if (!nestedAndStale && list.empty()) return;
  ++phaseDepth_;
  // The walk is over the list as it stood when it began: a service may create or replace
  // services while it runs, but the list is only rebuilt by a walk that starts outside every
  // other, so a nested one that finds it stale walks a snapshot of its own.
  std::vector<S*> due;
  if (nestedAndStale) {
    due.swap(scratch);
    due.clear();
    for (const Entry& e : entries_)
      if (e.*field) due.push_back(e.*field);
  }
  const std::vector<S*>& walk = nestedAndStale ? due : list;
  const std::uint64_t before = serial_;
  for (std::size_t i = 0; i < walk.size(); ++i) {
    S* service = walk[i];
    if (serial_ != before) {  // only then can one have gone
      bool live = false;
      for (const Entry& e : entries_) live = live || e.*field == service;
      if (!live) continue;  // replaced by an earlier one this frame
    }
    call(*service);
  }
  if (nestedAndStale) scratch.swap(due);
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
  if (hooksSerial_ != serial_ && phaseDepth_ == 0) {  // the walk below rebuilds hooks_ too
    hookMoments_ = 0;
    for (const Entry& e : entries_)
      if (e.hooks) hookMoments_ |= e.hooks->Moments();
  }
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
