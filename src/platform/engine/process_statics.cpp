#include "platform/engine/process_statics.h"

#include <vector>

namespace zorv {
namespace {
std::vector<std::function<void()>>& Resets() {
  static std::vector<std::function<void()>> resets;
  return resets;
}
}  // namespace

bool ProcessStatics::Register(std::function<void()> reset) {
  Resets().push_back(std::move(reset));
  return true;
}

void ProcessStatics::ResetAll() {
  for (auto& r : Resets()) r();
}

}  // namespace zorv
