/*
 * Carries closures from the threads that queue them to the thread that drains, and starts
 * sequences there on a dispatcher component. MainThreadDispatcher::Enqueue wraps a sequence
 * factory in a queue item; when Drain reaches that item, it finds or makes the component and calls
 * the factory. The mutex is released before items run, so they can queue more work without
 * deadlock.
 */
#include "platform/services/main_thread_dispatcher.h"

#include <utility>

#include "platform/engine/engine.h"
#include "platform/engine/failure.h"

namespace zorv {

void MainThreadQueue::Enqueue(std::function<void()> work) {
  if (!work) return;
  std::lock_guard lock(mutex_);
  queue_.push_back(Item{std::move(work), {}});
}

void MainThreadQueue::Enqueue(std::function<void(Engine&)> work) {
  if (!work) return;
  std::lock_guard lock(mutex_);
  queue_.push_back(Item{{}, std::move(work)});
}

std::size_t MainThreadQueue::Pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

std::size_t MainThreadQueue::Drain(Engine& engine) {
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return 0;
    draining_.swap(queue_);
  }
  // A drain started from inside a drained item finds draining_ in use; swap it aside.
  std::vector<Item> batch;
  batch.swap(draining_);
  for (Item& item : batch) {
    try {
      // Enqueue refuses empty functions and fills one of the two, so when plain is empty
      // withEngine is set.
      if (item.plain)
        item.plain();
      else
        item.withEngine(engine);
    } catch (...) {
      ReportException(engine.log(), "MainThreadQueue");
    }
  }
  const std::size_t ran = batch.size();
  batch.clear();
  // Hands the emptied buffer back for the next drain to reuse, unless a nested drain already left
  // one at least as large.
  if (draining_.capacity() < batch.capacity()) draining_.swap(batch);
  return ran;
}

void MainThreadDispatcher::Enqueue(MainThreadQueue& queue, SequenceFactory make) {
  if (!make) return;
  // The engine is touched inside the item, so the queuing thread uses nothing but the queue.
  queue.Enqueue([make = std::move(make)](Engine& engine) mutable { Ensure(engine).Run(make); });
}

MainThreadDispatcher* MainThreadDispatcher::Find(const Engine& engine) {
  return engine.FindObjectOfType<MainThreadDispatcher>();
}

MainThreadDispatcher& MainThreadDispatcher::Ensure(Engine& engine) {
  if (MainThreadDispatcher* live = Find(engine)) return *live;
  GameObject* object = nullptr;
  if (engine.resources().Exists("MainThreadDispatcher")) object = engine.Instantiate("MainThreadDispatcher");
  if (object) {
    // An object made from a template without the component falls through and gets one below.
    if (auto* made = object->GetComponent<MainThreadDispatcher>()) return *made;
  } else {
    object = &engine.CreateObject("MainThreadDispatcher");
  }
  return object->AddComponent<MainThreadDispatcher>();
}

void MainThreadDispatcher::Run(const SequenceFactory& make) {
  if (!make) return;
  StartSequence(make());
}

void MainThreadDispatcher::OnCreate() { engine().DontDestroyOnLoad(gameObject()); }

void RegisterMainThreadDispatcherTemplate(Resources& resources) {
  resources.Register("MainThreadDispatcher", [](GameObject& object) { object.AddComponent<MainThreadDispatcher>(); });
}

}  // namespace zorv
