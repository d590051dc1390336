/*
 * Feeds argument lists to the command line parser and checks the options, exit code and text that
 * come back. Each test goes through Parse, which catches both output streams as strings, so a
 * failed assertion can print the parser's own message. A command that should run has its play
 * options set. Help, version and mistakes leave them unset, and differ by exit code and by the
 * stream they write to.
 */
#include "app/play_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace zorv {
namespace {

struct Parsed {
  CommandLine command;
  std::string out;
  std::string err;
};

Parsed Parse(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  // The two strings start empty because the streams hold their text only once the parser has
  // returned.
  Parsed p{ParseCommandLine(args, out, err), {}, {}};
  p.out = out.str();
  p.err = err.str();
  return p;
}

TEST(PlayOptions, ReadsEveryOption) {
  const auto script = std::filesystem::path(::testing::TempDir()) / "zorv-options.scn";
  // The temporary stream closes at the end of this statement, so the script is on disk before the
  // parser looks for it. A script path that does not exist is refused.
  std::ofstream(script) << "wait 1\n";
  Parsed p = Parse({"play", "--save", "/tmp/s", "--seconds", "2.5", "--fps", "30", "--seed", "9", "--timeline",
                    "t.jsonl", "--script", script.string(), "--realtime"});
  // A fatal assertion, since the next line dereferences the options. The same guard stands before
  // the other dereferences below.
  ASSERT_TRUE(p.command.play) << p.err;
  const PlayOptions& o = *p.command.play;
  EXPECT_EQ(o.saveFolder, "/tmp/s");
  // 2.5 has an exact binary form, so plain equality holds here.
  EXPECT_EQ(o.seconds, 2.5);
  EXPECT_EQ(o.fps, 30);
  EXPECT_EQ(o.seed, 9u);
  EXPECT_EQ(o.timeline, "t.jsonl");
  EXPECT_EQ(o.script, script);
  EXPECT_TRUE(o.realtime);
  EXPECT_FALSE(o.fresh);
  std::filesystem::remove(script);

  // A repeated --remote adds a pair and keeps the order given. An empty value after the equals
  // sign is accepted, while a missing sign or an empty key is refused.
  Parsed world = Parse({"play", "--world", "w.json", "--remote", "PlayButtonAd=true", "--remote", "doc={\"a\":1}",
                        "--remote", "empty="});
  ASSERT_TRUE(world.command.play) << world.err;
  EXPECT_EQ(world.command.play->world, "w.json");
  using Pair = std::pair<std::string, std::string>;
  EXPECT_EQ(world.command.play->remote,
            (std::vector<Pair>{{"PlayButtonAd", "true"}, {"doc", "{\"a\":1}"}, {"empty", ""}}));

  Parsed defaults = Parse({"play", "--fresh", "--interactive"});
  ASSERT_TRUE(defaults.command.play) << defaults.err;
  EXPECT_TRUE(defaults.command.play->fresh);
  EXPECT_TRUE(defaults.command.play->interactive);
  // Without --seconds the option stays unset rather than zero.
  EXPECT_FALSE(defaults.command.play->seconds);
  EXPECT_EQ(defaults.command.play->fps, 60);
  EXPECT_EQ(defaults.command.play->seed, 1u);
  EXPECT_FALSE(defaults.command.play->debug);

  // The largest seed; standard input as the script, however it is named.
  for (const char* input : {"-", "/dev/stdin"}) {
    SCOPED_TRACE(input);
    // 18446744073709551615 is 2^64 - 1, the top of an unsigned 64-bit seed. One more is among the
    // refused command lines below.
    Parsed edge = Parse({"play", "--fresh", "--seed", "18446744073709551615", "--script", input, "--debug"});
    ASSERT_TRUE(edge.command.play) << edge.err;
    EXPECT_EQ(edge.command.play->seed, 18446744073709551615u);
    // Both spellings come back as a single dash, so code that uses the options has one name to
    // test for.
    EXPECT_EQ(edge.command.play->script, "-");
    EXPECT_TRUE(edge.command.play->debug);
  }
}

TEST(PlayOptions, TheWindowsRendererIsChosenByNameOrByThePlatform) {
  // Without --renderer the choice stays Automatic. The option is accepted here only beside
  // --window; alone it is one of the bad command lines.
  const struct {
    std::vector<std::string> args;
    WindowRenderer want;
  } cases[] = {
      {{"play", "--window"}, WindowRenderer::Automatic},
      {{"play", "--window", "--renderer", "software"}, WindowRenderer::Software},
      {{"play", "--window", "--renderer", "accelerated"}, WindowRenderer::Accelerated},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.size());
    Parsed p = Parse(c.args);
    ASSERT_TRUE(p.command.play) << p.err;
    EXPECT_EQ(p.command.play->renderer, c.want);
  }
}

TEST(PlayOptions, SkillTakesCarelessPerfectOrANumberFromZeroToOne) {
  struct Case {
    const char* word;
    float skill;  // negative: refused
  };
  for (const Case& c : {Case{"careless", 0.0f}, Case{"perfect", 1.0f}, Case{"0.75", 0.75f}, Case{"0", 0.0f},
                        Case{"1.5", -1}, Case{"-0.1", -1}, Case{"good", -1}}) {
    SCOPED_TRACE(c.word);
    Parsed p = Parse({"play", "--fresh", "--skill", c.word});
    // Accepted skills lie from 0 to 1, so a negative number is free to mark the refused words.
    if (c.skill < 0) {
      EXPECT_FALSE(p.command.play);
      EXPECT_EQ(p.command.exitCode, kUsageExitCode);
      EXPECT_NE(p.err.find("careless, perfect or a number from 0 to 1"), std::string::npos) << p.err;
    } else {
      ASSERT_TRUE(p.command.play) << p.err;
      EXPECT_FLOAT_EQ(p.command.play->skill, c.skill);
    }
  }
  Parsed defaults = Parse({"play", "--fresh"});
  ASSERT_TRUE(defaults.command.play);
  EXPECT_FLOAT_EQ(defaults.command.play->skill, 0.5f);
}

TEST(PlayOptions, HelpAndVersionGoToStandardOutput) {
  // Only the first list spells out its type; the other two braces take theirs from it.
  for (const auto& args : {std::vector<std::string>{"--help"}, {"play", "--help"}, {"--version"}}) {
    SCOPED_TRACE(args.back());
    Parsed p = Parse(args);
    EXPECT_FALSE(p.command.play);
    EXPECT_EQ(p.command.exitCode, 0);
    EXPECT_TRUE(p.err.empty()) << p.err;
    EXPECT_FALSE(p.out.empty());
  }
  EXPECT_EQ(Parse({"--version"}).out, std::string("zorv ") + ZORV_VERSION + "\n");
}

TEST(PlayOptions, BadCommandLinesGiveUsageAndExitCodeTwo) {
  struct Bad {
    std::vector<std::string> args;
    // Text that the error output must contain, so the message points at the mistake.
    const char* mentions;
  };
  // The limits are tried just past their edge: ten years of 365.25 days are 315576000 seconds, and
  // the case asks for one second more.
  const Bad cases[] = {
      {{}, "subcommand"},
      {{"fly"}, "fly"},
      {{"play", "--speed", "2"}, "--speed"},
      {{"play", "--seconds", "-1"}, "--seconds"},
      {{"play", "--seconds", "inf"}, "--seconds"},
      {{"play", "--seconds", "soon"}, "--seconds"},
      {{"play", "--fps", "0"}, "--fps"},
      {{"play", "--fps", "many"}, "--fps"},
      {{"play", "--seed", "-3"}, "--seed"},
      {{"play", "--script", "/no/such/file.scn"}, "/no/such/file.scn"},
      {{"play", "--script", "/tmp"}, "/tmp"},
      {{"play", "--fresh", "--save", "/tmp/s"}, "--save"},
      {{"play", "--interactive", "--script", "/tmp"}, "--script"},
      {{"--bogus"}, "'--bogus'"},
      {{"play", "--seed", "18446744073709551616"}, "at most 18446744073709551615"},
      {{"play", "--seconds", "315576001"}, "10 simulated years"},
      {{"play", "--remote", "PlayButtonAd"}, "--remote needs KEY=VALUE"},
      {{"play", "--remote", "=true"}, "--remote needs KEY=VALUE"},
      {{"play", "--window", "--renderer", "gpu"}, "--renderer"},
      {{"play", "--renderer", "software"}, "--renderer"},
  };
  for (const Bad& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    Parsed p = Parse(c.args);
    EXPECT_FALSE(p.command.play);
    // The bare number rather than kUsageExitCode, so that changing the constant fails here.
    EXPECT_EQ(p.command.exitCode, 2);
    EXPECT_NE(p.err.find(c.mentions), std::string::npos) << p.err;
    // The same usage text whatever the mistake.
    EXPECT_NE(p.err.find(std::string("\n") + kUsage), std::string::npos) << p.err;
    EXPECT_TRUE(p.out.empty());
  }
}

// The usage a mistake prints is the one reminder a player sees: no option of the help may be missing.
TEST(PlayOptions, UsageNamesEveryOptionOfTheHelp) {
  Parsed help = Parse({"play", "--help"});
  EXPECT_EQ(help.command.exitCode, 0);
  const std::regex option(R"((--[a-z][a-z-]*))");
  int seen = 0;
  // The default-constructed iterator marks the end of the matches.
  for (std::sregex_iterator it(help.out.begin(), help.out.end(), option), end; it != end; ++it, ++seen) {
    SCOPED_TRACE(it->str());
    EXPECT_NE(std::string(kUsage).find(it->str()), std::string::npos);
  }
  // Guards against a loop that ran zero times: a help text without recognisable options would
  // otherwise pass. Repeated names count each time.
  EXPECT_GT(seen, 10) << help.out;
}

}  // namespace
}  // namespace zorv
