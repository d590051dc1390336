#pragma once
// The one place where another thread hands work to the game: a mutex-guarded queue drained
// in the service phase, in arrival order. The run-long `MainThreadDispatcher` component sits on
// top and starts queued timed sequences on itself.
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/sequence.h"
#include "platform/engine/service_registry.h"

namespace zorv {

class Engine;
class Resources;

class MainThreadQueue final : public FrameService {
 public:
  // Any thread.
  void Enqueue(std::function<void()> work);
  // Any thread; the work gets the engine that drains it.
  void Enqueue(std::function<void(Engine&)> work);
  [[nodiscard]] std::size_t Pending() const;
  // Main thread: runs what was queued before the call, in arrival order. Work queued while
  // draining waits for the next drain. A throwing item is logged and the rest still run.
  std::size_t Drain(Engine& engine);
  void ServicePhase(Engine& engine) override { Drain(engine); }

 private:
  struct Item {
    std::function<void()> plain;
    std::function<void(Engine&)> withEngine;
  };
  mutable std::mutex mutex_;
  std::vector<Item> queue_;
  std::vector<Item> draining_;  // main thread only; keeps its capacity
};

class MainThreadDispatcher : public Component {
 public:
  using SequenceFactory = std::function<Sequence()>;

  // Any thread: the sequence starts on the main thread, on the live dispatcher, which is made
  // (and kept across scene loads) when none exists. Sequences start in the order queued.
  static void Enqueue(MainThreadQueue& queue, SequenceFactory make);
  // Main thread: the live dispatcher, made from the "MainThreadDispatcher" template when one is
  // registered, else as a bare object of that name.
  static MainThreadDispatcher& Ensure(Engine& engine);
  [[nodiscard]] static MainThreadDispatcher* Find(const Engine& engine);

  void Run(const SequenceFactory& make);

 private:
  void OnCreate() override;
};

// Registers the "MainThreadDispatcher" template (an object carrying the component).
void RegisterMainThreadDispatcherTemplate(Resources& resources);

}  // namespace zorv
