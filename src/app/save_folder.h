#pragma once
// Where progress lives between runs, and the throw-away folder of a --fresh run.
#include <filesystem>
#include <optional>
#include <string>

namespace zorv {

// $XDG_DATA_HOME/zorv, else $HOME/.local/share/zorv; nullopt when neither is usable.
// A relative XDG_DATA_HOME is ignored, as the XDG rules ask.
[[nodiscard]] std::optional<std::filesystem::path> SaveFolderFrom(const char* xdgDataHome, const char* home);
[[nodiscard]] std::optional<std::filesystem::path> DefaultSaveFolder();

// An empty folder under the system temp folder, removed with everything in it on destruction.
class TempFolder {
 public:
  TempFolder() = default;
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Returns false with `error` set when no folder could be made.
  [[nodiscard]] bool Create(std::string& error);
  [[nodiscard]] const std::filesystem::path& Path() const noexcept { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace zorv
