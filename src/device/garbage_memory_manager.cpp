/*
 * Reads the heap size each frame and compares it with the last reading to decide on a collection.
 */
#include "device/garbage_memory_manager.h"

#include "platform/engine/engine.h"
#include "platform/engine/managed_heap.h"

namespace zorv {

void GarbageMemoryManager::OnStart() { engine().services().GetOrCreate<ManagedHeap>().SetAutomaticCollection(false); }

void GarbageMemoryManager::OnUpdate() {
  ManagedHeap& heap = engine().services().GetOrCreate<ManagedHeap>();
  const std::int64_t used = heap.UsedBytes();
  // A drop from 50 MiB to 40 MiB sets the next incremental collection at 48 MiB. The starting mark
  // of 0 makes the first update collect.
  if (used < lastFrameMemory) nextCollectAt = used + kGrowthBeforeCollect;  // a collection happened
  if (used > kQuickCollectAbove) {
    heap.Collect(0);
  } else if (used >= nextCollectAt) {
    heap.CollectIncremental(heap.IncrementalTimeSliceNanoseconds() / 1'000'000);
  }
  lastFrameMemory = used;
}

}  // namespace zorv
