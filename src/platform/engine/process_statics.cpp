/*
 * Keeps a process-wide list of reset and describe functions; ResetAll runs the resets in
 * registration order, and Departures reports entries whose description differs from the one taken
 * when they were registered.
 */
#include "platform/engine/process_statics.h"

#include <utility>

namespace zorv {
namespace {
struct Entry {
  std::function<void()> reset;
  std::function<std::string()> describe;
  std::string initial;
};

std::vector<Entry>& Entries() {
  // Built on first use, so a registration made during static initialisation finds the list ready
  // whatever the initialisation order.
  static std::vector<Entry> entries;
  return entries;
}
}  // namespace

bool ProcessStatics::Register(std::function<void()> reset, std::function<std::string()> describe) {
  std::string initial = describe ? describe() : std::string();
  Entries().push_back({std::move(reset), std::move(describe), std::move(initial)});
  return true;
}

void ProcessStatics::ResetAll() {
  for (auto& e : Entries()) e.reset();
}

std::vector<std::string> ProcessStatics::Departures() {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < Entries().size(); ++i) {
    const Entry& e = Entries()[i];
    if (!e.describe) {
      out.push_back("static #" + std::to_string(i) + " has no description");
      continue;
    }
    std::string now = e.describe();
    if (now != e.initial) out.push_back("was " + e.initial + ", now " + now);
  }
  return out;
}

}  // namespace zorv
