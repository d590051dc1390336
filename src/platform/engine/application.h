#pragma once
// What the game asks of the device outside the scene: open a URL, quit, play a full-screen
// video. Headless runs record these; the interactive shell may act on them.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zorv {

class EventBus;

class Application {
 public:
  void OpenURL(const std::string& url);
  void Quit();
  // Videos the build carries, by file, with their length in seconds.
  void AddVideo(std::string file, double seconds);
  // Recorded with whether a touch may cancel it. Returns how long the video holds the screen
  // (0 for a file the build does not carry); the caller waits that long, as a device would.
  double PlayFullScreenVideo(const std::string& file, bool cancellable);

  [[nodiscard]] bool QuitRequested() const noexcept { return quitRequested_; }
  [[nodiscard]] const std::vector<std::string>& OpenedUrls() const noexcept { return urls_; }
  [[nodiscard]] const std::vector<std::string>& PlayedVideos() const noexcept { return videos_; }
  [[nodiscard]] bool IsPaused() const noexcept { return paused_; }
  [[nodiscard]] bool IsFocused() const noexcept { return focused_; }
  [[nodiscard]] const std::string& Version() const noexcept { return version_; }
  [[nodiscard]] const std::string& ProductName() const noexcept { return productName_; }

 private:
  friend class Engine;
  EventBus* events_ = nullptr;
  std::function<void()> quitHook_;
  bool quitRequested_ = false;
  bool paused_ = false;
  bool focused_ = true;
  std::string version_ = "1.0";
  std::string productName_ = "Zorv";
  std::vector<std::string> urls_;
  std::vector<std::string> videos_;
  std::map<std::string, double, std::less<>> videoLengths_;
};

}  // namespace zorv
