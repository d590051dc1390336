/*
 * Turns a timeline, one JSON object per line, into a single SVG picture with totals above it.
 * RunReport checks the arguments and reads the file; RenderReport then passes the text through
 * ReadEvents, Build and Render in that order. Build walks the events once, in file order, holding
 * open spans and emptied buckets in local state, and leaves a Picture of rows, totals and running
 * earnings. Render reads that Picture and works out all positions. Events outside the chosen
 * window still move Build's state along, so an ad or pause begun earlier is known inside it, but
 * they stay out of the counts.
 */
#include "app/report_command.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "analytics/revenue_bucket.h"
#include "app/timeline_writer.h"

namespace zorv {

namespace {

using Json = nlohmann::json;

// The full-screen formats always have a row, in the game's order; others seen are added after.
constexpr const char* kFormatRows[] = {"STATIC", "INTERSTITIAL", "REWARDED", "REWARDED_INTERSTITIAL", "OPEN_AD"};
// Seeded in this order, so these rows appear even in a session without banners. The texts must
// equal the `kind` of the banner events; another kind gets its own row when first seen.
constexpr const char* kBannerRows[] = {"banner", "adaptive", "native"};
constexpr std::string_view kRevenueEvent = "paid_ad_impressions_new";
// A cross-promotion dialog reports itself opening as an ad type of its own.
constexpr const char* kPromotionReports[] = {"CP_INTERSTITIAL", "CP_REWARD"};

// The cross-promotion report an analytics event carries, if any: one of its values.
std::string PromotionReport(const std::string& paramsText) {
  // Unreadable text gives a discarded value instead of an exception, and that is no object, so it
  // leaves here as "no report".
  const Json params = Json::parse(paramsText, nullptr, /*allow_exceptions=*/false);
  if (!params.is_object()) return {};
  // The key is ignored and only top-level values are compared. The is_string test has to come
  // first, since get<std::string> throws on other types.
  for (const auto& [key, value] : params.items())
    for (const char* report : kPromotionReports)
      if (value.is_string() && value.get<std::string>() == report) return report;
  return {};
}

// Layout, in pixels.
constexpr double kWidth = 1400;
// The plot is what the two margins leave: 1400 - 190 - 30 = 1180 pixels, so a 100 s session gets
// 11.8 pixels a second.
constexpr double kLeft = 190;  // row names
constexpr double kRight = 30;
constexpr double kRowHeight = 30;
constexpr double kAxisHeight = 46;
constexpr double kChartHeight = 90;  // the cumulative revenue line
constexpr double kMark = 5;          // a mark's half size

// Given out in the order scenes first appear. With eight colours, a ninth scene shares the first
// one's.
constexpr const char* kScenePalette[] = {"#dbe9f6", "#fde2c8", "#d9f0d3", "#eadcf2",
                                         "#fbf3c1", "#f6d5dc", "#d4eeee", "#e6e0d4"};
constexpr const char* kShownColour = "#1f77b4";
constexpr const char* kFailedColour = "#d62728";
constexpr const char* kGrantedColour = "#2ca02c";
constexpr const char* kRefusedColour = "#7f7f7f";
constexpr const char* kRevenueColour = "#c7a000";
constexpr const char* kBannerColour = "#9467bd";
constexpr const char* kOverlayColour = "#8c564b";
constexpr const char* kPausedColour = "#17becf";
constexpr const char* kFocusColour = "#aec7e8";

// "banner" reads as "standard banner", while "native" simply becomes "native banner".
std::string BannerLabel(const std::string& kind) { return (kind == "banner" ? "standard" : kind) + " banner"; }

// One timeline line. ReadEvents lets in only objects with a finite `t` and a text `type`, so the
// rest of the code can look keys up without checking the shape again.
struct Event {
  double t = 0;
  Json line;
  // A missing key and a value that is not text both read as empty, so callers treat them like an
  // empty string.
  [[nodiscard]] std::string Text(const char* key) const {
    auto it = line.find(key);
    return it != line.end() && it->is_string() ? it->get<std::string>() : std::string();
  }
};

// A stretch of simulated time drawn as a bar. `kind` picks the colour in SpanColour and is written
// out as data-kind; `title` becomes the tooltip, in plain text that Render escapes.
struct Span {
  double from = 0, to = 0;
  std::string title;
  std::string kind;  // watched, early, banner, paused, focus, overlay
};

// A single moment in a row. `kind` picks the shape in MarkShape and is also written as a class
// name, so a new kind needs a shape there or it is drawn as a thin tick.
struct Mark {
  double t = 0;
  std::string kind;  // requested, shown, failed, granted, refused, revenue, won, lost, sample
  std::string title;
  std::string label;  // a short figure written beside the mark where there is room
};

// `name` is the key RowNamed searches by and the data-row value; `label` is what is written at the
// left. Marks are kept in the order Build meets them, which Render's label spacing relies on.
struct Row {
  std::string name;
  std::string label;
  std::vector<Mark> marks;
  std::vector<Span> spans;
};

// Serves both element text and quoted attribute values, hence the quotes. Each character is
// handled once, so the "&" of an entity just written is not escaped again.
std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      // The cast matters where char is signed: without it the bytes of UTF-8 letters would be
      // negative, fall below 0x20 and be dropped. A carriage return is dropped on purpose by the
      // same test.
      default:
        // Control characters are not allowed in XML 1.0 at all.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n') out += c;
    }
  }
  return out;
}

// Short times keep up to two decimals and long ones become minutes and seconds: 12.346 gives
// "12.35 s", 125.9 gives "2:05". There is no hours part, so 3725 gives "62:05".
std::string Clock(double t) {
  if (t == 0) t = 0;  // never "-0 s"
  if (t < 120) return fmt::format("{:g} s", std::round(t * 100) / 100);
  const auto whole = static_cast<long long>(std::floor(t));
  return fmt::format("{}:{:02}", whole / 60, whole % 60);
}

// About ten ticks: 1, 2 or 5 times a power of ten for short runs, whole minutes for long ones.
double TickStep(double span) {
  // The span must be above zero, because log10 is taken of it below; Render passes at least a
  // millisecond. A 600 s span gives raw 60 and a step of one minute; a 30 s span gives raw 3 and a
  // step of 5 s.
  const double raw = span / 10;
  if (span >= 120) {
    // Spans over ten days exceed even the largest entry, 1440 minutes, and fall through to the
    // powers of ten.
    for (double minutes : {0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 240.0, 480.0, 1440.0})
      if (raw <= minutes * 60) return minutes * 60;
  }
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (raw <= m * power) return m * power;
  // Reached when raw lies between 5 and 10 times the power: a span of 80 s gives raw 8 and a step
  // of 10 s.
  return 10 * power;
}

bool ReadEvents(std::string_view text, const std::string& name, std::vector<Event>& events, std::string& error) {
  // These are views into `text`, so its buffer must outlive the loops below. Blank lines at the
  // end are dropped first, so that the last entry is the last line with something on it.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  while (!lines.empty() && lines.back().find_first_not_of(" \t\r") == std::string_view::npos) lines.pop_back();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    // Blank lines inside the file are skipped but still counted by `i`, so an error names the line
    // number an editor shows.
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    Json json = Json::parse(line, nullptr, /*allow_exceptions=*/false);
    const bool last = i + 1 == lines.size();
    // The order of the tests matters: each lookup by key is made only after the value is known to
    // be an object that has the key.
    const bool ok = !json.is_discarded() && json.is_object() && json.contains("t") && json["t"].is_number() &&
                    json.contains("type") && json["type"].is_string() && std::isfinite(json["t"].get<double>());
    if (!ok) {
      // Forgiven only when the line does not parse at all and earlier events exist. A last line
      // such as {"t":1} is complete JSON of the wrong shape and remains an error.
      if (last && json.is_discarded() && !events.empty()) break;  // the cut last line of a killed run
      error = fmt::format("{}:{}: not a timeline line (a JSON object with \"t\" and \"type\")", name, i + 1);
      return false;
    }
    // Braces evaluate from left to right, so the time is read before `json` is moved away. Turning
    // this into a call with parentheses would lose that order.
    events.push_back(Event{json["t"].get<double>(), std::move(json)});
  }
  // An empty or all-blank timeline ends here, so Build can count on at least one event.
  if (events.empty()) {
    error = name + ": no timeline lines in it";
    return false;
  }
  return true;
}

// What the session (or the part of it drawn) adds up to, for the header.
struct FormatTotals {
  // Each counter is raised where its own event falls. An ad opened before the window and closed
  // inside it adds to `watched` or `closedEarly` but not to `shown`, so the figures need not add
  // up.
  int requested = 0, shown = 0, failed = 0, watched = 0, closedEarly = 0, paid = 0;
  double onScreen = 0;                          // seconds from opening to close
  std::map<std::string, std::int64_t> revenue;  // micros by currency
};

// `sends` includes sends whose value could not be read; those add nothing to `revenue`.
struct BucketTotals {
  int sends = 0;
  std::map<std::string, std::int64_t> revenue;  // micros by currency
};

struct Totals {
  int levelsWon = 0, levelsFailed = 0;
  int granted = 0, refused = 0;
  int pauses = 0;
  double pausedSeconds = 0;
  std::vector<std::pair<std::string, FormatTotals>> formats;  // the game's order, then others seen
  std::map<std::string, std::int64_t> revenue;                // micros by currency, every format
  int paid = 0;
  std::map<std::string, BucketTotals> buckets;  // by the bucket's store key
  // Finds the entry or appends an empty one, so the order of first requests is the order of the
  // header's table. The reference points into a vector: a later call that appends may leave it
  // dangling, so use it before asking for another format.
  [[nodiscard]] FormatTotals& Format(const std::string& name) {
    for (auto& [n, t] : formats)
      if (n == name) return t;
    return formats.emplace_back(name, FormatTotals{}).second;
  }
};

struct Picture {
  std::vector<std::pair<double, std::string>> scenes;  // start, name
  std::vector<Row> rows;
  // Covers the whole session, not just the window, since Render needs the sum reached before the
  // window starts.
  std::vector<std::pair<double, std::int64_t>> earned;  // cumulative paid micros after each impression
  std::string currency;                                 // of the cumulative line
  Totals totals;
  double start = 0, end = 0;  // the part drawn
  double sessionEnd = 0;
  std::size_t events = 0;
};

// Finds or appends like Totals::Format, with the same limit on how long the reference holds.
// `label` is used only when the row is new.
Row& RowNamed(std::vector<Row>& rows, const std::string& name, const std::string& label) {
  for (Row& row : rows)
    if (row.name == name) return row;
  return rows.emplace_back(Row{name, label, {}, {}});
}

// Amounts in different currencies are listed side by side with " + ", in the map's alphabetical
// order, and are not added together. No entries at all read as a zero without a currency.
std::string MoneyList(const std::map<std::string, std::int64_t>& byCurrency) {
  if (byCurrency.empty()) return MoneyText(0, "");
  std::string out;
  for (const auto& [currency, micros] : byCurrency) out += (out.empty() ? "" : " + ") + MoneyText(micros, currency);
  return out;
}

// A paid impression's value: the exact fields of a current timeline, else the network's "4000 USD".
bool PaidValue(const Event& e, std::int64_t& micros, std::string& currency) {
  auto value = e.line.find("valueMicros");
  // Only a whole number is taken. Once it is found, `detail` is not consulted, even if the
  // currency is missing and comes out empty.
  if (value != e.line.end() && value->is_number_integer()) {
    micros = value->get<std::int64_t>();
    currency = e.Text("currency");
    return true;
  }
  return ReadPaidDetail(e.Text("detail"), micros, currency);
}

// A revenue send's value in micros and its currency, from the event's parameters.
bool SentValue(const Event& e, std::int64_t& micros, std::string& currency) {
  // The parameters are JSON text held inside a JSON string, so they need a parse of their own.
  const Json params = Json::parse(e.Text("params"), nullptr, /*allow_exceptions=*/false);
  if (!params.is_object() || !params.contains("value") || !params["value"].is_number()) return false;
  const double value = params["value"].get<double>();
  // The limit keeps the product below in range: 9e12 times a million is 9e18, just under the
  // largest 64-bit integer, about 9.22e18. A value of 0.004 becomes 4000 micros.
  if (!std::isfinite(value) || std::fabs(value) > 9e12) return false;
  micros = std::llround(value * 1e6);
  currency = params.contains("currency") && params["currency"].is_string() ? params["currency"].get<std::string>() : "";
  return true;
}

// Closes the span open since `since` (then -1: none open) at `t`.
void EndSpan(Row& row, double& since, double t, std::string_view what, const char* kind) {
  // The title and the length need the old `since`, so it is reset last. Callers check that a span
  // is open before they call.
  row.spans.push_back(
      Span{since, t, fmt::format("{} {} to {} ({:.1f} s)", what, Clock(since), Clock(t), t - since), kind});
  since = -1;
}

Picture Build(const std::vector<Event>& events, const ReportWindow& window) {
  Picture p;
  // The greatest time counts, not that of the last line, and it is at least 0.
  for (const Event& e : events) p.sessionEnd = std::max(p.sessionEnd, e.t);
  p.start = window.from.value_or(0);
  // Without an end given, the window reaches at least one second past its start, so it has a
  // length even when it starts after the session: from 50 s in a 30 s session it runs to 51 s.
  p.end = window.to.value_or(std::max(p.sessionEnd, p.start + 1));
  // The small slack keeps an event that sits on an edge inside despite rounding. The window is
  // captured by reference, so both ends must be set before the first use.
  auto inside = [&p](double t) { return t >= p.start - 1e-9 && t <= p.end + 1e-9; };
  Totals& totals = p.totals;
  // Asking for each format creates its entry, which fixes the table's order and shows formats that
  // had no events.
  for (const char* format : kFormatRows) (void)totals.Format(format);
  for (const char* format : {"BANNER", "NATIVE"}) (void)totals.Format(format);  // banners earn too

  std::vector<Row> formats;
  for (const char* format : kFormatRows) (void)RowNamed(formats, format, format);
  std::vector<Row> banners;
  for (const char* kind : kBannerRows) (void)RowNamed(banners, kind, BannerLabel(kind));
  Row rewards{"rewards", "rewards", {}, {}};
  Row revenue{"revenue", "revenue sends", {}, {}};
  Row promotion{"CROSS_PROMOTION", "cross-promotion", {}, {}};
  Row levels{"levels", "levels", {}, {}};
  Row paused{"paused", "game paused", {}, {}};
  Row focus{"focus", "app without focus", {}, {}};
  Row overlay{"overlay", "overlay draws", {}, {}};
  std::map<std::string, double> bannerSince;  // kind -> when it reached the screen
  // Below zero means no span is open. Testing with >= 0 lets a span that began at 0 s count as
  // open.
  double overlaySince = -1, pausedSince = -1, focusSince = -1;
  struct Opened {
    double t = 0;
    std::string format;
  };
  std::map<std::string, Opened> opened;  // unit -> the full-screen ad on screen
  // The bucket a send empties is set to "0" in the same frame (just before the send).
  std::vector<std::string> zeroed;
  double zeroedAt = -1;
  std::int64_t earned = 0;

  // A span from `from` to `to`, counted in the part drawn.
  auto overlap = [&p](double from, double to) { return std::max(0.0, std::min(to, p.end) - std::max(from, p.start)); };

  // Nothing sorts the events, so spans, the earnings line and the bucket matching all rest on the
  // file being in time order. In each branch, whatever later events depend on is updated before
  // `counted` can end the turn.
  for (const Event& e : events) {
    const std::string type = e.Text("type");
    const bool counted = inside(e.t);
    if (type == "scene") {
      p.scenes.emplace_back(e.t, e.Text("name"));
    } else if (type == "ad") {
      const std::string format = e.Text("format");
      const std::string what = e.Text("event");
      if (format.empty()) continue;  // the SDK's own start-up
      if (what == "paid") {
        std::int64_t micros = 0;
        std::string currency;
        if (!PaidValue(e, micros, currency)) continue;
        // Summed before the window test, so the earnings line enters the window at the height it
        // had reached. Only the totals below depend on `counted`.
        earned += micros;
        if (p.currency.empty()) p.currency = currency;
        p.earned.emplace_back(e.t, earned);
        if (!counted) continue;
        FormatTotals& t = totals.Format(format);
        ++t.paid;
        t.revenue[currency] += micros;
        totals.revenue[currency] += micros;
        ++totals.paid;
        continue;
      }
      // This comes after the paid branch, so banner revenue has already been added up by now.
      if (format == "BANNER" || format == "NATIVE") continue;  // banners have rows of their own
      FormatTotals& t = totals.Format(format);
      Row& row = RowNamed(formats, format, format);
      if (what == "opening") {
        // A second opening of the same unit without a close in between replaces the first, start
        // time included.
        opened[e.Text("unit")] = Opened{e.t, format};
      } else if (what == "closed") {
        auto open = opened.find(e.Text("unit"));
        const bool watched = e.Text("detail") == "watched";
        // A close counts where it falls, even when its opening was not seen. The bar further down
        // needs both ends and is left out in that case.
        if (counted) ++(watched ? t.watched : t.closedEarly);
        if (open != opened.end()) {
          const double seconds = e.t - open->second.t;
          // Only the part inside the window is added: with a window of 10 to 20 s, an ad open from
          // 5 to 12 s adds 2 s. The bar itself keeps its full length, and its title tells the full
          // time.
          t.onScreen += overlap(open->second.t, e.t);
          row.spans.push_back(Span{open->second.t, e.t,
                                   fmt::format("{} on screen {} to {} ({:.1f} s), {}", format, Clock(open->second.t),
                                               Clock(e.t), seconds, watched ? "watched" : "closed early"),
                                   watched ? "watched" : "early"});
          // Erased last, because the span and its title are built through this iterator.
          opened.erase(open);
        }
      }
      // Other events, "closed" among them, leave the kind empty and get no mark. Once those are
      // gone, the last choice in the count below can only be "failed".
      std::string kind = what == "load"                                     ? "requested"
                         : what == "opening"                                ? "shown"
                         : what == "failedToLoad" || what == "failedToShow" ? "failed"
                                                                            : "";
      if (kind.empty() || !counted) continue;
      ++(kind == "requested" ? t.requested : kind == "shown" ? t.shown : t.failed);
      std::string title = fmt::format("{} {} at {}", format, what, Clock(e.t));
      if (std::string detail = e.Text("detail"); !detail.empty()) title += ": " + detail;
      row.marks.push_back(Mark{e.t, kind, std::move(title), {}});
    } else if (type == "reward") {
      if (!counted) continue;
      // A reward line without this key counts as refused.
      const bool granted = e.line.value("granted", false);
      ++(granted ? totals.granted : totals.refused);
      std::string title = fmt::format("{} reward at {}", e.Text("screen"), Clock(e.t));
      const std::string kind = e.Text("kind");
      title += granted ? " granted" + (kind.empty() ? std::string() : " (" + kind + ")") : " without reward";
      rewards.marks.push_back(Mark{e.t, granted ? "granted" : "refused", std::move(title), {}});
    } else if (type == "store") {
      const std::string key = e.Text("key");
      if (!key.starts_with("tROAS") || e.Text("value") != "0") continue;
      // A bucket emptied at an earlier time must not be matched to a later send, so a new time
      // starts a new list. Exact comparison works because events of one frame carry the same
      // number.
      if (e.t != zeroedAt) zeroed.clear();
      zeroedAt = e.t;
      zeroed.push_back(key);
    } else if (type == "analytics" && e.Text("name") == kRevenueEvent) {
      std::string bucket = "(bucket not known)";
      // Several buckets emptied in one frame are paired with the sends in order, first with first.
      // The pairing happens before the window test, so a send that is not counted still uses up
      // its bucket.
      if (e.t == zeroedAt && !zeroed.empty()) {
        bucket = zeroed.front();
        zeroed.erase(zeroed.begin());
      }
      if (!counted) continue;
      std::int64_t micros = 0;
      std::string currency;
      // A send whose value cannot be read is still counted and drawn; its tooltip then shows the
      // raw parameters and it gets no figure beside it.
      const bool read = SentValue(e, micros, currency);
      BucketTotals& b = totals.buckets[bucket];
      ++b.sends;
      if (read) b.revenue[currency] += micros;
      revenue.marks.push_back(Mark{
          e.t, "revenue",
          fmt::format("{} sent at {}: {}", bucket, Clock(e.t), read ? MoneyText(micros, currency) : e.Text("params")),
          read ? revenue::MicrosToText(micros) : std::string()});
    } else if (type == "analytics") {
      if (!counted) continue;
      // Both back-ends hear of the same dialog: one mark for it.
      const std::string report = PromotionReport(e.Text("params"));
      if (!report.empty() && (promotion.marks.empty() || promotion.marks.back().t != e.t))
        promotion.marks.push_back(Mark{e.t, "shown", fmt::format("{} dialog opened at {}", report, Clock(e.t)), {}});
    } else if (type == "level") {
      if (!counted) continue;
      const bool won = e.Text("result") == "win";
      ++(won ? totals.levelsWon : totals.levelsFailed);
      // The timeline counts levels from 0 and the picture from 1, so index 4 is written as level
      // 5.
      const int level = e.line.value("index", 0) + 1;
      levels.marks.push_back(Mark{
          e.t, won ? "won" : "lost",
          fmt::format("mode {} level {} {} at {}", e.line.value("mode", 0), level, won ? "won" : "failed", Clock(e.t)),
          std::to_string(level)});
    } else if (type == "timescale") {
      // The pause menu sets a tiny time scale; 0 and 1 are the game's own stops and starts.
      const double scale = e.line.value("value", 1.0);
      // A scale of 0.0001 counts as paused, while 0 does not.
      const bool pausedNow = scale > 0 && scale < 0.01;
      // A repeated tiny scale leaves the start alone, so one pause stays one span.
      if (pausedNow && pausedSince < 0) pausedSince = e.t;
      if (!pausedNow && pausedSince >= 0) {
        // The second test catches a pause of zero length inside the window, whose overlap is 0.
        // All of this must come before EndSpan, which resets the start to -1.
        if (overlap(pausedSince, e.t) > 0 || inside(pausedSince)) {
          ++totals.pauses;
          totals.pausedSeconds += overlap(pausedSince, e.t);
        }
        EndSpan(paused, pausedSince, e.t, "paused", "paused");
      }
    } else if (type == "log") {
      const std::string text = e.Text("text");
      // The two searches do not catch each other's text: "GAME UNPAUSED" does not contain "GAME
      // PAUSED", as "UN" stands between the words.
      if (text.find("GAME PAUSED") != std::string::npos && focusSince < 0) focusSince = e.t;
      if (text.find("GAME UNPAUSED") != std::string::npos && focusSince >= 0)
        EndSpan(focus, focusSince, e.t, "app without focus", "focus");
    } else if (type == "banner") {
      const std::string kind = e.Text("kind");
      const std::string what = e.Text("what");
      Row& row = RowNamed(banners, kind, BannerLabel(kind));
      auto open = bannerSince.find(kind);
      if (what == "shown") {
        // A repeated "shown" keeps the first start, so the banner stays one unbroken bar.
        if (open == bannerSince.end()) bannerSince.emplace(kind, e.t);
      } else if (what == "hidden" || what == "destroyed" || what == "requested" || what == "failed") {
        // A new request or a failure ends the visible bar just as hiding does. If the banner was
        // not on screen, there is nothing to end.
        if (open != bannerSince.end()) {
          row.spans.push_back(Span{open->second, e.t,
                                   fmt::format("{} banner on screen {} to {}", kind, Clock(open->second), Clock(e.t)),
                                   "banner"});
          bannerSince.erase(open);
        }
      }
      if ((what == "requested" || what == "failed") && counted)
        row.marks.push_back(Mark{e.t, what, fmt::format("{} banner {} at {}", kind, what, Clock(e.t)), {}});
    } else if (type == "overlay") {
      // An overlay line is a sample of the draw count. The span runs from the first sample above
      // zero to the next one at zero, and a missing count reads as zero.
      const bool drawing = e.line.value("draws", 0) > 0;
      if (drawing && overlaySince < 0) overlaySince = e.t;
      if (!drawing && overlaySince >= 0) {
        overlay.spans.push_back(
            Span{overlaySince, e.t, fmt::format("overlay drawn {} to {}", Clock(overlaySince), Clock(e.t)), "overlay"});
        overlaySince = -1;
      }
      if (drawing && counted) {
        overlay.marks.push_back(Mark{
            e.t,
            "sample",
            fmt::format("overlay at {}: {} draws, labels {}", Clock(e.t), e.line.value("draws", 0), e.Text("labels")),
            {}});
      }
    }
    if (counted) ++p.events;
  }
  // What is still on screen at the end runs to the end.
  const double last = p.sessionEnd;
  for (const auto& [kind, since] : bannerSince)
    RowNamed(banners, kind, BannerLabel(kind))
        .spans.push_back(Span{since, last, fmt::format("{} banner on screen from {}", kind, Clock(since)), "banner"});
  // An ad still open when the timeline stops adds its time on screen, but counts neither as
  // watched nor as closed early.
  for (const auto& [unit, o] : opened) {
    totals.Format(o.format).onScreen += overlap(o.t, last);
    RowNamed(formats, o.format, o.format)
        .spans.push_back(Span{o.t, last, fmt::format("{} on screen from {}", o.format, Clock(o.t)), "early"});
  }
  if (overlaySince >= 0)
    overlay.spans.push_back(
        Span{overlaySince, last, fmt::format("overlay drawn from {}", Clock(overlaySince)), "overlay"});
  if (pausedSince >= 0) {
    ++totals.pauses;
    totals.pausedSeconds += overlap(pausedSince, last);
    paused.spans.push_back(Span{pausedSince, last, fmt::format("paused from {}", Clock(pausedSince)), "paused"});
  }
  if (focusSince >= 0)
    focus.spans.push_back(Span{focusSince, last, fmt::format("app without focus from {}", Clock(focusSince)), "focus"});
  // Only what is in the part drawn.
  for (std::vector<Row>* group : {&formats, &banners})
    for (Row& row : *group) std::erase_if(row.spans, [&](const Span& s) { return s.to < p.start || s.from > p.end; });
  for (Row* row : {&paused, &focus, &overlay})
    std::erase_if(row->spans, [&](const Span& s) { return s.to < p.start || s.from > p.end; });

  // The order here is the order of the rows from top to bottom. The local rows are empty after the
  // move, so anything that still needs them must come before this point.
  p.rows = std::move(formats);
  p.rows.push_back(std::move(promotion));
  p.rows.push_back(std::move(rewards));
  p.rows.push_back(std::move(revenue));
  p.rows.push_back(std::move(levels));
  p.rows.push_back(std::move(paused));
  p.rows.push_back(std::move(focus));
  for (Row& row : banners) p.rows.push_back(std::move(row));
  p.rows.push_back(std::move(overlay));
  return p;
}

// Collects lines of markup as they are given; escaping is up to the caller. Take moves the text
// out, so it belongs at the end of the object's use.
class Svg {
 public:
  void Line(const std::string& text) {
    out_ += text;
    out_ += '\n';
  }
  [[nodiscard]] std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

// `x` and `y` are the centre. The row marks and the legend both come through here, which keeps the
// two alike.
std::string MarkShape(const std::string& kind, double x, double y) {
  const double m = kMark;
  // The radius is one less than the filled circle's because the stroke adds 0.75 outside: 4.75
  // against 5, nearly the same size.
  if (kind == "requested")
    return fmt::format(R"(<circle cx="{:.1f}" cy="{:.1f}" r="{}" fill="white" stroke="{}" stroke-width="1.5"/>)", x, y,
                       m - 1, kShownColour);
  if (kind == "shown")
    return fmt::format(R"(<circle cx="{:.1f}" cy="{:.1f}" r="{}" fill="{}"/>)", x, y, m, kShownColour);
  // A cross in two strokes. Around (100, 50) it goes from (95, 45) to (105, 55), jumps up to (105,
  // 45) and goes down to (95, 55).
  if (kind == "failed" || kind == "lost")
    return fmt::format(R"(<path d="M{:.1f} {:.1f}l{} {}m0 {}l{} {}" stroke="{}" stroke-width="2"/>)", x - m, y - m,
                       2 * m, 2 * m, -2 * m, -2 * m, 2 * m, kFailedColour);
  // A triangle with its point up: (100, 45), (105, 55), (95, 55) around (100, 50). It is filled
  // when granted and an outline when refused.
  if (kind == "granted" || kind == "refused")
    return fmt::format(R"(<path d="M{:.1f} {:.1f}l{} {}h{}z" fill="{}" stroke="{}" stroke-width="1.5"/>)", x, y - m, m,
                       2 * m, -2 * m, kind == "granted" ? kGrantedColour : "white",
                       kind == "granted" ? kGrantedColour : kRefusedColour);
  // A diamond, through the points 5 pixels above, right, below and left of the centre.
  if (kind == "revenue")
    return fmt::format(R"(<path d="M{:.1f} {:.1f}l{} {}l{} {}l{} {}z" fill="{}"/>)", x, y - m, m, m, -m, m, -m, -m,
                       kRevenueColour);
  if (kind == "won")
    return fmt::format(R"(<rect x="{:.1f}" y="{:.1f}" width="{}" height="{}" fill="{}"/>)", x - m + 1, y - m + 1,
                       2 * m - 2, 2 * m - 2, kGrantedColour);
  // An overlay sample: a thin tick.
  return fmt::format(R"(<path d="M{:.1f} {:.1f}v{}" stroke="{}" stroke-width="1"/>)", x, y - m, 2 * m, kOverlayColour);
}

// Span colours by what they show.
const char* SpanColour(const std::string& kind) {
  if (kind == "watched") return kGrantedColour;
  if (kind == "early") return kRefusedColour;
  if (kind == "paused") return kPausedColour;
  if (kind == "focus") return kFocusColour;
  if (kind == "overlay") return kOverlayColour;
  return kBannerColour;
}

// The header: the totals a monetization lead reads first, all as text.
double Header(Svg& svg, const Picture& p, const std::string& name, double y) {
  const Totals& t = p.totals;
  // The text is escaped, but `extra` goes in as it is: it must be finished attribute text that
  // begins with a space.
  auto text = [&svg](double x, double at, const std::string& s, const char* extra = "") {
    svg.Line(fmt::format(R"(<text x="{:.0f}" y="{:.0f}"{}>{}</text>)", x, at, extra, Escape(s)));
  };
  svg.Line(R"(<g id="totals">)");
  text(10, y, fmt::format("Zorv session: {}, {} of simulated time, {} events", name, Clock(p.sessionEnd), p.events),
       R"( font-size="16" font-weight="bold")");
  y += 22;
  // A window that covers the session is called whole even if it was given by hand.
  const bool whole = p.start <= 0 && p.end >= p.sessionEnd;
  text(10, y,
       fmt::format("{}: {} long; levels {} won, {} failed; rewards {} granted, {} without reward; {} pauses ({:.1f} s)",
                   whole ? "Whole session" : fmt::format("From {} to {}", Clock(p.start), Clock(p.end)),
                   Clock(p.end - p.start), t.levelsWon, t.levelsFailed, t.granted, t.refused, t.pauses,
                   t.pausedSeconds));
  y += 22;
  // Column positions, headings and cells are matched by index, nine of each, so a new column has
  // to be added to all three. Revenue stands last because a list of several currencies can grow to
  // the right.
  const double columns[] = {10, 200, 280, 345, 410, 480, 590, 690, 770};
  const char* heads[] = {"format",       "requested", "shown", "failed", "watched",
                         "closed early", "on screen", "paid",  "revenue"};
  for (std::size_t i = 0; i < std::size(heads); ++i) text(columns[i], y, heads[i], R"( font-weight="bold")");
  for (const auto& [format, f] : t.formats) {
    y += 16;
    // Build does not count these figures for banners in the format totals, so a dash is shown
    // where a 0 would claim that none were requested.
    const bool banner = format == "BANNER" || format == "NATIVE";
    const std::string cells[] = {format,
                                 banner ? "-" : std::to_string(f.requested),
                                 banner ? "-" : std::to_string(f.shown),
                                 banner ? "-" : std::to_string(f.failed),
                                 banner ? "-" : std::to_string(f.watched),
                                 banner ? "-" : std::to_string(f.closedEarly),
                                 banner ? "-" : fmt::format("{:.1f} s", f.onScreen),
                                 std::to_string(f.paid),
                                 MoneyList(f.revenue)};
    svg.Line(fmt::format(R"(<g class="total" data-format="{}">)", Escape(format)));
    for (std::size_t i = 0; i < std::size(cells); ++i) text(columns[i], y, cells[i]);
    svg.Line("</g>");
  }
  y += 20;
  text(10, y, fmt::format("Revenue in all: {} from {} paid impressions", MoneyList(t.revenue), t.paid),
       R"( font-weight="bold")");
  y += 18;
  std::string sent = "Revenue sent:";
  if (t.buckets.empty()) sent += " none";
  for (const auto& [bucket, b] : t.buckets)
    sent += fmt::format(" {} {} {}, {};", bucket, b.sends, b.sends == 1 ? "send" : "sends", MoneyList(b.revenue));
  // Each bucket ends in a semicolon and the last one is taken off here; "none" has no semicolon
  // and stays whole.
  if (sent.back() == ';') sent.pop_back();
  text(10, y, sent);
  svg.Line("</g>");
  return y + 12;
}

std::string Render(const Picture& p, const std::string& name) {
  const double start = p.start;
  // At least a millisecond, so that X does not divide by zero when a caller passes a window
  // without length.
  const double end = std::max(p.end, start + 1e-3);
  const double plot = kWidth - kLeft - kRight;
  // Times outside the window are pinned to the nearer edge, which cuts off bars that cross it. In
  // a window of 0 to 100 s, 50 s lands at 190 + 590 = 780.
  auto X = [&](double t) { return kLeft + (std::clamp(t, start, end) - start) / (end - start) * plot; };

  // The header goes into a buffer of its own, because the opening svg tag needs the full height
  // and that depends on how long the header turns out.
  Svg body;
  const double legendTop = Header(body, p, name, 22);
  const double top = legendTop + 70;        // the legend's three lines
  const double rowsTop = top + kRowHeight;  // the scenes row comes first
  const double chartTop = rowsTop + kRowHeight * static_cast<double>(p.rows.size());
  const double axisY = chartTop + kChartHeight;
  // With just the seeded formats and banners, the header ends at 228, the rows begin at 328,
  // fifteen rows of 30 bring the chart to 778 and the axis to 868, and the picture is 914 pixels
  // high.
  const double height = axisY + kAxisHeight;

  // The colour index is the number of scenes met so far, so colours follow first appearance, while
  // the legend lists the scenes in the map's alphabetical order.
  std::map<std::string, const char*> sceneColour;
  for (const auto& [t, scene] : p.scenes)
    if (!sceneColour.contains(scene))
      sceneColour.emplace(scene, kScenePalette[sceneColour.size() % std::size(kScenePalette)]);

  Svg svg;
  svg.Line(R"(<?xml version="1.0" encoding="UTF-8"?>)");
  svg.Line(
      fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" width="{0}" height="{1:.0f}" viewBox="0 0 {0} {1:.0f}" )"
                  R"(font-family="sans-serif" font-size="12">)",
                  kWidth, height));
  svg.Line(fmt::format(R"(<rect width="{}" height="{:.0f}" fill="white"/>)", kWidth, height));
  svg.Line(body.Take());

  // Legend: every mark and span as it is drawn, with its meaning beside it.
  svg.Line(R"(<g id="legend">)");
  struct Key {
    const char* kind;
    const char* text;
  };
  const Key keys[] = {{"requested", "ad requested"}, {"shown", "ad shown"},         {"failed", "load or show failed"},
                      {"granted", "reward granted"}, {"refused", "without reward"}, {"revenue", "revenue sent"},
                      {"won", "level won"},          {"lost", "level failed"}};
  const double keyY = legendTop + 12;
  double x = 10;
  // Eight keys of 150 pixels take 1200 of the 1400, so two more would still begin inside the
  // picture but leave no room to spare.
  for (const Key& k : keys) {
    svg.Line(fmt::format(R"(<g class="key" data-key="{}">{}<text x="{:.0f}" y="{:.0f}">{}</text></g>)", k.kind,
                         MarkShape(k.kind, x + kMark, keyY - 4), x + 2 * kMark + 5, keyY, k.text));
    x += 150;
  }
  const Key spans[] = {{"watched", "ad on screen, watched"},
                       {"early", "ad on screen, closed early"},
                       {"banner", "banner on screen"},
                       {"paused", "paused / without focus"},
                       {"overlay", "overlay drawing (ticks: samples)"}};
  x = 10;
  const double spanY = keyY + 20;
  for (const Key& k : spans) {
    svg.Line(fmt::format(R"(<g class="key" data-key="{}"><rect x="{:.0f}" y="{:.0f}" width="24" height="10" fill="{}" )"
                         R"(opacity="0.7"/><text x="{:.0f}" y="{:.0f}">{}</text></g>)",
                         k.kind, x, spanY - 9, SpanColour(k.kind), x + 30, spanY, k.text));
    x += 210;
  }
  const double sceneY = spanY + 20;
  svg.Line(fmt::format(R"(<text x="10" y="{:.0f}" fill="#444">scenes:</text>)", sceneY));
  x = 64;
  for (const auto& [scene, colour] : sceneColour) {
    if (x > kWidth - 120) break;  // the bands name them too
    svg.Line(
        fmt::format(R"(<g class="key" data-key="scene"><rect x="{:.0f}" y="{:.0f}" width="14" height="12" fill="{}" )"
                    R"(stroke="#999"/><text x="{:.0f}" y="{:.0f}">{}</text></g>)",
                    x, sceneY - 10, colour, x + 18, sceneY, Escape(scene)));
    // Text width cannot be measured here, so about 7 pixels a letter are assumed: "Menu" moves the
    // next key on by 26 + 28 = 54 pixels.
    x += 26 + 7.0 * static_cast<double>(scene.size());
  }
  svg.Line("</g>");

  // Scenes: a named band in the top row, carried faintly down behind every row.
  svg.Line(R"(<g id="scenes">)");
  svg.Line(fmt::format(R"(<text x="10" y="{:.1f}" font-weight="bold">scenes</text>)", top + kRowHeight / 2 + 4));
  for (std::size_t i = 0; i < p.scenes.size(); ++i) {
    const auto& [t, scene] = p.scenes[i];
    // A scene lasts until the next one begins; the last one runs to the end of the window or the
    // session, whichever is later.
    const double to = i + 1 < p.scenes.size() ? p.scenes[i + 1].first : std::max(end, p.sessionEnd);
    if (to < start || t > end) continue;
    // At least one pixel wide, so a very short scene can still be seen and pointed at.
    const double x0 = X(t), w = std::max(1.0, X(to) - x0);
    // SVG paints in document order, so these bands, which reach down to the axis, must be written
    // before the rows or they would cover them. The colour lookup finds an entry each time, as the
    // map was filled from the same list.
    svg.Line(fmt::format(R"(<rect class="scene" data-name="{}" x="{:.1f}" y="{:.1f}" width="{:.1f}" height="{:.1f}" )"
                         R"(fill="{}" stroke="#999" stroke-width="0.5"><title>{}</title></rect>)",
                         Escape(scene), x0, top + 2, w, axisY - top - 2, sceneColour[scene],
                         Escape(fmt::format("{} from {} to {}", scene, Clock(t), Clock(to)))));
    // The name is written only where it should fit: a six-letter name needs a band wider than 48
    // pixels. The tooltip gives the name in any case.
    if (w > 7.0 * static_cast<double>(scene.size()) + 6)
      svg.Line(
          fmt::format(R"(<text x="{:.1f}" y="{:.1f}">{}</text>)", x0 + 3, top + kRowHeight / 2 + 4, Escape(scene)));
  }
  svg.Line("</g>");

  for (std::size_t i = 0; i < p.rows.size(); ++i) {
    const Row& row = p.rows[i];
    const double rowTop = rowsTop + kRowHeight * static_cast<double>(i);
    const double mid = rowTop + kRowHeight / 2;
    svg.Line(fmt::format(R"(<g class="row" data-row="{}">)", Escape(row.name)));
    svg.Line(fmt::format(R"(<line x1="{}" y1="{:.1f}" x2="{}" y2="{:.1f}" stroke="#ccc"/>)", kLeft, rowTop,
                         kWidth - kRight, rowTop));
    svg.Line(fmt::format(R"(<text x="10" y="{:.1f}">{}</text>)", mid + 4, Escape(row.label)));
    // Bars are written before the marks, so that the marks lie on top and their tooltips can be
    // reached.
    for (const Span& s : row.spans)
      svg.Line(fmt::format(
          R"(<rect class="span" data-kind="{}" x="{:.1f}" y="{:.1f}" width="{:.1f}" height="{:.1f}" fill="{}" )"
          R"(opacity="{}"><title>{}</title></rect>)",
          s.kind, X(s.from), rowTop + 6, std::max(1.0, X(s.to) - X(s.from)), kRowHeight - 12, SpanColour(s.kind),
          s.kind == "overlay" ? "0.4" : "0.7", Escape(s.title)));
    // Labels are dropped where they would run into the one before, but the marks stay. A label of
    // five letters is taken to need 5.5 * 5 + 4 = 31.5 pixels. This relies on the marks being in
    // time order.
    double labelEnd = -1;  // where the last label written ends
    for (const Mark& m : row.marks) {
      svg.Line(fmt::format(R"(<g class="mark {}">{}<title>{}</title></g>)", m.kind, MarkShape(m.kind, X(m.t), mid),
                           Escape(m.title)));
      const double at = X(m.t) + kMark + 2;
      if (m.label.empty() || at < labelEnd) continue;
      svg.Line(fmt::format(R"(<text class="label" x="{:.1f}" y="{:.1f}" font-size="9" fill="#444">{}</text>)", at,
                           mid - 3, Escape(m.label)));
      labelEnd = at + 5.5 * static_cast<double>(m.label.size()) + 4;
    }
    svg.Line("</g>");
  }

  // Revenue earned so far (every paid impression), a step line over the part drawn.
  svg.Line(R"(<g id="cumulative">)");
  svg.Line(fmt::format(R"(<line x1="{}" y1="{:.1f}" x2="{}" y2="{:.1f}" stroke="#ccc"/>)", kLeft, chartTop,
                       kWidth - kRight, chartTop));
  svg.Line(fmt::format(R"(<text x="10" y="{:.1f}">revenue earned,</text>)", chartTop + 20));
  svg.Line(fmt::format(R"(<text x="10" y="{:.1f}">cumulative</text>)", chartTop + 34));
  // `before` is the sum reached when the window opens and `most` the sum at its end, which sets
  // the scale. With 1000 micros paid at 5, 15 and 25 s and a window of 10 to 20 s, they are 1000
  // and 2000.
  std::int64_t before = 0, most = 0;
  for (const auto& [t, total] : p.earned) {
    if (t < start) before = total;
    if (t <= end) most = total;
  }
  const double chartBottom = axisY - 8, chartHigh = chartTop + 14;
  // Without earnings the line lies flat along the bottom, and the test avoids a division by zero.
  // Otherwise the sum at the end reaches 68 pixels up (90 - 8 - 14), so half of it reaches 34.
  auto Y = [&](std::int64_t micros) {
    return most <= 0
               ? chartBottom
               : chartBottom - (chartBottom - chartHigh) * static_cast<double>(micros) / static_cast<double>(most);
  };
  std::string points = fmt::format("{:.1f},{:.1f}", X(start), Y(before));
  std::int64_t level = before;
  for (const auto& [t, total] : p.earned) {
    if (t < start || t > end) continue;
    // Two points for each payment: across to its time at the old level, then straight up to the
    // new one. Joining the sums directly would draw a slope, as if money came in between payments.
    points += fmt::format(" {0:.1f},{1:.1f} {0:.1f},{2:.1f}", X(t), Y(level), Y(total));
    level = total;
  }
  // Carries the last level on to the right edge; with no payment in the window this gives a level
  // line.
  points += fmt::format(" {:.1f},{:.1f}", X(end), Y(level));
  svg.Line(fmt::format(R"(<polyline class="earned" points="{}" fill="none" stroke="{}" stroke-width="2"/>)", points,
                       kRevenueColour));
  // The scale, inside the plot where the line starts low.
  svg.Line(fmt::format(R"(<text x="{:.1f}" y="{:.1f}" fill="#444">{}</text>)", kLeft + 4, chartHigh + 4,
                       Escape(MoneyText(most, p.currency))));
  svg.Line(
      fmt::format(R"(<text x="{:.1f}" y="{:.1f}" text-anchor="end" fill="#444">0</text>)", kLeft - 6, chartBottom + 4));
  // The text sits just above the end of the line, but is held below the top of the chart so that
  // it does not run into the rows.
  svg.Line(fmt::format(R"(<text class="earned-end" x="{:.1f}" y="{:.1f}" text-anchor="end">{}</text>)",
                       kWidth - kRight - 4, std::max(chartHigh + 4, Y(level) - 6),
                       Escape("earned by " + Clock(end) + ": " + MoneyText(level, p.currency))));
  svg.Line("</g>");

  // The time axis, with light lines up through the rows.
  svg.Line(R"(<g id="axis">)");
  svg.Line(fmt::format(R"(<line x1="{}" y1="{:.1f}" x2="{}" y2="{:.1f}" stroke="black"/>)", kLeft, axisY,
                       kWidth - kRight, axisY));
  const double step = TickStep(end - start);
  // Starts at the first multiple of the step inside the window: from 130 to 430 s the step is 30 s
  // and the first tick is at 150 s. The slack keeps ticks that fall on either edge despite
  // rounding.
  for (double t = std::ceil(start / step - 1e-9) * step; t <= end + step * 1e-9; t += step) {
    const double tx = X(t);
    svg.Line(fmt::format(R"(<line class="tick" x1="{0:.1f}" y1="{1:.1f}" x2="{0:.1f}" y2="{2:.1f}" stroke="#e4e4e4"/>)",
                         tx, top, axisY));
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

// Works on text alone and touches no file. `name` appears in the heading and in error messages. On
// failure the result is empty and `error` says why.
std::optional<std::string> RenderReport(std::string_view timeline, const std::string& name, std::string& error,
                                        const ReportWindow& window) {
  std::vector<Event> events;
  if (!ReadEvents(timeline, name, events, error)) return std::nullopt;
  return Render(Build(events, window), name);
}

// Returns 0 after help or a written picture and 2 for every failure. Arguments are read from left
// to right, so a bad one before --help is reported first.
int RunReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string input, output;
  ReportWindow window;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      out << kReportUsage
          << "Draws the timeline a `zorv play --timeline` run wrote as an SVG picture, with the session's totals;\n"
             "--from and --to draw and add up only that part of it (simulated seconds).\n";
      return 0;
    }
    if (a == "--from" || a == "--to") {
      double seconds = -1;
      // A missing value is read as empty text, which the test below refuses; the message then
      // leaves out its ", not ..." part.
      const char* text = i + 1 < args.size() ? args[i + 1].c_str() : "";
      char* end = nullptr;
      seconds = std::strtod(text, &end);
      // The empty test is needed because strtod stops at once on "" and would pass it as 0. "12x"
      // leaves an unread "x", and "inf" or "nan", which strtod accepts, are refused by isfinite.
      if (*text == '\0' || *end != '\0' || !std::isfinite(seconds) || seconds < 0) {
        err << "zorv report: " << a << " needs SECONDS, 0 or more" << (*text ? std::string(", not ") + text : "")
            << "\n"
            << kReportUsage;
        return 2;
      }
      ++i;
      (a == "--from" ? window.from : window.to) = seconds;
      continue;
    }
    if (a == "-o" || a == "--output") {
      if (i + 1 == args.size()) {
        err << "zorv report: " << a << " needs FILE.svg\n" << kReportUsage;
        return 2;
      }
      // Takes the next word whatever it looks like, even one with a leading dash. Given twice, the
      // last name counts.
      output = args[++i];
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      err << "zorv report: unknown option " << a << "\n" << kReportUsage;
      return 2;
    } else if (input.empty()) {
      // A lone "-" also comes here and is treated as an ordinary file name, not as standard input.
      input = a;
    } else {
      err << "zorv report: one TIMELINE only, got " << input << " and " << a << "\n" << kReportUsage;
      return 2;
    }
  }
  // Equal ends are refused too, since a part without length has no time scale.
  if (window.from && window.to && *window.to <= *window.from) {
    err << "zorv report: --to must come after --from\n" << kReportUsage;
    return 2;
  }
  if (input.empty() || output.empty()) {
    err << "zorv report: " << (input.empty() ? "no TIMELINE given" : "no -o FILE.svg given") << "\n" << kReportUsage;
    return 2;
  }
  std::error_code ec;
  // Asked first, because on some platforms a folder opens like a file and fails only when read.
  // With `ec` a missing path gives false instead of an exception, and the open below reports it.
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
  // Only a real read error counts here. An empty file sets the fail bit on `text` instead, and
  // ReadEvents then reports that it holds no lines.
  if (in.bad()) {
    err << "zorv report: cannot read " << input << "\n";
    return 2;
  }
  std::string error;
  std::optional<std::string> svg = RenderReport(text.str(), input, error, window);
  if (!svg) {
    err << "zorv report: " << error << "\n";
    return 2;
  }
  // Opened only after the picture is complete, because opening empties the file: a timeline that
  // cannot be drawn leaves an earlier picture as it was.
  std::ofstream file(output, std::ios::binary | std::ios::trunc);
  file << *svg;
  // Closing writes out what is still buffered, so the test after it catches a full disk as well as
  // a file that could not be opened.
  file.close();
  if (!file) {
    err << "zorv report: cannot write " << output << "\n";
    return 2;
  }
  out << "zorv report: wrote " << output << "\n";
  return 0;
}

}  // namespace zorv
