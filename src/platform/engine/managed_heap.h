#pragma once
// The runtime's garbage-collected heap as the game steers it: automatic collection on or off,
// and collections asked for by hand. The engine has no collector of its own, so this records
// what was asked and lets tests and the world set the used size.
#include <cstdint>

namespace zorv {

class ManagedHeap {
 public:
  [[nodiscard]] std::int64_t UsedBytes() const noexcept { return usedBytes_; }
  void SetUsedBytes(std::int64_t bytes) noexcept { usedBytes_ = bytes; }

  [[nodiscard]] bool AutomaticCollection() const noexcept { return automatic_; }
  void SetAutomaticCollection(bool on) noexcept { automatic_ = on; }

  // A full (or generation 0) collection now, and an incremental one within a time budget.
  void Collect(int generation = -1) noexcept {
    ++collections_;
    lastGeneration_ = generation;
  }
  void CollectIncremental(std::uint64_t budgetNanoseconds) noexcept {
    ++incrementalCollections_;
    lastBudget_ = budgetNanoseconds;
  }
  // The incremental time slice the runtime offers, in nanoseconds.
  [[nodiscard]] std::uint64_t IncrementalTimeSliceNanoseconds() const noexcept { return timeSlice_; }

  [[nodiscard]] int Collections() const noexcept { return collections_; }
  [[nodiscard]] int LastGeneration() const noexcept { return lastGeneration_; }
  [[nodiscard]] int IncrementalCollections() const noexcept { return incrementalCollections_; }
  [[nodiscard]] std::uint64_t LastBudget() const noexcept { return lastBudget_; }

 private:
  std::int64_t usedBytes_ = 0;
  bool automatic_ = true;
  int collections_ = 0;
  int lastGeneration_ = -1;
  int incrementalCollections_ = 0;
  std::uint64_t lastBudget_ = 0;
  std::uint64_t timeSlice_ = 3'000'000;  // 3 ms
};

}  // namespace zorv
