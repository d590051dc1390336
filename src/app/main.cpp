#include <iostream>

#include "app/play_command.h"
#include "app/play_options.h"
#include "app/stop_signals.h"

int main(int argc, char** argv) {
  const zorv::CommandLine command = zorv::ParseCommandLine(argc, argv, std::cout, std::cerr);
  if (!command.play) return command.exitCode;
  zorv::InstallStopSignals();
  return zorv::RunPlay(*command.play, std::cin, std::cout, std::cerr);
}
