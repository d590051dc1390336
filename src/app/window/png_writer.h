#pragma once
// The renderer's picture as a PNG file, through Debian's stb image writer.
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;                           // rows from the top, 4 bytes a pixel
  [[nodiscard]] SDL_Color At(int x, int y) const noexcept;  // outside: all zero
};

// What the renderer's target holds now; empty when it cannot be read.
[[nodiscard]] Picture ReadPicture(SDL_Renderer* renderer);
// A message when the file could not be written.
[[nodiscard]] std::optional<std::string> WritePng(const Picture& picture, const std::filesystem::path& file);

}  // namespace zorv
