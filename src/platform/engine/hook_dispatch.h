#pragma once
// The per-frame hooks' dispatch list: every component by slot in creation order, and per hook
// one bit per slot, set while the component there is live, started and may override the hook
// (one whose default ran loses its bit for good). A walk skips 64 idle slots with one load and
// touches only the components it calls.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/engine/component.h"

namespace zorv {

class HookDispatch {
 public:
  static constexpr std::size_t kHookKinds = 4;

  // Slot by slot, nullptr where a component was destroyed (until the next compaction).
  [[nodiscard]] const std::vector<Component*>& Slots() const noexcept { return components_; }
  [[nodiscard]] Component* At(std::size_t slot) const noexcept { return components_[slot]; }
  [[nodiscard]] std::size_t Count() const noexcept { return components_.size() - freeCount_; }

  // A new component takes the next slot, ready for no hook yet.
  std::size_t Add(Component& c) {
    c.index_ = components_.size();
    components_.push_back(&c);
    if (c.index_ % 64 == 0)
      for (auto& bits : ready_) bits.push_back(0);
    return c.index_;
  }
  // The component's bits made to match its state.
  void Refresh(const Component& c) noexcept {
    if (c.index_ >= components_.size() || components_[c.index_] != &c) return;
    const std::uint8_t hooks = (c.live_ && c.started_) ? c.hooks_ : std::uint8_t{0};
    const std::uint64_t bit = std::uint64_t{1} << (c.index_ % 64);
    for (std::size_t k = 0; k < kHookKinds; ++k) {
      std::uint64_t& word = ready_[k][c.index_ / 64];
      word = (hooks >> k) & 1u ? word | bit : word & ~bit;
    }
  }
  // A destroyed component's slot emptied (if it still holds it).
  void Vacate(const Component& c) noexcept {
    if (c.index_ < components_.size() && components_[c.index_] == &c) {
      components_[c.index_] = nullptr;
      for (auto& bits : ready_) bits[c.index_ / 64] &= ~(std::uint64_t{1} << (c.index_ % 64));
      ++freeCount_;
    }
  }
  // Worth closing the gaps once a quarter of the slots are empty.
  [[nodiscard]] bool WantsCompact() const noexcept { return freeCount_ != 0 && freeCount_ * 4 >= components_.size(); }
  // Closes the gaps; every component takes its new slot, bits and all.
  void Compact();

  // In slot order, the word re-read after every call: one made ready at a later slot during the
  // walk is called in it, one disabled before its turn is not, and components added during the
  // walk join the end. A failure goes to `failed` and the walk goes on at the next slot.
  template <std::uint8_t kHook, class Call, class Failed>
  void Walk(Call call, Failed failed) {
    static_assert(std::has_single_bit(kHook) && std::countr_zero(kHook) < static_cast<int>(kHookKinds));
    auto& bits = ready_[std::countr_zero(kHook)];
    std::size_t w = 0;
    std::uint64_t ahead = ~std::uint64_t{0};  // the slots of word w not yet reached
    std::size_t slot = 0;
    if (bits.empty()) return;
    for (;;) {
      try {
        for (;;) {
          for (std::uint64_t due = bits[w] & ahead; due != 0; due = bits[w] & ahead) {
            const int b = std::countr_zero(due);
            ahead = (~std::uint64_t{0} << b) << 1;
            slot = w * 64 + static_cast<std::size_t>(b);
            Component* c = components_[slot];
            call(*c);
            if (!(c->hooks_ & kHook)) bits[w] &= ~(std::uint64_t{1} << b);  // a default hook
          }
          // Idle words skipped in registers: w, ahead and slot live in memory for the catch,
          // so they are written once per busy word, not once per word.
          const std::uint64_t* word = bits.data();
          const std::size_t words = bits.size();
          std::size_t at = w + 1;
          while (at < words && word[at] == 0) ++at;
          if (at >= words) break;
          w = at;
          ahead = ~std::uint64_t{0};
        }
        break;
      } catch (...) {
        if (components_[slot]) failed(*components_[slot]);
      }
    }
  }

 private:
  std::vector<Component*> components_;
  std::vector<std::uint64_t> ready_[kHookKinds];
  std::size_t freeCount_ = 0;
};

}  // namespace zorv
