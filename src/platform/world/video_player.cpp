/*
 * Counts a clip as playing until its length has passed on the real-time clock since Play.
 */
#include "platform/world/video_player.h"

#include "platform/engine/engine.h"

namespace zorv {

void VideoPlayer::Play() {
  playing_ = true;
  startedAt_ = engine().clock().RealTime();
}

bool VideoPlayer::IsPlaying() const { return playing_ && engine().clock().RealTime() < startedAt_ + clip.seconds; }

}  // namespace zorv
