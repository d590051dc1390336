/*
 * Turns a timeline, one JSON object a line, into an SVG picture of the session. RunReport reads
 * the arguments and the file; RenderReport passes the text through ReadEvents, which checks the
 * lines, Build, which sorts the events into rows of marks and spans, and Render, which draws from
 * the resulting Picture alone. Errors travel up as text, and RunReport prints them and returns 2.
 * The output file is opened only after the picture is complete, so a bad timeline leaves an
 * existing picture as it was.
 */
#include "app/report_command.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace zorv {

namespace {

using Json = nlohmann::json;

// The full-screen formats always have a row, in the game's order; others seen are added after.
constexpr const char* kFormatRows[] = {"STATIC", "INTERSTITIAL", "REWARDED", "REWARDED_INTERSTITIAL", "OPEN_AD"};
constexpr const char* kBannerRows[] = {"banner", "adaptive", "native"};
constexpr std::string_view kRevenueEvent = "paid_ad_impressions_new";
// A cross-promotion dialog reports itself opening as an ad type of its own.
constexpr const char* kPromotionReports[] = {"CP_INTERSTITIAL", "CP_REWARD"};

// The cross-promotion report an analytics event carries, if any: one of its values.
std::string PromotionReport(const std::string& paramsText) {
  // The parameters are JSON inside a JSON string. With exceptions off, broken text becomes a
  // discarded value, which is no object and so counts as no report.
  const Json params = Json::parse(paramsText, nullptr, /*allow_exceptions=*/false);
  if (!params.is_object()) return {};
  for (const auto& [key, value] : params.items())
    for (const char* report : kPromotionReports)
      if (value.is_string() && value.get<std::string>() == report) return report;
  return {};
}

// Layout, in pixels.
constexpr double kWidth = 1400;
constexpr double kLeft = 190;  // row names
constexpr double kRight = 30;
constexpr double kTop = 96;  // title and legend
constexpr double kRowHeight = 30;
constexpr double kAxisHeight = 46;
constexpr double kMark = 5;  // a mark's half size

constexpr const char* kScenePalette[] = {"#dbe9f6", "#fde2c8", "#d9f0d3", "#eadcf2",
                                         "#fbf3c1", "#f6d5dc", "#d4eeee", "#e6e0d4"};
constexpr const char* kShownColour = "#1f77b4";
constexpr const char* kFailedColour = "#d62728";
constexpr const char* kGrantedColour = "#2ca02c";
constexpr const char* kRefusedColour = "#7f7f7f";
constexpr const char* kRevenueColour = "#c7a000";
constexpr const char* kBannerColour = "#9467bd";
constexpr const char* kOverlayColour = "#8c564b";

std::string BannerLabel(const std::string& kind) { return (kind == "banner" ? "standard" : kind) + " banner"; }

struct Event {
  double t = 0;
  Json line;
  // A missing key and a value that is no string both give an empty text, so callers can compare
  // without checking first.
  [[nodiscard]] std::string Text(const char* key) const {
    auto it = line.find(key);
    return it != line.end() && it->is_string() ? it->get<std::string>() : std::string();
  }
};

struct Span {
  double from = 0, to = 0;
  std::string title;
};

// `kind` chooses the shape in MarkShape and becomes part of the CSS class in Render. A kind
// MarkShape does not list, such as the overlay's "sample", is drawn as a thin tick.
struct Mark {
  double t = 0;
  std::string kind;  // requested, shown, failed, granted, refused, revenue
  std::string title;
};

struct Row {
  std::string name;
  std::string label;
  std::vector<Mark> marks;
  std::vector<Span> spans;
};

// Fits both element text and quoted attributes. The cast to unsigned char keeps UTF-8 bytes: as
// signed chars they would be negative and dropped with the control characters.
std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // Control characters are not allowed in XML 1.0 at all.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n') out += c;
    }
  }
  return out;
}

std::string Clock(double t) {
  if (t < 120) return fmt::format("{:g} s", std::round(t * 100) / 100);
  const auto whole = static_cast<long long>(std::floor(t));
  return fmt::format("{}:{:02}", whole / 60, whole % 60);
}

// About ten ticks: 1, 2 or 5 times a power of ten for short runs, whole minutes for long ones.
double TickStep(double span) {
  // Long runs take the smallest listed step that is at least a tenth of the span. For 812.3 s, raw
  // is 81.23, so 30 and 60 are too small and the step is 120 s, with ticks from 0 to 720.
  const double raw = span / 10;
  if (span >= 120) {
    for (double minutes : {0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 240.0, 480.0, 1440.0})
      if (raw <= minutes * 60) return minutes * 60;
  }
  // For spans under 120 s, or over ten days, where 1440 minutes is too small. A span of 45 s has
  // raw 4.5 and power 1, so the step is 5. The span must be above 0 for the logarithm; Render
  // passes at least 1.
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (raw <= m * power) return m * power;
  return 10 * power;
}

bool ReadEvents(std::string_view text, const std::string& name, std::vector<Event>& events, std::string& error) {
  std::vector<std::string_view> lines;
  // The views point into the caller's text; no line is copied.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  while (!lines.empty() && lines.back().find_first_not_of(" \t\r") == std::string_view::npos) lines.pop_back();
  // Trailing blank lines are gone by now, so `last` below marks the last line with content. Blank
  // lines in between are skipped but still counted, which keeps the numbers in messages true.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    Json json = Json::parse(line, nullptr, /*allow_exceptions=*/false);
    const bool last = i + 1 == lines.size();
    // The order matters: contains() guards json["t"], which would add a null member to an object
    // without one, and is_number() guards get<double>().
    const bool ok = !json.is_discarded() && json.is_object() && json.contains("t") && json["t"].is_number() &&
                    json.contains("type") && json["type"].is_string() && std::isfinite(json["t"].get<double>());
    if (!ok) {
      // Only a last line that is not JSON at all is forgiven, and only after at least one good
      // line. A complete object without "t" or "type" is an error even there.
      if (last && json.is_discarded() && !events.empty()) break;  // the cut last line of a killed run
      error = fmt::format("{}:{}: not a timeline line (a JSON object with \"t\" and \"type\")", name, i + 1);
      return false;
    }
    // Braces evaluate left to right, so the time is read before `json` is moved from.
    events.push_back(Event{json["t"].get<double>(), std::move(json)});
  }
  if (events.empty()) {
    error = name + ": no timeline lines in it";
    return false;
  }
  return true;
}

struct Picture {
  std::vector<std::pair<double, std::string>> scenes;  // start, name
  std::vector<Row> rows;
  double end = 0;
  std::size_t events = 0;
};

// Finds or adds. The label is used only for a new row. The returned reference holds only until
// another row is added to the same vector, so callers use it at once.
Row& RowNamed(std::vector<Row>& rows, const std::string& name, const std::string& label) {
  for (Row& row : rows)
    if (row.name == name) return row;
  return rows.emplace_back(Row{name, label, {}, {}});
}

// One pass in file order. Marks are written at once; a span is written when its end comes, with
// its start kept in `bannerSince` or `overlaySince` until then.
Picture Build(const std::vector<Event>& events) {
  Picture p;
  p.events = events.size();
  std::vector<Row> formats;
  // Creating the rows up front fixes their order and keeps them in the picture even when they stay
  // empty.
  for (const char* format : kFormatRows) (void)RowNamed(formats, format, format);
  std::vector<Row> banners;
  for (const char* kind : kBannerRows) (void)RowNamed(banners, kind, BannerLabel(kind));
  Row rewards{"rewards", "rewards", {}, {}};
  Row revenue{"revenue", "revenue sends", {}, {}};
  Row promotion{"CROSS_PROMOTION", "cross-promotion", {}, {}};
  Row overlay{"overlay", "overlay draws", {}, {}};
  std::map<std::string, double> bannerSince;  // kind -> when it reached the screen
  // -1 means that no overlay span is open.
  double overlaySince = -1;

  for (const Event& e : events) {
    p.end = std::max(p.end, e.t);
    const std::string type = e.Text("type");
    if (type == "scene") {
      p.scenes.emplace_back(e.t, e.Text("name"));
    } else if (type == "ad") {
      const std::string format = e.Text("format");
      const std::string what = e.Text("event");
      if (format.empty() || format == "BANNER" || format == "NATIVE") continue;  // the SDK's start-up; banners have rows of their own
      // Other ad events leave `kind` empty and are dropped. Both kinds of failure share a mark,
      // but the title keeps `what`, so the two can be told apart.
      std::string kind = what == "load"                                     ? "requested"
                         : what == "opening"                                ? "shown"
                         : what == "failedToLoad" || what == "failedToShow" ? "failed"
                                                                            : "";
      if (kind.empty()) continue;
      std::string title = fmt::format("{} {} at {}", format, what, Clock(e.t));
      if (std::string detail = e.Text("detail"); !detail.empty()) title += ": " + detail;
      RowNamed(formats, format, format).marks.push_back(Mark{e.t, kind, std::move(title)});
    } else if (type == "reward") {
      const bool granted = e.line.value("granted", false);
      std::string title = fmt::format("{} reward at {}", e.Text("screen"), Clock(e.t));
      const std::string kind = e.Text("kind");
      title += granted ? " granted" + (kind.empty() ? std::string() : " (" + kind + ")") : " without reward";
      rewards.marks.push_back(Mark{e.t, granted ? "granted" : "refused", std::move(title)});
    } else if (type == "analytics" && e.Text("name") == kRevenueEvent) {
      revenue.marks.push_back(
          Mark{e.t, "revenue", fmt::format("revenue sent at {}: {}", Clock(e.t), e.Text("params"))});
    } else if (type == "analytics") {
      // Both back-ends hear of the same dialog: one mark for it.
      const std::string report = PromotionReport(e.Text("params"));
      // Compares with the last mark's exact time: two reports at 12.5 s give one mark, a later one
      // at 12.6 s gives another.
      if (!report.empty() && (promotion.marks.empty() || promotion.marks.back().t != e.t))
        promotion.marks.push_back(Mark{e.t, "shown", fmt::format("{} dialog opened at {}", report, Clock(e.t))});
    } else if (type == "banner") {
      const std::string kind = e.Text("kind");
      const std::string what = e.Text("what");
      Row& row = RowNamed(banners, kind, BannerLabel(kind));
      auto open = bannerSince.find(kind);
      if (what == "shown") {
        // A second "shown" keeps the first start: shown at 5, shown at 8 and hidden at 20 make one
        // span from 5 to 20.
        if (open == bannerSince.end()) bannerSince.emplace(kind, e.t);
      } else if (what == "hidden" || what == "destroyed" || what == "requested" || what == "failed") {
        // A new request or a failure also ends the time on screen, and gets a mark below. Without
        // an open span there is nothing to close.
        if (open != bannerSince.end()) {
          row.spans.push_back(Span{open->second, e.t,
                                   fmt::format("{} banner on screen {} to {}", kind, Clock(open->second), Clock(e.t))});
          bannerSince.erase(open);
        }
      }
      if (what == "requested" || what == "failed")
        row.marks.push_back(Mark{e.t, what, fmt::format("{} banner {} at {}", kind, what, Clock(e.t))});
    } else if (type == "overlay") {
      const bool drawing = e.line.value("draws", 0) > 0;
      // Samples with 3 draws at 10 s, 2 at 11 s and 0 at 12 s make one span from 10 to 12 and
      // ticks at 10 and 11.
      if (drawing && overlaySince < 0) overlaySince = e.t;
      if (!drawing && overlaySince >= 0) {
        overlay.spans.push_back(
            Span{overlaySince, e.t, fmt::format("overlay drawn {} to {}", Clock(overlaySince), Clock(e.t))});
        overlaySince = -1;
      }
      if (drawing) {
        overlay.marks.push_back(Mark{
            e.t, "sample",
            fmt::format("overlay at {}: {} draws, labels {}", Clock(e.t), e.line.value("draws", 0), e.Text("labels"))});
      }
    }
  }
  // What is still on screen at the end runs to the end.
  for (const auto& [kind, since] : bannerSince)
    RowNamed(banners, kind, BannerLabel(kind))
        .spans.push_back(Span{since, p.end, fmt::format("{} banner on screen from {}", kind, Clock(since))});
  if (overlaySince >= 0)
    overlay.spans.push_back(Span{overlaySince, p.end, fmt::format("overlay drawn from {}", Clock(overlaySince))});

  p.rows = std::move(formats);
  p.rows.push_back(std::move(promotion));
  p.rows.push_back(std::move(rewards));
  p.rows.push_back(std::move(revenue));
  for (Row& row : banners) p.rows.push_back(std::move(row));
  p.rows.push_back(std::move(overlay));
  return p;
}

class Svg {
 public:
  void Line(std::string text) {
    out_ += text;
    out_ += '\n';
  }
  [[nodiscard]] std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

std::string MarkShape(const std::string& kind, double x, double y) {
  // The shapes are centred on (x, y). Paths move to a start point and go on with relative steps:
  // "failed" at (100, 44) runs from (95, 39) to (105, 49), jumps up to (105, 39), then runs to
  // (95, 49), which makes a cross.
  const double m = kMark;
  if (kind == "requested")
    return fmt::format(R"(<circle cx="{:.1f}" cy="{:.1f}" r="{}" fill="white" stroke="{}" stroke-width="1.5"/>)", x, y,
                       m - 1, kShownColour);
  if (kind == "shown")
    return fmt::format(R"(<circle cx="{:.1f}" cy="{:.1f}" r="{}" fill="{}"/>)", x, y, m, kShownColour);
  if (kind == "failed")
    return fmt::format(R"(<path d="M{:.1f} {:.1f}l{} {}m0 {}l{} {}" stroke="{}" stroke-width="2"/>)", x - m, y - m,
                       2 * m, 2 * m, -2 * m, -2 * m, 2 * m, kFailedColour);
  if (kind == "granted" || kind == "refused")
    return fmt::format(R"(<path d="M{:.1f} {:.1f}l{} {}h{}z" fill="{}" stroke="{}" stroke-width="1.5"/>)", x, y - m, m,
                       2 * m, -2 * m, kind == "granted" ? kGrantedColour : "white",
                       kind == "granted" ? kGrantedColour : kRefusedColour);
  if (kind == "revenue")
    return fmt::format(R"(<path d="M{:.1f} {:.1f}l{} {}l{} {}l{} {}z" fill="{}"/>)", x, y - m, m, m, -m, m, -m, -m,
                       kRevenueColour);
  // An overlay sample: a thin tick.
  return fmt::format(R"(<path d="M{:.1f} {:.1f}v{}" stroke="{}" stroke-width="1"/>)", x, y - m, 2 * m, kOverlayColour);
}

std::string Render(const Picture& p, const std::string& name) {
  const double start = 0;
  // At least one second wide, so X does not divide by 0 when all events are at time 0, and
  // TickStep gets a span above 0.
  const double end = std::max(p.end, start + 1);
  const double plot = kWidth - kLeft - kRight;
  // Maps time to pixels. The plot is 1400 - 190 - 30 = 1180 wide, so with an end of 100 s, 50 s
  // lands at 190 + 590 = 780. The clamp keeps times outside the run from leaving the plot.
  auto X = [&](double t) { return kLeft + (std::clamp(t, start, end) - start) / (end - start) * plot; };
  const double rowsTop = kTop + kRowHeight;  // the scenes row comes first
  const double height = rowsTop + kRowHeight * static_cast<double>(p.rows.size()) + kAxisHeight;

  // Scenes take their colours in the order they first appear, and the ninth scene gets the first
  // colour again. The map itself, and so the legend, is sorted by name.
  std::map<std::string, const char*> sceneColour;
  for (const auto& [t, scene] : p.scenes)
    if (!sceneColour.contains(scene))
      sceneColour.emplace(scene, kScenePalette[sceneColour.size() % std::size(kScenePalette)]);

  Svg svg;
  svg.Line(R"(<?xml version="1.0" encoding="UTF-8"?>)");
  svg.Line(fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" width="{0}" height="{1}" viewBox="0 0 {0} {1}" )"
                       R"(font-family="sans-serif" font-size="12">)",
                       kWidth, height));
  svg.Line(fmt::format(R"(<rect width="{}" height="{}" fill="white"/>)", kWidth, height));
  svg.Line(fmt::format(
      R"(<text x="10" y="22" font-size="16" font-weight="bold">{}</text>)",
      Escape(fmt::format("Zorv session: {}, {} of simulated time, {} events", name, Clock(p.end), p.events))));

  // Legend: every mark and span as it is drawn, with its meaning beside it.
  svg.Line(R"(<g id="legend">)");
  struct Key {
    const char* kind;
    const char* text;
  };
  const Key keys[] = {{"requested", "ad requested"}, {"shown", "ad shown"},         {"failed", "load or show failed"},
                      {"granted", "reward granted"}, {"refused", "without reward"}, {"revenue", "revenue sent"}};
  double x = 10;
  for (const Key& k : keys) {
    // The legend uses MarkShape too, so it cannot drift from the rows.
    svg.Line(fmt::format(R"(<g class="key" data-key="{}">{}<text x="{:.0f}" y="48">{}</text></g>)", k.kind,
                         MarkShape(k.kind, x + kMark, 44), x + 2 * kMark + 5, k.text));
    x += 150;
  }
  svg.Line(fmt::format(R"(<g class="key" data-key="banner"><rect x="{:.0f}" y="39" width="24" height="10" fill="{}" )"
                       R"(opacity="0.7"/><text x="{:.0f}" y="48">banner on screen</text></g>)",
                       x, kBannerColour, x + 30));
  x += 150;
  svg.Line(fmt::format(R"(<g class="key" data-key="overlay"><rect x="{:.0f}" y="39" width="24" height="10" fill="{}" )"
                       R"(opacity="0.4"/><text x="{:.0f}" y="48">overlay drawing (ticks: samples)</text></g>)",
                       x, kOverlayColour, x + 30));
  svg.Line(R"(<text x="10" y="74" fill="#444">scenes:</text>)");
  x = 64;
  for (const auto& [scene, colour] : sceneColour) {
    svg.Line(fmt::format(R"(<g class="key" data-key="scene"><rect x="{:.0f}" y="64" width="14" height="12" fill="{}" )"
                         R"(stroke="#999"/><text x="{:.0f}" y="74">{}</text></g>)",
                         x, colour, x + 18, Escape(scene)));
    // No text is measured here; 7 pixels a byte is an estimate. A name of 4 letters moves x by 26
    // + 28 = 54.
    x += 26 + 7.0 * static_cast<double>(scene.size());
  }
  svg.Line("</g>");

  // Scenes: a named band in the top row, carried faintly down behind every row.
  svg.Line(R"(<g id="scenes">)");
  svg.Line(fmt::format(R"(<text x="10" y="{:.1f}" font-weight="bold">scenes</text>)", kTop + kRowHeight / 2 + 4));
  for (std::size_t i = 0; i < p.scenes.size(); ++i) {
    const auto& [t, scene] = p.scenes[i];
    const double to = i + 1 < p.scenes.size() ? p.scenes[i + 1].first : end;
    const double x0 = X(t), w = std::max(1.0, X(to) - x0);
    svg.Line(fmt::format(R"(<rect class="scene" data-name="{}" x="{:.1f}" y="{:.1f}" width="{:.1f}" height="{:.1f}" )"
                         R"(fill="{}" stroke="#999" stroke-width="0.5"><title>{}</title></rect>)",
                         Escape(scene), x0, kTop + 2, w, height - kTop - kAxisHeight - 2, sceneColour[scene],
                         Escape(fmt::format("{} from {} to {}", scene, Clock(t), Clock(to)))));
    // The name is written only where it should fit: 4 letters need more than 34 pixels. The
    // tooltip has it in all cases.
    if (w > 7.0 * static_cast<double>(scene.size()) + 6)
      svg.Line(
          fmt::format(R"(<text x="{:.1f}" y="{:.1f}">{}</text>)", x0 + 3, kTop + kRowHeight / 2 + 4, Escape(scene)));
  }
  svg.Line("</g>");

  // SVG paints later elements over earlier ones, so the rows must follow the scene bands, and
  // marks must follow spans.
  for (std::size_t i = 0; i < p.rows.size(); ++i) {
    const Row& row = p.rows[i];
    const double top = rowsTop + kRowHeight * static_cast<double>(i);
    const double mid = top + kRowHeight / 2;
    svg.Line(fmt::format(R"(<g class="row" data-row="{}">)", Escape(row.name)));
    svg.Line(fmt::format(R"(<line x1="{}" y1="{:.1f}" x2="{}" y2="{:.1f}" stroke="#ccc"/>)", kLeft, top,
                         kWidth - kRight, top));
    svg.Line(fmt::format(R"(<text x="10" y="{:.1f}">{}</text>)", mid + 4, Escape(row.label)));
    const bool overlay = row.name == "overlay";
    for (const Span& s : row.spans)
      svg.Line(fmt::format(R"(<rect class="span" x="{:.1f}" y="{:.1f}" width="{:.1f}" height="{:.1f}" fill="{}" )"
                           R"(opacity="{}"><title>{}</title></rect>)",
                           X(s.from), top + 6, std::max(1.0, X(s.to) - X(s.from)), kRowHeight - 12,
                           overlay ? kOverlayColour : kBannerColour, overlay ? "0.4" : "0.7", Escape(s.title)));
    for (const Mark& m : row.marks)
      svg.Line(fmt::format(R"(<g class="mark {}">{}<title>{}</title></g>)", m.kind, MarkShape(m.kind, X(m.t), mid),
                           Escape(m.title)));
    svg.Line("</g>");
  }

  // The time axis, with light lines up through the rows.
  const double axisY = rowsTop + kRowHeight * static_cast<double>(p.rows.size());
  svg.Line(R"(<g id="axis">)");
  svg.Line(fmt::format(R"(<line x1="{}" y1="{:.1f}" x2="{}" y2="{:.1f}" stroke="black"/>)", kLeft, axisY,
                       kWidth - kRight, axisY));
  const double step = TickStep(end - start);
  // Adding `step` again and again gathers rounding errors, and without the small allowance the
  // tick at `end` could be lost. X clamps the tiny excess.
  for (double t = start; t <= end + step * 1e-9; t += step) {
    const double tx = X(t);
    svg.Line(fmt::format(R"(<line class="tick" x1="{0:.1f}" y1="{1:.1f}" x2="{0:.1f}" y2="{2:.1f}" stroke="#e4e4e4"/>)",
                         tx, kTop, axisY));
    svg.Line(fmt::format(R"(<line x1="{0:.1f}" y1="{1:.1f}" x2="{0:.1f}" y2="{2:.1f}" stroke="black"/>)", tx, axisY,
                         axisY + 5));
    svg.Line(fmt::format(R"(<text x="{:.1f}" y="{:.1f}" text-anchor="middle">{}</text>)", tx, axisY + 18, Clock(t)));
  }
  svg.Line(fmt::format(R"(<text x="{:.1f}" y="{:.1f}" text-anchor="middle" fill="#444">simulated time</text>)",
                       kLeft + plot / 2, axisY + 38));
  svg.Line("</g>");
  svg.Line("</svg>");
  return svg.Take();
}

}  // namespace

// Works on text alone and touches no file. On failure `error` says why; on success it is left as
// it was.
std::optional<std::string> RenderReport(std::string_view timeline, const std::string& name, std::string& error) {
  std::vector<Event> events;
  if (!ReadEvents(timeline, name, events, error)) return std::nullopt;
  return Render(Build(events), name);
}

// The words are taken in order, so --help wins only over mistakes that come after it. Of several
// -o the last one counts.
int RunReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string input, output;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      out << kReportUsage << "Draws the timeline a `zorv play --timeline` run wrote as an SVG picture.\n";
      return 0;
    }
    if (a == "-o" || a == "--output") {
      if (i + 1 == args.size()) {
        err << "zorv report: " << a << " needs FILE.svg\n" << kReportUsage;
        return 2;
      }
      output = args[++i];
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      err << "zorv report: unknown option " << a << "\n" << kReportUsage;
      return 2;
    } else if (input.empty()) {
      input = a;
    } else {
      err << "zorv report: one TIMELINE only, got " << input << " and " << a << "\n" << kReportUsage;
      return 2;
    }
  }
  if (input.empty() || output.empty()) {
    err << "zorv report: " << (input.empty() ? "no TIMELINE given" : "no -o FILE.svg given") << "\n" << kReportUsage;
    return 2;
  }
  // A folder can often be opened as a stream and fails only on reading, so it is caught first. For
  // a missing path the test is false and the open reports it.
  std::error_code ec;
  if (std::filesystem::is_directory(input, ec)) {
    err << "zorv report: " << input << " is a folder, not a timeline\n";
    return 2;
  }
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    err << "zorv report: cannot read " << input << "\n";
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    err << "zorv report: cannot read " << input << "\n";
    return 2;
  }
  std::string error;
  std::optional<std::string> svg = RenderReport(text.str(), input, error);
  if (!svg) {
    err << "zorv report: " << error << "\n";
    return 2;
  }
  std::ofstream file(output, std::ios::binary | std::ios::trunc);
  file << *svg;
  // Closing writes out what is still buffered, so a full disk shows in the test after it and not
  // as a false success.
  file.close();
  if (!file) {
    err << "zorv report: cannot write " << output << "\n";
    return 2;
  }
  out << "zorv report: wrote " << output << "\n";
  return 0;
}

}  // namespace zorv
