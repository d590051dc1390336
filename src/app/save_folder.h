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

// One game per save folder: an advisory lock the operating system drops when the process
// ends, however it ends. The holder's process id is written into the lock file for others.
class SaveFolderLock {
 public:
  // ReadOnly: the folder cannot be written at all, so nothing this run does can overwrite
  // another's progress there; no lock is needed.
  enum class Result { Locked, Busy, Unavailable, ReadOnly };
  SaveFolderLock() = default;
  ~SaveFolderLock();
  SaveFolderLock(const SaveFolderLock&) = delete;
  SaveFolderLock& operator=(const SaveFolderLock&) = delete;

  // Busy: another process holds it; `holder` is its id, or 0 when it has not written it yet.
  // Unavailable: the folder can be written but no lock can be taken (the lock file's name is
  // taken by a folder, a read-only lock file, no locks on that file system); `error` says why.
  [[nodiscard]] Result Acquire(const std::filesystem::path& folder, long& holder, std::string& error);
  static constexpr const char* kFileName = "progress.lock";

 private:
  int fd_ = -1;
};

// True when `file` names one of the files the game keeps in the save folder (the store and
// its side files and moved-aside copies, the lock, the remote configuration), by name or as the
// same file reached another way (a link).
[[nodiscard]] bool IsSaveFolderFile(const std::filesystem::path& folder, const std::filesystem::path& file);

// An empty folder under the system temp folder, removed with everything in it on destruction.
// Its name carries the process id, so folders of runs that died can be found and removed.
class TempFolder {
 public:
  TempFolder() = default;
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Returns false with `error` set when no folder could be made.
  [[nodiscard]] bool Create(std::string& error);
  [[nodiscard]] const std::filesystem::path& Path() const noexcept { return path_; }
  // Removes the folders of runs whose process no longer exists; returns how many went.
  static int RemoveLeftovers(const std::filesystem::path& base);

 private:
  std::filesystem::path path_;
};

}  // namespace zorv
