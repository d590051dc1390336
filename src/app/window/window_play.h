#pragma once
// `zorv play --window`: the game in an SDL window, paced to the wall clock, drawn by the
// frame renderer and played with mouse and keyboard; with SDL_VIDEODRIVER=offscreen or dummy
// it runs in simulated time with no display and only draws the pictures asked for.
#include <istream>
#include <ostream>

#include "app/play_options.h"

namespace zorv {

// The exit codes of RunPlay; 2 as well when there is no display to open a window on.
[[nodiscard]] int RunWindowPlay(const PlayOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace zorv
