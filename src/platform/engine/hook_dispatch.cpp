/*
 * Slides the surviving components down over emptied slots, keeping their order, and rebuilds each
 * hook's bits at the new slots.
 */
#include "platform/engine/hook_dispatch.h"

namespace zorv {

void HookDispatch::Compact() {
  std::vector<std::uint64_t> moved[kHookKinds];
  std::size_t w = 0;
  for (std::size_t r = 0; r < components_.size(); ++r) {
    if (Component* c = components_[r]) {
      c->index_ = w;
      if (w % 64 == 0)
        for (auto& bits : moved) bits.push_back(0);
      // A component moving from slot 70 to 65 carries bit 6 of word 1 to bit 1.
      for (std::size_t k = 0; k < kHookKinds; ++k)
        moved[k].back() |= ((ready_[k][r / 64] >> (r % 64)) & 1u) << (w % 64);
      components_[w++] = c;
    }
  }
  components_.resize(w);
  for (std::size_t k = 0; k < kHookKinds; ++k) ready_[k].swap(moved[k]);
  freeCount_ = 0;
}

}  // namespace zorv
