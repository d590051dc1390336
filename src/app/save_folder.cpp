/*
 * Works out where saves live, locks that folder for one session, tells whether a path leads to one
 * of the game's own files there, and makes and clears throw-away folders. Acquire stores the open
 * descriptor in the lock object, and the lock lasts until the destructor closes it. Create first
 * sweeps up folders left by dead processes, then makes its own under a name carrying this process
 * id, which is what a later sweep reads. Failures come back as results or text, not as exceptions
 * from the file system calls, which are given error codes.
 */
#include "app/save_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>  // mkdtemp
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>
#include <vector>

namespace zorv {

std::optional<std::filesystem::path> SaveFolderFrom(const char* xdgDataHome, const char* home) {
  if (xdgDataHome && *xdgDataHome) {
    std::filesystem::path base(xdgDataHome);
    // An empty or relative value falls through to HOME: "data" with HOME "/home/a" gives
    // "/home/a/.local/share/zorv".
    if (base.is_absolute()) return base / "zorv";
  }
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "zorv";
  return std::nullopt;
}

std::optional<std::filesystem::path> DefaultSaveFolder() {
  return SaveFolderFrom(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

namespace {

constexpr std::string_view kFreshPrefix = "zorv-fresh-";

std::filesystem::path TempBase() {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path("/tmp") : base;
}

// Signal 0 only asks whether the process exists; EPERM means it does but belongs to another user.
// The pid > 0 test matters because kill treats zero and negative numbers as process groups.
bool ProcessAlive(long pid) { return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

}  // namespace

SaveFolderLock::~SaveFolderLock() {
  if (fd_ >= 0) close(fd_);  // closing drops the lock
}

SaveFolderLock::Result SaveFolderLock::Acquire(const std::filesystem::path& folder, long& holder, std::string& error) {
  holder = 0;
  std::error_code ec;
  // The error is not looked at here: if the folder could not be made, the open below fails and
  // reports it.
  std::filesystem::create_directories(folder, ec);
  const std::string file = (folder / kFileName).string();
  const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    // Saved first, because access() may overwrite errno.
    const int reason = errno;
    if (access(folder.c_str(), W_OK) != 0) return Result::ReadOnly;
    error = "cannot open " + file + ": " + std::strerror(reason);
    return Result::Unavailable;
  }
  // An open-file lock: a second session in this same process is refused too.
  struct flock lock {};
  // The zeroed struct leaves l_start and l_len at 0, which covers the whole file, and l_pid at 0,
  // which F_OFD_SETLK requires.
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    const int reason = errno;
    if (reason == EAGAIN || reason == EACCES) {
      char text[32] = {};
      const ssize_t size = pread(fd, text, sizeof text - 1, 0);
      if (size > 0) holder = std::strtol(text, nullptr, 10);
      // Closing this descriptor leaves the holder's lock alone, since such a lock belongs to the
      // holder's own open file.
      close(fd);
      return Result::Busy;
    }
    close(fd);
    error = "cannot lock " + file + ": " + std::strerror(reason);
    return Result::Unavailable;
  }
  // The file is emptied only once the lock is held, so a refused session never wipes the holder's
  // id.
  const std::string pid = std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
    // The lock holds all the same; others just cannot name us.
  }
  fd_ = fd;
  return Result::Locked;
}

bool IsSaveFolderFile(const std::filesystem::path& folder, const std::filesystem::path& file) {
  // Every file the game keeps there starts with one of these names ("progress.sqlite-wal",
  // "progress.sqlite.corrupt-...", "remote_config.json.tmp").
  constexpr std::string_view kOwnNames[] = {"progress.sqlite", SaveFolderLock::kFileName, "remote_config.json"};
  std::error_code ec;
  // Links and ".." are resolved as far as the path exists, so a file not yet created can still be
  // recognised by name.
  const std::filesystem::path target = std::filesystem::weakly_canonical(std::filesystem::absolute(file, ec), ec);
  const std::filesystem::path home = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ec), ec);
  if (target.parent_path() == home) {
    const std::string name = target.filename().string();
    for (std::string_view own : kOwnNames)
      if (name.starts_with(own)) return true;
  }
  // A hard link or another path to the same file.
  if (!std::filesystem::exists(file, ec)) return false;
  // Compares file identity against each own file in the folder. A failed comparison goes into its
  // own error code, because an error in ec would end the loop.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    bool own = false;
    for (std::string_view n : kOwnNames) own = own || name.starts_with(n);
    std::error_code same;
    if (own && std::filesystem::equivalent(it->path(), file, same)) return true;
  }
  return false;
}

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

int TempFolder::RemoveLeftovers(const std::filesystem::path& base) {
  int removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(kFreshPrefix, 0) != 0) continue;
    // zorv-fresh-<pid>-XXXXXX; folders without a pid are not ours to judge.
    const std::string rest = name.substr(kFreshPrefix.size());
    char* after = nullptr;
    // For "zorv-fresh-4321-Ab12Cd", strtol reads 4321 and stops at the "-". With no digits,
    // `after` stays at the start and the folder is kept.
    const long pid = std::strtol(rest.c_str(), &after, 10);
    if (after == rest.c_str() || *after != '-' || ProcessAlive(pid)) continue;
    std::error_code removeError;
    // On failure remove_all returns the largest unsigned value, which is also above 0, so the
    // error code has to be checked too.
    if (std::filesystem::remove_all(it->path(), removeError) > 0 && !removeError) ++removed;
  }
  return removed;
}

bool TempFolder::Create(std::string& error) {
  const std::filesystem::path base = TempBase();
  (void)RemoveLeftovers(base);
  std::string pattern = (base / (std::string(kFreshPrefix) + std::to_string(getpid()) + "-XXXXXX")).string();
  // mkdtemp replaces the X's in place, so it needs a writable, zero-terminated copy.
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
