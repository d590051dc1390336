// The bare call's one implementation, out of sight of the loop that calls it.
#include <cstdint>
#include <memory>

#include "bare_call.h"

namespace zorv {

namespace {
class Turner final : public Turning {
 public:
  std::uint64_t turns = 0;
  std::uint64_t state[4] = {};  // the rest of a component's size, untouched
  Turning* Turn() override {
    ++turns;
    return next;
  }
};
}  // namespace

std::unique_ptr<Turning> MakeTurner() { return std::make_unique<Turner>(); }

}  // namespace zorv
