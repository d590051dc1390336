// The world-file reader on any bytes: it never crashes, a rejected document leaves the world as
// it was, and an accepted one reads back the same from its own written form.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/services/world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using zorv::World;
  static const World base = [] {
    World w;
    std::string error;
    if (!zorv::ReadWorld(zorv::DefaultWorldText(), w, error)) std::abort();
    return w;
  }();
  static const nlohmann::json baseJson = zorv::WorldToJson(base);

  World world = base;
  std::string error;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!zorv::ReadWorld(text, world, error)) {
    if (error.empty() || zorv::WorldToJson(world) != baseJson) {
      std::fprintf(stderr, "rejected document changed the world or gave no reason\n");
      std::abort();
    }
    return 0;
  }
  const nlohmann::json written = zorv::WorldToJson(world);
  World again;
  if (!zorv::ReadWorld(written.dump(), again, error) || zorv::WorldToJson(again) != written) {
    std::fprintf(stderr, "accepted world does not read back: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
