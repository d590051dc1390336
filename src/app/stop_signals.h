#pragma once
// Ctrl-C, a kill and a closed terminal end the game through its own quit path: the handler
// only notes the signal, and the frame loop stops at the next frame. A second signal ends
// the process at once, for a game that no longer responds.
#include <csignal>

namespace zorv {

// Catches SIGINT, SIGTERM and SIGHUP. Blocking reads are interrupted, not restarted.
void InstallStopSignals();
// The first stop signal caught, or 0.
[[nodiscard]] int StopSignal() noexcept;
// 128 + the signal, as a shell reports a process ended by it.
[[nodiscard]] constexpr int ExitCodeForSignal(int signal) noexcept { return 128 + signal; }
// "SIGINT", "SIGTERM", "SIGHUP" or "signal N".
[[nodiscard]] const char* SignalName(int signal) noexcept;

}  // namespace zorv
