#pragma once
// `zorv report TIMELINE -o FILE.svg [--from S] [--to S]`: a run's timeline drawn as one picture.
// A header gives the totals as text: duration, levels won and failed, per format the ads
// requested, shown, failed, watched and closed early, their time on screen, paid impressions and
// revenue, the revenue in all and what each revenue bucket sent. Time runs left to right; the
// scenes are bands along it (behind every row, named in the top row); each ad is a mark on its
// format's row (requested, shown, failed) and a span from opening to close (watched or closed
// early); rewards, revenue sends, levels, pauses and lost focus have rows of their own; the
// banners are spans while on screen, and the overlay a span while it draws; under the rows the
// revenue earned so far is a line. A legend above and a time axis below name everything.
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

inline constexpr const char* kReportUsage = "Usage: zorv report TIMELINE -o FILE.svg [--from S] [--to S]\n";

// The part of the session drawn and added up, in simulated seconds; unset: from its start, to its end.
struct ReportWindow {
  std::optional<double> from, to;
};

// The words after "report". Returns the exit code: 0 written, 2 a bad line, missing or
// unreadable input, or an output that cannot be written (one line on `err` says which).
[[nodiscard]] int RunReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The picture of a timeline's text, or nullopt with `error` set to one line naming the line
// that does not read. A cut last line (a killed run) is dropped, as every reader does.
[[nodiscard]] std::optional<std::string> RenderReport(std::string_view timeline, const std::string& name,
                                                      std::string& error, const ReportWindow& window = {});

}  // namespace zorv
