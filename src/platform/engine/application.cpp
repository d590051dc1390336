#include "platform/engine/application.h"

#include "platform/engine/event_bus.h"

namespace zorv {

void Application::OpenURL(const std::string& url) {
  urls_.push_back(url);
  if (events_) events_->Emit("url", {{"url", url}});
}

void Application::Quit() {
  if (quitHook_) {
    quitHook_();
  } else {
    quitRequested_ = true;
  }
}

void Application::PlayFullScreenVideo(const std::string& file, bool cancellable) {
  videos_.push_back(file);
  if (events_) events_->Emit("video", {{"file", file}, {"cancellable", cancellable}});
}

}  // namespace zorv
