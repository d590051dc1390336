#pragma once
// A picture of what the window shows, for the scenario command `screenshot FILE.png`. The
// window puts one in the engine's services; a headless run has none.
#include <filesystem>
#include <optional>
#include <string>

namespace zorv {

class ScreenCapture {
 public:
  virtual ~ScreenCapture() = default;
  // Draws the current frame and writes it; a message when the file could not be written.
  [[nodiscard]] virtual std::optional<std::string> Capture(const std::filesystem::path& file) = 0;

 protected:
  ScreenCapture() = default;
  ScreenCapture(const ScreenCapture&) = default;
  ScreenCapture& operator=(const ScreenCapture&) = default;
};

}  // namespace zorv
