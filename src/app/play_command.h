#pragma once
// `zorv play`: a plain run with a summary, a scenario file, or scenario commands typed in.
#include <functional>
#include <istream>
#include <ostream>

#include "app/play_options.h"

namespace zorv {

class Engine;
class GameSession;

// What a window adds to a run: it sees the session once started, acts before each frame
// (input, drawing, pacing), and ends the run when the player closes it. Without a script the
// player plays: no bot, no time limit but --seconds.
struct PlayFrontEnd {
  std::function<void(GameSession&)> started;
  std::function<void()> beforeFrame;
  std::function<bool()> closed;
};

// Returns the exit code: 0 passed, 1 an expectation failed, 2 the run could not start
// (unreadable script, timeline file, save folder). `content` replaces the game's build list.
[[nodiscard]] int RunPlay(const PlayOptions& options, std::istream& in, std::ostream& out, std::ostream& err,
                          const std::function<void(Engine&)>& content = {}, const PlayFrontEnd* frontEnd = nullptr);

}  // namespace zorv
