/*
 * Records URL and video requests in order and reports them on the event bus when one is attached.
 */
#include "platform/engine/application.h"

#include <algorithm>

#include "platform/engine/event_bus.h"

namespace zorv {

void Application::OpenURL(const std::string& url) {
  urls_.push_back(url);
  if (events_) events_->Emit("url", {{"url", url}});
}

void Application::Quit() {
  // A hook takes the place of the flag, which this call then leaves unchanged.
  if (quitHook_) {
    quitHook_();
  } else {
    quitRequested_ = true;
  }
}

void Application::AddVideo(std::string file, double seconds) {
  // A negative length becomes 0, and adding a file again replaces its length.
  videoLengths_[std::move(file)] = std::max(seconds, 0.0);
}

double Application::PlayFullScreenVideo(const std::string& file, bool cancellable) {
  videos_.push_back(file);
  auto it = videoLengths_.find(file);
  const double seconds = it == videoLengths_.end() ? 0.0 : it->second;
  if (events_) events_->Emit("video", {{"file", file}, {"cancellable", cancellable}, {"seconds", seconds}});
  return seconds;
}

}  // namespace zorv
