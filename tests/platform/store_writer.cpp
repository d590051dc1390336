// Child for the kill test: rewrites a set of related keys and flushes, forever, until killed.
// After each flush returns it prints the round number, so the parent knows what must be on disk.
#include <cstdio>
#include <string>

#include "platform/services/progress_store.h"

namespace {
constexpr int kExtraKeys = 20;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: store_writer <file>\n");
    return 2;
  }
  zorv::ProgressStore store;
  store.onError = [](const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); };
  if (!store.Open(argv[1])) return 3;

  for (int32_t i = 1;; ++i) {
    store.SetInt("counter", i);
    store.SetString("text", "value " + std::to_string(i));
    store.SetFloat("half", static_cast<float>(i) / 2.0f);
    for (int j = 0; j < kExtraKeys; ++j) store.SetInt("k" + std::to_string(j), i);
    if (!store.Flush()) return 4;
    std::printf("%d\n", i);
    std::fflush(stdout);
  }
}
