/*
 * Pins down how scenario text becomes commands, from raw input up to a whole script.
 * ReadScenarioLine cuts a stream into lines of bounded length, SplitScenarioWords breaks a line
 * into words, ParseScenarioLine turns a line into a command, nothing or an error, and
 * ParseScenario gathers numbered steps and errors for a whole text. The tests take these stages
 * separately and need no running game. Commands are compared through the Show functions, so a
 * field that Show left out would go untested.
 */
#include "app/scenario.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zorv {
namespace {

struct GoodLine {
  const char* line;
  ScenarioCommand want;
};

// Commands have no equality; compare through a printable form of what was read.
std::string Show(const StoreValue& v) { return std::to_string(static_cast<int>(v.kind)) + ":" + v.ToText(); }
// std::visit picks the overload for the command the variant holds and needs one for every
// alternative, so a new command type without a line here stops the test from compiling. Wordings
// must stay distinct, or two different commands would compare equal.
std::string Show(const ScenarioCommand& c) {
  struct {
    // std::to_string prints six decimals, so 7.1 becomes 7.100000 and a difference too small for
    // six decimals would go unnoticed.
    std::string operator()(const cmd::Wait& x) { return "wait " + std::to_string(x.seconds); }
    std::string operator()(const cmd::Frames& x) { return "frames " + std::to_string(x.count); }
    // Brackets make empty arguments and stray spaces visible: press quitGame reads as press
    // [quitGame][], with the second pair empty.
    std::string operator()(const cmd::Press& x) { return "press [" + x.op + "][" + x.arg + "]"; }
    std::string operator()(const cmd::Slide& x) { return "slide [" + x.name + "] " + std::to_string(x.value); }
    // The value carries its kind as a number before the colon, so an int 1 and a float 1 differ
    // even if their text is the same.
    std::string operator()(const cmd::Set& x) { return "set [" + x.key + "] " + Show(x.value); }
    std::string operator()(const cmd::ExpectScene& x) { return "scene [" + x.name + "]"; }
    std::string operator()(const cmd::ExpectShown& x) { return "shown [" + x.name + "]"; }
    std::string operator()(const cmd::ExpectHidden& x) { return "hidden [" + x.name + "]"; }
    std::string operator()(const cmd::ExpectText& x) { return "text [" + x.name + "][" + x.text + "]"; }
    std::string operator()(const cmd::ExpectValue& x) { return "value [" + x.key + "] " + Show(x.value); }
    // present separates expect log from expect no log, which share this type and would otherwise
    // look alike.
    std::string operator()(const cmd::ExpectLog& x) {
      return std::string(x.present ? "log" : "nolog") + " [" + x.text + "]";
    }
    std::string operator()(const cmd::ExpectTimescale& x) { return "timescale " + std::to_string(x.value); }
    std::string operator()(const cmd::Focus& x) { return std::string("focus ") + (x.on ? "on" : "off"); }
    std::string operator()(const cmd::Pause& x) { return std::string("pause ") + (x.on ? "on" : "off"); }
    std::string operator()(const cmd::Quit&) { return "quit"; }
    std::string operator()(const cmd::Autoplay& x) { return std::string("autoplay ") + (x.on ? "on" : "off"); }
    std::string operator()(const cmd::Move& x) { return "move " + std::to_string(x.x) + " " + std::to_string(x.z); }
    std::string operator()(const cmd::Turn& x) { return "turn " + std::to_string(x.degrees); }
    std::string operator()(const cmd::Aim&) { return "aim"; }
    std::string operator()(const cmd::Fire& x) { return std::string("fire ") + (x.on ? "on" : "off"); }
    std::string operator()(const cmd::Rocket&) { return "rocket"; }
    std::string operator()(const cmd::Vehicle& x) { return x.enter ? "enter" : "leave"; }
    std::string operator()(const cmd::Hold& x) { return "hold " + x.name; }
    std::string operator()(const cmd::Release& x) { return "release " + x.name; }
    std::string operator()(const cmd::Skill& x) { return "skill " + std::to_string(x.value); }
    std::string operator()(const cmd::Network& x) { return std::string("network ") + (x.on ? "on" : "off"); }
    std::string operator()(const cmd::Remote& x) { return "remote [" + x.key + "][" + x.value + "]"; }
    std::string operator()(const cmd::Ad& x) { return "ad " + std::to_string(static_cast<int>(x.action)); }
    std::string operator()(const cmd::ExpectAd& x) {
      return "expect ad [" + x.format + "] " + std::to_string(static_cast<int>(x.state));
    }
    std::string operator()(const cmd::ExpectEvent& x) { return "event [" + x.name + "]"; }
    std::string operator()(const cmd::ExpectBanner& x) {
      return "banner " + x.kind + " " + std::to_string(static_cast<int>(x.state));
    }
    std::string operator()(const cmd::ExpectOverlay& x) { return "overlay [" + x.label + "]"; }
    std::string operator()(const cmd::Rate& x) { return "rate " + std::to_string(x.stars); }
    std::string operator()(const cmd::Screenshot& x) { return "screenshot [" + x.file + "]"; }
    std::string operator()(const cmd::Invariants& x) { return std::string("invariants ") + (x.on ? "on" : "off"); }
  } show;
  return std::visit(show, c);
}

TEST(ScenarioLine, ReadsEveryCommand) {
  // A # inside quotes is text, while outside them it starts a comment, and an escaped quote inside
  // quotes gives a plain one. Some words stand for values: ad fail alone means fail load, careless
  // is 0 and perfect is 1, move forward is x 0 and z 1, move left is x -1 and z 0. Ad formats may
  // be written in lower case and are stored in capitals.
  const GoodLine cases[] = {
      {"wait 7.1", cmd::Wait{7.1}},
      {"screenshot \"docs/main menu.png\"", cmd::Screenshot{"docs/main menu.png"}},
      {"  wait 0   # settle", cmd::Wait{0}},
      {"frames 3", cmd::Frames{3}},
      {"invariants on", cmd::Invariants{true}},
      {"press gotoLevelSelection 1", cmd::Press{"gotoLevelSelection", "1"}},
      {"press quitGame", cmd::Press{"quitGame", ""}},
      {"press openUrl \"https://x.y/a b\"", cmd::Press{"openUrl", "https://x.y/a b"}},
      {"slide MusicSlider 0.25", cmd::Slide{"MusicSlider", 0.25f}},
      {"set int Coins -40", cmd::Set{"Coins", StoreValue::Int(-40)}},
      {"set float MusicVolume 0.5", cmd::Set{"MusicVolume", StoreValue::Float(0.5f)}},
      {"set string Name \"Ada L\"", cmd::Set{"Name", StoreValue::String("Ada L")}},
      {"expect scene \"GamePlay 3-New\"", cmd::ExpectScene{"GamePlay 3-New"}},
      {"expect shown SettingPnl", cmd::ExpectShown{"SettingPnl"}},
      {"expect hidden ExitPanel", cmd::ExpectHidden{"ExitPanel"}},
      {"expect text CoinsText \"1 250\"", cmd::ExpectText{"CoinsText", "1 250"}},
      {"expect text Title \"\"", cmd::ExpectText{"Title", ""}},
      {"expect text Hash \"#1 \\\"best\\\"\"", cmd::ExpectText{"Hash", "#1 \"best\""}},
      {"expect int Coins 100", cmd::ExpectValue{"Coins", StoreValue::Int(100)}},
      {"expect float GameVolume 1", cmd::ExpectValue{"GameVolume", StoreValue::Float(1.0f)}},
      {"expect string Mode hard", cmd::ExpectValue{"Mode", StoreValue::String("hard")}},
      {"expect log \"Loading done\"", cmd::ExpectLog{"Loading done", true}},
      {"expect no log error", cmd::ExpectLog{"error", false}},
      {"expect timescale 0", cmd::ExpectTimescale{0}},
      {"focus off", cmd::Focus{false}},
      {"pause on", cmd::Pause{true}},
      {"autoplay on", cmd::Autoplay{true}},
      {"hold AccelerateBtn", cmd::Hold{"AccelerateBtn"}},
      {"release \"Brake Btn\"", cmd::Release{"Brake Btn"}},
      {"skill careless", cmd::Skill{0.0f}},
      {"skill perfect", cmd::Skill{1.0f}},
      {"skill 0.3", cmd::Skill{0.3f}},
      {"network off", cmd::Network{false}},
      {"remote PlayButtonAd true", cmd::Remote{"PlayButtonAd", "true"}},
      {"remote doc \"{\\\"platform\\\": 1}\"", cmd::Remote{"doc", "{\"platform\": 1}"}},
      {"quit", cmd::Quit{}},
      {"move forward", cmd::Move{0, 1}},
      {"move left", cmd::Move{-1, 0}},
      {"move stop", cmd::Move{0, 0}},
      {"move 0.5 -1", cmd::Move{0.5f, -1}},
      {"turn -90", cmd::Turn{-90}},
      {"aim", cmd::Aim{}},
      {"fire on", cmd::Fire{true}},
      {"fire off", cmd::Fire{false}},
      {"rocket", cmd::Rocket{}},
      {"enter", cmd::Vehicle{true}},
      {"leave", cmd::Vehicle{false}},
      {"ad close", cmd::Ad{cmd::Ad::Action::Close}},
      {"ad earn", cmd::Ad{cmd::Ad::Action::Earn}},
      {"ad fail", cmd::Ad{cmd::Ad::Action::FailLoad}},
      {"ad fail load", cmd::Ad{cmd::Ad::Action::FailLoad}},
      {"ad fail show", cmd::Ad{cmd::Ad::Action::FailShow}},
      {"expect ad INTERSTITIAL shown", cmd::ExpectAd{"INTERSTITIAL", cmd::ExpectAd::State::Shown}},
      {"expect ad rewarded_interstitial loaded", cmd::ExpectAd{"REWARDED_INTERSTITIAL", cmd::ExpectAd::State::Loaded}},
      {"expect ad STATIC none", cmd::ExpectAd{"STATIC", cmd::ExpectAd::State::None}},
      {"expect event \"Ads_Analysis\"", cmd::ExpectEvent{"Ads_Analysis"}},
      {"expect ad open_ad shown", cmd::ExpectAd{"OPEN_AD", cmd::ExpectAd::State::Shown}},
      {"expect banner banner shown", cmd::ExpectBanner{"banner", cmd::ExpectBanner::State::Shown}},
      {"expect banner adaptive hidden", cmd::ExpectBanner{"adaptive", cmd::ExpectBanner::State::Hidden}},
      {"expect banner native none", cmd::ExpectBanner{"native", cmd::ExpectBanner::State::None}},
      {"expect overlay \"AD\"", cmd::ExpectOverlay{"AD"}},
      {"expect overlay \"two words\"", cmd::ExpectOverlay{"two words"}},
      {"rate 1", cmd::Rate{1}},
      {"rate 5", cmd::Rate{5}},
  };
  for (const GoodLine& c : cases) {
    SCOPED_TRACE(c.line);
    LineParse parsed = ParseScenarioLine(c.line);
    ASSERT_TRUE(parsed.Ok()) << parsed.error;
    // Ok alone is not enough: a blank line is Ok as well but holds no command, and the comparison
    // below dereferences the optional.
    ASSERT_TRUE(parsed.command.has_value());
    EXPECT_EQ(Show(*parsed.command), Show(c.want));
  }
}

TEST(ScenarioLine, BlankAndCommentLinesHoldNoCommand) {
  // A lone carriage return is what an empty line with Windows line endings leaves once the newline
  // is cut off, so it must count as blank.
  for (const char* line : {"", "   ", "\t", "# a note", "   # wait 3", "\r"}) {
    SCOPED_TRACE(line);
    LineParse parsed = ParseScenarioLine(line);
    EXPECT_TRUE(parsed.Ok()) << parsed.error;
    EXPECT_FALSE(parsed.command.has_value());
  }
}

TEST(ScenarioLine, NamesTheProblemWithABadLine) {
  struct Bad {
    const char* line;
    // A part of the error, not the whole, so the wording around it may change without touching the
    // table.
    const char* mentions;
  };
  // Several rows sit just past a limit. 315576001 is one second more than ten years of 365.25
  // days, as 10 * 365.25 * 86400 = 315576000; 2147483648 is one above the largest 32-bit int; rate
  // refuses 0 and 6 on either side of its range. Others guard against half-read numbers: 2s and
  // 1.5 frames are refused, not taken as 2 and 1.
  const Bad cases[] = {
      {"jump 3", "unknown command 'jump'"},
      {"ad", "ad needs close, earn or fail [load|show]"},
      {"ad skip", "ad needs close, earn or fail, got 'skip'"},
      {"ad fail twice", "ad fail takes load or show, got 'twice'"},
      {"ad close now", "unexpected 'now' after ad"},
      {"expect ad BANNER shown",
       "expect ad needs STATIC, INTERSTITIAL, REWARDED, REWARDED_INTERSTITIAL or OPEN_AD, got 'BANNER'"},
      {"expect banner", "expect banner needs KIND shown|hidden|none"},
      {"expect banner smart shown", "expect banner needs banner, adaptive or native, got 'smart'"},
      {"expect banner native", "expect banner needs shown, hidden or none"},
      {"expect banner native loaded", "expect banner needs shown, hidden or none, got 'loaded'"},
      {"expect banner native shown now", "unexpected 'now' after expect banner"},
      {"expect overlay", "expect overlay needs \"LABEL\""},
      {"expect overlay AD BG", "unexpected 'BG' after expect overlay"},
      {"rate", "rate needs N (1 to 5 stars)"},
      {"rate 0", "rate takes 1 to 5 stars, got '0'"},
      {"rate 6", "rate takes 1 to 5 stars, got '6'"},
      {"rate five", "rate takes 1 to 5 stars, got 'five'"},
      {"rate 5 4", "unexpected '4' after rate"},
      {"expect ad REWARDED", "expect ad needs shown, loaded or none"},
      {"expect ad REWARDED ready", "expect ad needs shown, loaded or none, got 'ready'"},
      {"expect event", "expect event needs \"NAME\""},
      {"wait", "wait needs SECONDS"},
      {"wait -1", "'-1' is not a number of seconds"},
      {"wait 2s", "'2s' is not a number of seconds"},
      {"wait nan", "'nan' is not a number"},
      {"wait 1 2", "unexpected '2' after wait"},
      {"wait 315576001", "more than 10 simulated years"},
      {"move up", "move needs forward, back, left, right, stop or X Z, got 'up'"},
      {"move 2 0", "move X Z takes values from -1 to 1"},
      {"fire", "fire needs on or off"},
      {"frames 1.5", "'1.5' is not a number of frames"},
      {"frames -2", "'-2' is not a number of frames"},
      {"press", "press needs OPERATION"},
      {"press a b c", "unexpected 'c'"},
      {"slide Volume", "needs VALUE"},
      {"slide Volume loud", "'loud' is not a number"},
      {"set bool Sound 1", "set needs int, float or string, got 'bool'"},
      {"set int Coins 2147483648", "not a whole number in the int range"},
      {"set int Coins 1.5", "not a whole number"},
      {"set string Name", "needs VALUE"},
      {"expect", "expect needs what to check"},
      {"expect colour Logo red", "unknown expectation 'colour'"},
      {"expect scene", "expect scene needs NAME"},
      {"expect text Title", "needs \"TEXT\""},
      {"expect float Volume x", "'x' is not a number"},
      {"expect no text a", "expect no needs log"},
      {"expect log", "expect log needs \"TEXT\""},
      {"expect timescale fast", "'fast' is not a number"},
      {"focus maybe", "expected on or off, got 'maybe'"},
      {"pause", "pause needs on or off"},
      {"network maybe", "expected on or off, got 'maybe'"},
      {"remote PlayButtonAd", "remote needs KEY VALUE"},
      {"remote a b c", "unexpected 'c'"},
      {"quit now", "unexpected 'now' after quit"},
      {"hold", "hold needs NAME"},
      {"release A B", "unexpected 'B' after release"},
      {"skill", "skill needs careless, perfect or a number"},
      {"skill 1.5", "expected careless, perfect or a number from 0 to 1, got '1.5'"},
      {"skill sloppy", "got 'sloppy'"},
      {"expect text Title \"unfinished", "unterminated quote"},
      {"expect text Title \"a\"b", "closing quote must be followed by a space"},
      {"expect text Title a\"b\"", "a quote inside a word"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.line);
    LineParse parsed = ParseScenarioLine(c.line);
    EXPECT_FALSE(parsed.Ok());
    // An error comes without a command, so a caller cannot run a line that was read halfway.
    EXPECT_FALSE(parsed.command.has_value());
    EXPECT_NE(parsed.error.find(c.mentions), std::string::npos) << parsed.error;
  }
}

TEST(Scenario, KeepsLineNumbersAndReportsEveryBadLine) {
  const char* text =
      "# cold start\n"
      "expect scene SplashLogo\n"
      "\n"
      "wait 7.1\r\n"
      "wiat 6\n"
      "expect scene MainMenu\n"
      "expect int Coins lots";  // no final newline
  ScenarioParse parsed = ParseScenario(text, "cold.scn");
  EXPECT_EQ(parsed.errors,
            (std::vector<std::string>{"cold.scn:5: unknown command 'wiat' (wait, frames, press, hold, release, "
                                      "slide, set, expect, focus, pause, autoplay, skill, network, remote, quit, move, "
                                      "turn, aim, fire, rocket, enter, leave, ad, rate, invariants)",
                                      "cold.scn:7: 'lots' is not a whole number in the int range"}));
  std::vector<int> lines;
  // Numbers count lines of the text, not steps: the comment and the blank line put the first step
  // on 2 and the second on 4. Failure messages can then point at the right line.
  for (const ScenarioStep& step : parsed.scenario.steps) lines.push_back(step.line);
  EXPECT_EQ(lines, (std::vector<int>{2, 4, 6}));
}

TEST(Scenario, ALineLongerThanTheLimitIsRefusedByNumberNotEchoed) {
  // 10 << 20 is 10485760, so a message that echoed this line would run to over ten million
  // characters.
  const std::string huge = "wiat " + std::string(10 << 20, 'x');
  // The third line is padded to exactly the limit: 4096 - 6 = 4090 spaces plus the six characters
  // of wait 2. It must be accepted, which shows that the limit is inclusive.
  const std::string text = "wait 1\n" + huge + "\n" + std::string(kMaxScenarioLineBytes - 6, ' ') + "wait 2\n";
  ScenarioParse parsed = ParseScenario(text, "long.scn");
  // The unknown command wiat is not reported as such: the length alone decides, and the line
  // yields a single error.
  EXPECT_EQ(parsed.errors, (std::vector<std::string>{"long.scn:2: line longer than 4096 bytes, not read"}));
  ASSERT_EQ(parsed.scenario.steps.size(), 2u);
  EXPECT_EQ(parsed.scenario.steps[1].line, 3);
}

TEST(Scenario, ReadingALineHoldsNoMoreThanTheLimit) {
  struct Case {
    std::string input;
    std::vector<std::pair<LineRead, std::string>> want;  // then End
  };
  const std::string limit(kMaxScenarioLineBytes, 'a');
  // A final newline yields no extra empty line, while a blank line in the middle yields a Line
  // with empty text. The line of limit plus b is one byte over; what remains of it is skipped, so
  // the next read gives wait 1.
  const Case cases[] = {
      {"", {}},
      {"wait 1\n\nquit", {{LineRead::Line, "wait 1"}, {LineRead::Line, ""}, {LineRead::Line, "quit"}}},
      {limit + "\n" + limit + "b\nwait 1\n",
       {{LineRead::Line, limit}, {LineRead::TooLong, ""}, {LineRead::Line, "wait 1"}}},
      {std::string(1 << 20, 'z'), {{LineRead::TooLong, ""}}},  // endless input without a newline
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 20));
    std::istringstream in(c.input);
    // One string serves all reads of a row, so leftovers of an earlier line would show after a
    // TooLong, which must leave it empty.
    std::string line;
    for (const auto& [read, text] : c.want) {
      EXPECT_EQ(ReadScenarioLine(in, line), read);
      EXPECT_EQ(line, text);
      // Capacity rather than size shows how much was held, since a string that is filled and then
      // cleared usually keeps its block. Strings grow in steps, often by doubling, so the bound
      // allows twice the limit and a little more: 2 * 4096 + 64 = 8256, against 1048576 characters
      // in the last row.
      EXPECT_LE(line.capacity(), 2 * kMaxScenarioLineBytes + 64);
    }
    EXPECT_EQ(ReadScenarioLine(in, line), LineRead::End);
  }
}

TEST(ScenarioWord, QuotesOnlyWhatWouldNotReadBack) {
  // Left bare, these words would fail in different ways: two words would split, the empty one
  // would vanish, #tag would be read as a comment, and quotes inside a word would be refused.
  for (const char* word : {"plain", "two words", "", "#tag", "say \"hi\"", "back\\slash"}) {
    SCOPED_TRACE(word);
    std::string quoted = QuoteScenarioWord(word);
    std::vector<std::string> words;
    std::string error;
    // The command word in front puts the tested word in second place, as in a real line, so a #
    // there follows a space and could start a comment.
    ASSERT_TRUE(SplitScenarioWords("press " + quoted, words, error)) << error;
    EXPECT_EQ(words, (std::vector<std::string>{"press", word}));
  }
  // The loop would also pass if everything were quoted; this check makes sure that a plain word is
  // left bare.
  EXPECT_EQ(QuoteScenarioWord("plain"), "plain");
}

}  // namespace
}  // namespace zorv
