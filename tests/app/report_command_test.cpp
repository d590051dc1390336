/*
 * Draws recorded timelines as SVG and checks the picture, its totals and the command that writes
 * it to a file. One test records a real session first; the others use small timelines written out
 * by hand, so the expected numbers can be worked out from the lines. RenderReport takes the
 * timeline text and gives back a picture or an error, and RunReport adds the arguments, files and
 * exit code around it. The pictures are read back with two small regex readers, one for structure
 * and one for visible text.
 */
#include "app/report_command.h"

#include <gtest/gtest.h>
#include <unistd.h>  // getpid

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ads/ad_controller.h"
#include "app/game_session.h"
#include "platform/services/ads_sdk_sandbox.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;

// Makes an empty folder for the running test, under a parent named after the process id so that
// parallel test processes stay apart. It must be called from inside a test, since the name comes
// from the current test info. Callers remove the parent folder when they finish, which takes this
// one with it.
fs::path TestFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  auto dir = fs::path(::testing::TempDir()) / ("zorv-report-" + std::to_string(getpid())) / info->name();
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Reads the file as raw bytes. A file that cannot be opened gives an empty string, not an error.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Enough of an SVG reader to see its structure: every element with its attributes and the row
// group it sits in; the tags must nest.
struct Element {
  std::string tag;
  std::map<std::string, std::string> attributes;
  std::string row;  // data-row of the enclosing row group
  // A missing attribute reads as an empty string, so callers can ask any element for any name
  // without checking first.
  [[nodiscard]] std::string Attr(const std::string& name) const {
    auto it = attributes.find(name);
    return it == attributes.end() ? std::string() : it->second;
  }
};

// Walks the tags in document order and keeps a stack of the open ones, which gives both the
// nesting check and the enclosing row. Mismatches are reported as test failures from in here, so
// calling it is already a check.
std::vector<Element> ReadSvg(const std::string& svg) {
  std::vector<Element> elements;
  // Indices stay valid when the vector grows, where pointers to its elements would not.
  std::vector<std::size_t> open;  // indices into elements
  // The groups are the closing slash, the name, the attributes and the self-closing slash. The
  // attribute part is lazy so that a final slash lands in the last group. A letter must follow the
  // bracket, so the XML declaration is passed over.
  static const std::regex tag(R"(<(/?)([A-Za-z]+)([^>]*?)(/?)>)");
  static const std::regex attribute(R"re(([A-Za-z:-]+)="([^"]*)")re");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), tag); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    if (m[1] == "/") {
      EXPECT_FALSE(open.empty()) << "a closing tag with nothing open: " << m.str();
      // Stops here because back() on an empty stack is undefined.
      if (open.empty()) return elements;
      EXPECT_EQ(elements[open.back()].tag, m[2].str()) << "tags do not nest";
      open.pop_back();
      continue;
    }
    Element e;
    e.tag = m[2];
    // A named copy, because the regex iterator keeps pointing into the string it searches.
    const std::string attrs = m[3];
    for (auto a = std::sregex_iterator(attrs.begin(), attrs.end(), attribute); a != std::sregex_iterator(); ++a)
      e.attributes[(*a)[1]] = (*a)[2];
    // Runs from the outermost open element inwards, so the innermost row group wins. The element
    // itself is not on the stack yet and does not count as its own row.
    for (std::size_t i : open)
      if (elements[i].Attr("class") == "row") e.row = elements[i].Attr("data-row");
    elements.push_back(std::move(e));
    // A self-closed element such as a rect ending in a slash can hold no children and gets no
    // closing tag, so it is not put on the stack.
    if (m[4] != "/") open.push_back(elements.size() - 1);
  }
  EXPECT_TRUE(open.empty()) << "unclosed tags";
  return elements;
}

// A short run of the game with the bot playing, and a banner that shows and hides on the way.
TEST(Report, DrawsAShortRunWithScenesAsBandsAdsAsMarksAndBannersAsSpans) {
  const fs::path folder = TestFolder();
  SessionSettings settings;
  settings.fresh = true;
  settings.timeLimit = 40;
  settings.timeline = folder / "run.jsonl";
  {
    GameSession session(std::move(settings));
    // Start and End give a true value on failure, hence the false assertions around them.
    ASSERT_FALSE(session.Start());
    session.autoplay().SetEnabled(true);
    ASSERT_TRUE(session.Wait(5));
    AdsSdkSandbox* sdk = AdsSdkSandbox::Of(session.engine());
    ASSERT_NE(sdk, nullptr);
    // The controller may not exist at this point, in which case a made-up unit name serves for the
    // banner.
    const AdController* controller = AdController::instance.Get();
    auto banner = sdk->CreateBannerView(controller ? controller->ANDROID_Banner : "zorv-banner", AdSize::Standard(),
                                        AdPosition::Bottom);
    banner->Load(AdRequest{});
    ASSERT_TRUE(session.Wait(10));
    banner->Hide();
    session.RunToLimit();
    // Lets go of the banner while the session is still there, before End.
    banner.reset();
    EXPECT_FALSE(session.End());
  }
  std::string error;
  const std::optional<std::string> svg = RenderReport(ReadText(folder / "run.jsonl"), "run.jsonl", error);
  ASSERT_TRUE(svg) << error;
  // A failed render returns from the test above this line, so its timeline stays on disk to look
  // at.
  fs::remove_all(folder.parent_path());

  const std::vector<Element> elements = ReadSvg(*svg);
  ASSERT_FALSE(elements.empty());
  EXPECT_EQ(elements.front().tag, "svg");
  std::vector<std::string> rows;
  std::vector<std::string> scenes;
  std::vector<double> sceneStarts;
  std::map<std::string, std::multiset<std::string>> marks;  // row -> mark classes
  std::map<std::string, int> spans;
  std::set<std::string> groups, keys;
  int ticks = 0;
  for (const Element& e : elements) {
    const std::string cls = e.Attr("class");
    if (e.tag == "g" && cls == "row") rows.push_back(e.Attr("data-row"));
    if (e.tag == "g" && !e.Attr("id").empty()) groups.insert(e.Attr("id"));
    if (e.tag == "g" && cls == "key") keys.insert(e.Attr("data-key"));
    if (e.tag == "rect" && cls == "scene") {
      scenes.push_back(e.Attr("data-name"));
      // std::stod throws on an empty string, so a scene without a position or a width fails the
      // test too.
      sceneStarts.push_back(std::stod(e.Attr("x")));
      EXPECT_GT(std::stod(e.Attr("width")), 0) << e.Attr("data-name");
    }
    // The prefix is five characters long: "mark shown" is stored as "shown" under the row it sits
    // in.
    if (e.tag == "g" && cls.starts_with("mark ")) marks[e.row].insert(cls.substr(5));
    if (e.tag == "rect" && cls == "span") ++spans[e.row];
    if (e.tag == "line" && cls == "tick") ++ticks;
  }
  // The complete list in drawing order, so a row that is added, dropped or moved has to be changed
  // here as well. Rows without events are drawn too.
  EXPECT_EQ(rows, (std::vector<std::string>{"STATIC", "INTERSTITIAL", "REWARDED", "REWARDED_INTERSTITIAL", "OPEN_AD",
                                            "CROSS_PROMOTION", "rewards", "revenue", "levels", "paused", "focus",
                                            "banner", "adaptive", "native", "overlay"}));
  // Must be fatal: with fewer scenes the resize would pad the list with empty names.
  ASSERT_GE(scenes.size(), 4u);
  scenes.resize(4);  // how far the bot gets in the rest may change with the game
  EXPECT_EQ(scenes, (std::vector<std::string>{"AdsStartUp", "SplashLogo", "Loading", "MainMenu"}));
  // Covers the start of every scene drawn, not just the first four.
  EXPECT_TRUE(std::is_sorted(sceneStarts.begin(), sceneStarts.end()));
  EXPECT_TRUE(marks["INTERSTITIAL"].contains("requested"));
  EXPECT_TRUE(marks["INTERSTITIAL"].contains("shown"));
  EXPECT_TRUE(marks["REWARDED_INTERSTITIAL"].contains("shown"));
  EXPECT_TRUE(marks["rewards"].contains("granted"));
  EXPECT_TRUE(marks["banner"].contains("requested"));
  // Ours is on screen from its load until hidden; the game's own screens may add more.
  EXPECT_GE(spans["banner"], 1);
  // A row without spans has no entry, and the lookup then makes one holding 0.
  EXPECT_EQ(spans["adaptive"], 0);
  EXPECT_TRUE(groups.contains("legend") && groups.contains("axis") && groups.contains("scenes"));
  for (const char* key : {"requested", "shown", "failed", "granted", "refused", "revenue", "banner", "scene"})
    EXPECT_TRUE(keys.contains(key)) << key;
  EXPECT_GE(ticks, 4);
}

// The visible texts of an SVG, in order, and those of each format's line of the totals.
struct SvgTexts {
  std::vector<std::string> all;
  std::map<std::string, std::vector<std::string>> formats;
};

// Scans for three things only: the start of a totals group, the end of any group, and a text. The
// current format is remembered between matches and goes with each text until the group closes.
// This relies on a totals group holding no nested groups, since the first closing tag clears the
// format.
SvgTexts ReadTexts(const std::string& svg) {
  SvgTexts texts;
  static const std::regex item(R"re(<g class="total" data-format="([^"]*)">|</g>|<text[^>]*>([^<]*)</text>)re");
  std::string format;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), item); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    // The first capture takes part only when a totals group opens, which tells that match from the
    // other two.
    if (m[1].matched) {
      format = m[1];
    } else if (m.str() == "</g>") {
      format.clear();
    } else {
      texts.all.push_back(m[2]);
      if (!format.empty()) texts.formats[format].push_back(m[2]);
    }
  }
  return texts;
}

// A known session read back from its picture: every total is there as text, for the whole
// session and for a part of it, with money as the amount and its micros.
TEST(Report, TheHeaderShowsEveryTotalAsTextForTheSessionAndForAPart) {
  // The paid lines come in two shapes. The first carries its micros in a field of its own; the
  // others have only a detail such as "7000 USD", which the report reads as 7000 micros, or 0.007
  // USD. In all that is 4000 + 7000 + 300 = 11300 micros. The interstitial is open from 2 to 5,
  // giving 3.0 s, and the time scale stays near zero from 50 to 53.5, giving one pause of 3.5 s.
  const std::string timeline = R"tl({"t":0,"type":"scene","name":"MainMenu"}
{"t":1,"type":"ad","format":"INTERSTITIAL","event":"load","unit":"i"}
{"t":2,"type":"ad","format":"INTERSTITIAL","event":"opening","unit":"i"}
{"t":2,"type":"ad","format":"INTERSTITIAL","event":"paid","unit":"i","detail":"0.004 USD (4000 micros)","valueMicros":4000,"currency":"USD"}
{"t":5,"type":"ad","format":"INTERSTITIAL","event":"closed","unit":"i","detail":"early"}
{"t":10,"type":"ad","format":"REWARDED_INTERSTITIAL","event":"load","unit":"r"}
{"t":11,"type":"ad","format":"REWARDED_INTERSTITIAL","event":"opening","unit":"r"}
{"t":11,"type":"ad","format":"REWARDED_INTERSTITIAL","event":"paid","unit":"r","detail":"7000 USD"}
{"t":16,"type":"ad","format":"REWARDED_INTERSTITIAL","event":"closed","unit":"r","detail":"watched"}
{"t":16,"type":"store","key":"tROASREWARDED_INTERSTITIAL","value":"0"}
{"t":16,"type":"analytics","backend":"app","name":"paid_ad_impressions_new","params":"{\"value\":0.011,\"currency\":\"USD\"}"}
{"t":16.25,"type":"reward","screen":"hud","granted":true,"kind":"doubled"}
{"t":20,"type":"ad","format":"REWARDED_INTERSTITIAL","event":"failedToShow","unit":"r"}
{"t":30,"type":"level","mode":1,"index":0,"result":"win"}
{"t":40,"type":"level","mode":1,"index":1,"result":"fail"}
{"t":50,"type":"timescale","value":0.0001}
{"t":53.5,"type":"timescale","value":1.0}
{"t":60,"type":"ad","format":"BANNER","event":"paid","unit":"b","detail":"300 USD"}
)tl";
  using Cells = std::vector<std::string>;
  // One picture of the timeline above and the texts it must hold. In the second case the span from
  // 9 to 45 leaves out the interstitial, the pause and the banner. Its revenue is therefore 0.007
  // USD, yet the amount earned by 45 s is 0.011 USD, because that line counts from the start of
  // the session.
  struct Case {
    const char* name;
    // Left empty, it means the whole session.
    ReportWindow window;
    const char* summary;
    // Cells expected on the line of each format, in order and starting with its name. Formats not
    // listed are not checked. A banner shows dashes for everything but its paid count and revenue.
    std::map<std::string, Cells> formats;
    Cells lines;
  } cases[] = {
      {"whole",
       {},
       "Whole session: 60 s long; levels 1 won, 1 failed; rewards 1 granted, 0 without reward; 1 pauses (3.5 s)",
       {{"INTERSTITIAL", {"INTERSTITIAL", "1", "1", "0", "0", "1", "3.0 s", "1", "0.004 USD (4000 micros)"}},
        {"REWARDED_INTERSTITIAL",
         {"REWARDED_INTERSTITIAL", "1", "1", "1", "1", "0", "5.0 s", "1", "0.007 USD (7000 micros)"}},
        {"REWARDED", {"REWARDED", "0", "0", "0", "0", "0", "0.0 s", "0", "0 (0 micros)"}},
        {"BANNER", {"BANNER", "-", "-", "-", "-", "-", "-", "1", "0.0003 USD (300 micros)"}}},
       {"Revenue in all: 0.0113 USD (11300 micros) from 3 paid impressions",
        "Revenue sent: tROASREWARDED_INTERSTITIAL 1 send, 0.011 USD (11000 micros)",
        "earned by 60 s: 0.0113 USD (11300 micros)"}},
      {"from 9 s to 45 s",
       {9.0, 45.0},
       "From 9 s to 45 s: 36 s long; levels 1 won, 1 failed; rewards 1 granted, 0 without reward; 0 pauses (0.0 s)",
       {{"INTERSTITIAL", {"INTERSTITIAL", "0", "0", "0", "0", "0", "0.0 s", "0", "0 (0 micros)"}},
        {"REWARDED_INTERSTITIAL",
         {"REWARDED_INTERSTITIAL", "1", "1", "1", "1", "0", "5.0 s", "1", "0.007 USD (7000 micros)"}},
        {"BANNER", {"BANNER", "-", "-", "-", "-", "-", "-", "0", "0 (0 micros)"}}},
       {"Revenue in all: 0.007 USD (7000 micros) from 1 paid impressions",
        "Revenue sent: tROASREWARDED_INTERSTITIAL 1 send, 0.011 USD (11000 micros)",
        "earned by 45 s: 0.011 USD (11000 micros)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const std::optional<std::string> svg = RenderReport(timeline, "known.jsonl", error, c.window);
    ASSERT_TRUE(svg) << error;
    const SvgTexts texts = ReadTexts(*svg);
    // Looks for a whole text equal to the given one; part of a longer text does not count.
    auto shown = [&](const std::string& text) {
      return std::find(texts.all.begin(), texts.all.end(), text) != texts.all.end();
    };
    EXPECT_TRUE(shown(c.summary)) << ::testing::PrintToString(texts.all);
    for (const auto& [format, cells] : c.formats) {
      SCOPED_TRACE(format);
      auto it = texts.formats.find(format);
      // Ends the test if the format has no line, as the iterator could not be dereferenced.
      ASSERT_NE(it, texts.formats.end());
      EXPECT_EQ(it->second, cells);
    }
    for (const std::string& line : c.lines) EXPECT_TRUE(shown(line)) << line;
  }
}

TEST(Report, FromAndToMustBeSecondsInOrder) {
  const fs::path folder = TestFolder();
  const std::string timeline = (folder / "t.jsonl").string();
  std::ofstream(timeline) << "{\"t\":0,\"type\":\"scene\",\"name\":\"A\"}\n";
  const std::string svg = (folder / "t.svg").string();
  // Arguments and the first error line they must give; an empty message means success. The first
  // window, 10 to 20, lies wholly after the only event at 0 and is still accepted.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{timeline, "-o", svg, "--from", "10", "--to", "20"}, ""},
      {{timeline, "-o", svg, "--from", "soon"}, "zorv report: --from needs SECONDS, 0 or more, not soon"},
      {{timeline, "-o", svg, "--to"}, "zorv report: --to needs SECONDS, 0 or more"},
      {{timeline, "-o", svg, "--from", "-1"}, "zorv report: --from needs SECONDS, 0 or more, not -1"},
      {{timeline, "-o", svg, "--from", "20", "--to", "10"}, "zorv report: --to must come after --from"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(message);
    std::ostringstream out, err;
    // The first character of the message decides: the terminator of an empty one means exit code
    // 0, anything else 2.
    EXPECT_EQ(RunReport(args, out, err), *message ? 2 : 0);
    // With no error output, find gives npos and substr returns the empty string, which matches the
    // empty message.
    EXPECT_EQ(err.str().substr(0, err.str().find('\n')), message);
  }
  fs::remove_all(folder.parent_path());
}

// A promotion dialog stands in for an ad: both analytics back-ends report it, one mark shows it.
TEST(Report, ACrossPromotionDialogIsOneMarkOnItsRow) {
  // The raw strings keep the backslashes that the nested JSON needs, so the line breaks must come
  // from ordinary strings in between. The two lines at 4.5 are the same dialog told by both
  // back-ends under different keys. The STATIC line at 6 must add no mark.
  const char* timeline =
      R"({"t":0,"type":"scene","name":"Loading"})"
      "\n"
      R"({"t":4.5,"type":"analytics","backend":"app","name":"Ads_Analysis","params":"{\"Ads\":\"CP_INTERSTITIAL\"}"})"
      "\n"
      R"({"t":4.5,"type":"analytics","backend":"engine","name":"Ads_Analysis","params":"{\"0.1.0\":\"CP_INTERSTITIAL\"}"})"
      "\n"
      R"({"t":6,"type":"analytics","backend":"app","name":"Ads_Analysis","params":"{\"Ads\":\"STATIC\"}"})"
      "\n";
  std::string error;
  const std::optional<std::string> svg = RenderReport(timeline, "t.jsonl", error);
  ASSERT_TRUE(svg) << error;
  int marks = 0;
  for (const Element& e : ReadSvg(*svg))
    if (e.tag == "g" && e.Attr("class").starts_with("mark ")) {
      EXPECT_EQ(e.row, "CROSS_PROMOTION");
      EXPECT_EQ(e.Attr("class"), "mark shown");
      ++marks;
    }
  EXPECT_EQ(marks, 1);
}

TEST(Report, ABadTimelineIsOneLineNamingWhereAndACutLastLineIsDropped) {
  struct Case {
    const char* text;
    const char* error;  // empty: it draws
  };
  // Line numbers in the messages start at 1. A broken line that ends in a newline spoils the whole
  // timeline, while an unfinished last line is left out and the rest is drawn. An unknown ad
  // format, or a scene name with markup characters, does not stop the drawing.
  const Case cases[] = {
      {"", "t.jsonl: no timeline lines in it"},
      {"\n\n", "t.jsonl: no timeline lines in it"},
      {"{\"t\":0,\"type\":\"scene\",\"name\":\"A\"}\nnot json\n{\"t\":2,\"type\":\"quit\"}\n",
       "t.jsonl:2: not a timeline line (a JSON object with \"t\" and \"type\")"},
      {"[1,2]\n", "t.jsonl:1: not a timeline line (a JSON object with \"t\" and \"type\")"},
      {"{\"type\":\"scene\"}\n", "t.jsonl:1: not a timeline line (a JSON object with \"t\" and \"type\")"},
      {"{\"t\":\"soon\",\"type\":\"scene\"}\n",
       "t.jsonl:1: not a timeline line (a JSON object with \"t\" and \"type\")"},
      {"{\"t\":0,\"type\":\"scene\",\"name\":\"A\"}\n{\"t\":1.5,\"ty", ""},
      {"{\"t\":0,\"type\":\"scene\",\"name\":\"A<&>\"}\n{\"t\":3,\"type\":\"ad\",\"format\":\"ODD\",\"event\":\"load\"}"
       "\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const std::optional<std::string> svg = RenderReport(c.text, "t.jsonl", error);
    EXPECT_EQ(error, c.error);
    // Exactly one of the two comes back: a picture with an empty error, or an error and no
    // picture.
    EXPECT_EQ(svg.has_value(), *c.error == '\0');
    if (svg) {
      // Reading it back also checks that the tags nest.
      const std::vector<Element> elements = ReadSvg(*svg);
      EXPECT_FALSE(elements.empty());
    }
  }
}

TEST(Report, TheCommandWantsATimelineAndAnOutputAndSaysWhatIsWrongInOneLine) {
  const fs::path folder = TestFolder();
  const std::string timeline = (folder / "t.jsonl").string();
  std::ofstream(timeline) << "{\"t\":0,\"type\":\"scene\",\"name\":\"A\"}\n";
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* err;  // the first line of the error output
  };
  const std::string svg = (folder / "t.svg").string();
  // The good case writes the SVG. In the later ones a message may go on with a path or a reason,
  // so only its beginning is given.
  const Case cases[] = {
      {{timeline, "-o", svg}, 0, ""},
      {{timeline}, 2, "zorv report: no -o FILE.svg given"},
      {{"-o", svg}, 2, "zorv report: no TIMELINE given"},
      {{timeline, "-o"}, 2, "zorv report: -o needs FILE.svg"},
      {{timeline, "--wide", "-o", svg}, 2, "zorv report: unknown option --wide"},
      {{(folder / "missing.jsonl").string(), "-o", svg}, 2, "zorv report: cannot read " /* then the name */},
      {{folder.string(), "-o", svg}, 2, "zorv report: "},
      {{timeline, "-o", (folder / "no-such-folder" / "t.svg").string()}, 2, "zorv report: cannot write "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    std::ostringstream out, err;
    EXPECT_EQ(RunReport(c.args, out, err), c.exitCode);
    const std::string firstLine = err.str().substr(0, err.str().find('\n'));
    // An empty expectation matches any text, which is why the successful case checks below that
    // nothing was printed.
    EXPECT_TRUE(firstLine.starts_with(c.err)) << err.str();
    if (c.exitCode == 0) {
      EXPECT_TRUE(err.str().empty());
      // Reads the file back to show that the picture reached the disk and not just that the exit
      // code was 0.
      EXPECT_TRUE(ReadText(svg).starts_with("<?xml"));
    }
  }
  fs::remove_all(folder.parent_path());
}

}  // namespace
}  // namespace zorv
