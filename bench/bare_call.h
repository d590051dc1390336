#pragma once
// A virtual call the compiler cannot see through: the one implementation lives in another
// file, so every call goes through the table, as the engine's per-frame hooks do.
#include <cstdint>
#include <memory>

namespace zorv {

class Turning {
 public:
  virtual ~Turning() = default;
  virtual void Turn() = 0;
};

[[nodiscard]] std::unique_ptr<Turning> MakeTurner();

}  // namespace zorv
