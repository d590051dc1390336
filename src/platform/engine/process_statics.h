#pragma once
// The game's static fields live for a "process". A new Engine is a new process, so each
// static registers how to return to its initial value and the engine runs them all.
#include <functional>

namespace zorv {

class ProcessStatics {
 public:
  // Returns true so it can initialise a namespace-scope constant in the owning file.
  static bool Register(std::function<void()> reset);
  static void ResetAll();
};

}  // namespace zorv
