#include "app/save_folder.h"

#include <stdlib.h>  // mkdtemp

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

namespace zorv {

std::optional<std::filesystem::path> SaveFolderFrom(const char* xdgDataHome, const char* home) {
  if (xdgDataHome && *xdgDataHome) {
    std::filesystem::path base(xdgDataHome);
    if (base.is_absolute()) return base / "zorv";
  }
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "zorv";
  return std::nullopt;
}

std::optional<std::filesystem::path> DefaultSaveFolder() {
  return SaveFolderFrom(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

bool TempFolder::Create(std::string& error) {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "zorv-fresh-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) {
    error = "cannot create a temporary save folder in " + base.string() + ": " + std::strerror(errno);
    return false;
  }
  path_ = buffer.data();
  return true;
}

}  // namespace zorv
