/*
 * Picks what the process does from its first argument: the report or explore runner on the words
 * after it, or a parsed play command, run headless or in a window. Those two words are handled
 * before ParseCommandLine, which would refuse them as unknown.
 */
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/explore.h"
#include "app/play_command.h"
#include "app/play_options.h"
#include "app/report_command.h"
#include "app/stop_signals.h"
#ifdef ZORV_WINDOW_BUILT
#include "app/window/window_play.h"
#endif

int main(int argc, char** argv) {
  // `zorv report` draws a finished run: it needs none of the game's options.
  if (argc >= 2 && std::string_view(argv[1]) == "report")
    return zorv::RunReport(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr);
  if (argc >= 2 && std::string_view(argv[1]) == "explore")
    return zorv::RunExplore(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr);
  const zorv::CommandLine command = zorv::ParseCommandLine(argc, argv, std::cout, std::cerr);
  // No play to run means help, version or a usage error.
  if (!command.play) return command.exitCode;
  // Installed first because RunPlay reads StopSignal() throughout the run.
  zorv::InstallStopSignals();
  if (command.play->window) {
#ifdef ZORV_WINDOW_BUILT
    return zorv::RunWindowPlay(*command.play, std::cin, std::cout, std::cerr);
#else
    std::cerr << "zorv: --window: this zorv was built without SDL2 and Dear ImGui (scripts/setup.sh, then rebuild)\n";
    return zorv::kUsageExitCode;
#endif
  }
  return zorv::RunPlay(*command.play, std::cin, std::cout, std::cerr);
}
