#pragma once
// `zorv report TIMELINE -o FILE.svg`: a run's timeline drawn as one picture. Time runs left to
// right; the scenes are bands along it (behind every row, named in the top row); each ad is a
// mark on its format's row (requested, shown, failed); rewards and revenue sends have rows of
// their own; the banners are spans while on screen, and the overlay a span while it draws. A
// legend above and a time axis below name everything, so no lookup is needed.
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

inline constexpr const char* kReportUsage = "Usage: zorv report TIMELINE -o FILE.svg\n";

// The words after "report". Returns the exit code: 0 written, 2 a bad line, missing or
// unreadable input, or an output that cannot be written (one line on `err` says which).
[[nodiscard]] int RunReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The picture of a timeline's text, or nullopt with `error` set to one line naming the line
// that does not read. A cut last line (a killed run) is dropped, as every reader does.
[[nodiscard]] std::optional<std::string> RenderReport(std::string_view timeline, const std::string& name,
                                                      std::string& error);

}  // namespace zorv
