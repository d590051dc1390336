#pragma once
// Paces garbage collection by hand: automatic collection off, a quick collection while the
// heap is above 128 MiB, else an incremental one each time it has grown 8 MiB since the last
// collection.
#include <cstdint>

#include "platform/engine/component.h"

namespace zorv {

class GarbageMemoryManager : public Component {
 public:
  static constexpr std::int64_t kGrowthBeforeCollect = 8 * 1024 * 1024;
  static constexpr std::int64_t kQuickCollectAbove = 128 * 1024 * 1024;

  std::int64_t lastFrameMemory = 0;
  std::int64_t nextCollectAt = 0;

 private:
  void OnStart() override;
  void OnUpdate() override;
};

// A placeholder the scenes carry; it does nothing.
class ResourcesTextureOptimization : public Component {};

}  // namespace zorv
