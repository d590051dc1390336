#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/play_command.h"
#include "app/play_options.h"
#include "app/report_command.h"
#include "app/stop_signals.h"

int main(int argc, char** argv) {
  // `zorv report` draws a finished run: it needs none of the game's options.
  if (argc >= 2 && std::string_view(argv[1]) == "report")
    return zorv::RunReport(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr);
  const zorv::CommandLine command = zorv::ParseCommandLine(argc, argv, std::cout, std::cerr);
  if (!command.play) return command.exitCode;
  zorv::InstallStopSignals();
  return zorv::RunPlay(*command.play, std::cin, std::cout, std::cerr);
}
