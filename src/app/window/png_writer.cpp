/*
 * Copies a renderer's current pixels into memory and encodes them as a PNG file. ReadPicture fills
 * a Picture with tightly packed RGBA rows, which At samples and WritePng encodes. The STB defines
 * make this the translation unit that holds the encoder's code, built without its stdio file
 * functions, so the bytes pass through memory and a stream.
 */
#include "app/window/png_writer.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <fstream>

namespace zorv {

SDL_Color Picture::At(int x, int y) const noexcept {
  if (x < 0 || y < 0 || x >= width || y >= height) return SDL_Color{0, 0, 0, 0};
  // Widened before multiplying, so a large picture cannot overflow int; with width 4, (1, 2) gives
  // (2 * 4 + 1) * 4 = 36.
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  return SDL_Color{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

Picture ReadPicture(SDL_Renderer* renderer) {
  Picture p;
  if (!renderer || SDL_GetRendererOutputSize(renderer, &p.width, &p.height) != 0 || p.width < 1 || p.height < 1)
    return {};
  p.rgba.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4);
  // A failed read returns a fresh empty Picture, not p, whose size and zeroed buffer would look
  // like a black picture.
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, p.rgba.data(), p.width * 4) != 0) return {};
  return p;
}

std::optional<std::string> WritePng(const Picture& picture, const std::filesystem::path& file) {
  if (picture.width < 1 || picture.rgba.empty()) return "no picture to write";
  std::vector<unsigned char> bytes;
  auto sink = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* b = static_cast<const unsigned char*>(data);
    out->insert(out->end(), b, b + size);
  };
  if (stbi_write_png_to_func(sink, &bytes, picture.width, picture.height, 4, picture.rgba.data(), picture.width * 4) ==
      0)
    return "cannot encode the picture as PNG";
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the one check below catches a failed open, write or flush.
  out.close();
  if (!out) return "cannot write " + file.string();
  return std::nullopt;
}

}  // namespace zorv
