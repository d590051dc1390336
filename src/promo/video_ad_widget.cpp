/*
 * Plays a widget's clips one after another in a coroutine. On each round CreateNewVideo chooses an
 * entry and loads its clip, then Cycle plays it and shows the ad areas until playback ends. The
 * rotation index is static, so the widgets of this class advance it together.
 */
#include "promo/video_ad_widget.h"

#include "platform/engine/game_object.h"
#include "platform/engine/process_statics.h"
#include "promo/rotation.h"
#include "promo/widget_common.h"

namespace zorv {

std::int32_t VideoAdWidget::customWidetSequence = 0;

namespace {
const bool kStaticsRegistered = ProcessStatics::Register(
    [] { VideoAdWidget::customWidetSequence = 0; },
    [] { return "VideoAdWidget::customWidetSequence " + std::to_string(VideoAdWidget::customWidetSequence); });
}  // namespace

void VideoAdWidget::OnStart() {
  if (clickableButton) clickableButton->onClick.Add("DownloadButtonClicked", [this] { DownloadButtonClicked(); });
  StartSequence(Cycle());
}

Sequence VideoAdWidget::Cycle() {
  for (;;) {
    // The only way out of the loop: by then the widget has been hidden or is being destroyed.
    if (!CreateNewVideo()) co_return;
    if (videoplayer) videoplayer->Play();
    if (clickableButton) clickableButton->gameObject().SetActive(true);
    co_await WaitRealtime(kButtonSeconds);
    EnableDisbaleBanner(true);
    // A missing player counts as finished, so the wait cannot hang on it.
    co_await WaitUntil([this] { return !videoplayer || !videoplayer->IsPlaying(); });
    EnableDisbaleBanner(false);
  }
}

bool VideoAdWidget::CreateNewVideo() {
  // Must precede the choice, which takes a remainder by the list's length.
  if (customAds.empty()) {
    HideEmptyWidget(*this);
    return false;
  }
  const auto chosen = ChooseNotInstalled(
      customWidetSequence, customAds.size(), [this](std::size_t i) { return customAds[i].bundleId; }, PackageInstalled);
  if (!chosen) {
    RemoveWidget(*this);
    return false;
  }
  // Read at click time, so the button opens the page of the clip chosen last.
  appId = customAds[*chosen].bundleId;
  if (videoplayer) videoplayer->clip = customAds[*chosen].videoClip;
  return true;
}

void VideoAdWidget::EnableDisbaleBanner(bool active) {
  if (adAread) adAread->SetActive(active);
  if (videoArea) videoArea->SetActive(active);
}

void VideoAdWidget::DownloadButtonClicked() { WidgetDownloadClicked(*this, appId); }

}  // namespace zorv
