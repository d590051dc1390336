#pragma once
// A virtual call the compiler cannot see through: the one implementation lives in another
// file, so every call goes through the table, as the engine's per-frame hooks do. Each call
// hands back the next object to call, so the next object's loads start only once this call
// has returned: in a real frame every hook's own work fills the core's window, and a trivial
// body would otherwise let the core run dozens of calls ahead and hide every miss.
#include <memory>

namespace zorv {

class Turning {
 public:
  virtual ~Turning() = default;
  virtual Turning* Turn() = 0;

  Turning* next = nullptr;
};

// Component-sized: a bare component with one field of its own.
[[nodiscard]] std::unique_ptr<Turning> MakeTurner();

}  // namespace zorv
