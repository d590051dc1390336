/*
 * Runs an engine with a TimelineWriter attached to an in-memory stream, then parses the text back
 * as JSON to check which lines appear, in what order and when. Engine actions raise events, the
 * writer turns them into lines that share a time, frame and type, and Tick, Flush or the end of
 * the run moves them to the stream. FormatLine is also tested alone, on hand-made events. Tests
 * that drive frames call Tick after each RunFrame, because the writer's pacing follows the
 * simulated clock.
 */
#include "app/timeline_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/engine.h"
#include "platform/services/ads_sdk_sandbox.h"
#include "platform/services/main_thread_dispatcher.h"
#include "platform/services/progress_store.h"
#include "platform/world/audio.h"
#include "platform/world/overlay.h"
#include "platform/world/ui.h"

namespace zorv {
namespace {

// Parsing without exceptions turns a bad line into a test failure that quotes it. The discarded
// value is still added, so the result keeps one entry per line and later indexes stay aligned.
std::vector<nlohmann::json> Lines(const std::string& text) {
  std::vector<nlohmann::json> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    auto json = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    EXPECT_FALSE(json.is_discarded()) << "not JSON: " << line;
    out.push_back(json);
  }
  return out;
}

TEST(TimelineWriter, WritesOneJsonLinePerEventOfAnyType) {
  // Cleared first as well as last, so values saved by an aborted run cannot add to or change the
  // store events.
  const auto folder = std::filesystem::path(::testing::TempDir()) / "zorv-timeline-test";
  std::filesystem::remove_all(folder);
  std::ostringstream out;
  {
    // The stream is read only after this scope ends. Nothing in it calls the writer's Tick or
    // Flush, so the lines must have been written by the time writer and engine are gone.
    Engine engine;
    ASSERT_TRUE(engine.store().Open(folder / "progress.sqlite"));
    TimelineWriter writer(engine, out);
    // Filled in by the scene's builder, so they may be used only after the scene has been built by
    // the frames below.
    AudioSource* music = nullptr;
    AudioSource* effect = nullptr;
    Button* button = nullptr;
    engine.AddScene("Menu", [&](Engine& e) {
      GameObject& o = e.CreateObject("Audio");
      music = &o.AddComponent<AudioSource>();
      music->channel = "music";
      music->clip = MakeClip("DesertRun", 96);
      music->volume = 0.6f;
      effect = &o.AddComponent<AudioSource>();
      effect->channel = "effect";
      effect->clip = MakeClip("click_01", 0.15);
      button = &e.CreateObject("PlayBtn").AddComponent<Button>();
      button->onClick.Add("gotoLevelSelection", "1", [] {});
    });
    engine.LoadScene("Menu");
    engine.RunFrame();  // t 0, frame 1
    // No frame runs after this one, so the events raised below all carry frame 2 and 1/60 =
    // 0.01667 s, rounded to 0.017.
    engine.RunFrame();  // t 1/60, frame 2
    engine.log().Warning("low memory");
    engine.store().SetFloat("MusicVolume", 0.3f);
    ASSERT_TRUE(engine.store().Flush());
    (void)button->Press();
    engine.application().OpenURL("https://example.com/zorv");
    music->Play();
    effect->Play();
    engine.clock().SetTimeScale(0.5);
    engine.events().Emit("reward", {{"amount", std::int64_t{50}}, {"granted", true}});
    engine.Quit();
  }
  // Removed after the engine is gone, since its store had the database in this folder open.
  std::filesystem::remove_all(folder);

  const auto lines = Lines(out.str());
  using nlohmann::json;
  // Listed in the order the events are raised. 0.6f widened to double is about 0.60000002, which
  // would not equal 0.6 here, so floats have to be written by their short digits.
  const json want[] = {
      {{"t", 0.0}, {"frame", 1}, {"type", "scene"}, {"name", "Menu"}},
      {{"t", 0.017}, {"frame", 2}, {"type", "log"}, {"level", "warning"}, {"text", "low memory"}},
      {{"t", 0.017}, {"frame", 2}, {"type", "store"}, {"key", "MusicVolume"}, {"value", 0.3}},
      {{"t", 0.017}, {"frame", 2}, {"type", "flush"}},
      {{"t", 0.017}, {"frame", 2}, {"type", "press"}, {"op", "gotoLevelSelection"}, {"arg", "1"}},
      {{"t", 0.017}, {"frame", 2}, {"type", "url"}, {"url", "https://example.com/zorv"}},
      {{"t", 0.017}, {"frame", 2}, {"type", "music"}, {"clip", "DesertRun"}, {"volume", 0.6}},
      {{"t", 0.017}, {"frame", 2}, {"type", "effect"}, {"clip", "click_01"}, {"volume", 1.0}},
      {{"t", 0.017}, {"frame", 2}, {"type", "timescale"}, {"value", 0.5}},
      {{"t", 0.017}, {"frame", 2}, {"type", "reward"}, {"amount", 50}, {"granted", true}},
      {{"t", 0.017}, {"frame", 2}, {"type", "quit"}},
  };
  // Must stop the test on a mismatch: the loop indexes want by the number of lines and could
  // otherwise read past its end.
  ASSERT_EQ(lines.size(), std::size(want)) << out.str();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(want[i].dump());
    // JSON objects compare equal whatever the order of their keys, which is why the raw text is
    // checked separately afterwards.
    EXPECT_EQ(lines[i], want[i]);
  }
  // The envelope comes first, so lines read well with grep and cut.
  EXPECT_EQ(out.str().rfind("{\"t\":0.0,\"frame\":1,\"type\":\"scene\"", 0), 0u) << out.str();
}

// A run is followed as it goes: whole lines, at every scene change and each simulated second.
TEST(TimelineWriter, WritesWholeLinesAtSceneChangesAndEverySecond) {
  std::ostringstream out;
  Engine engine;
  TimelineWriter writer(engine, out);
  engine.AddScene("Menu", [](Engine&) {});
  engine.LoadScene("Menu");
  engine.RunFrame();
  writer.Tick();
  // A copy of the text so far, against which the next Tick can be shown to add nothing.
  const std::string atScene = out.str();
  ASSERT_FALSE(atScene.empty());
  EXPECT_EQ(atScene.back(), '\n');
  EXPECT_NE(atScene.find("\"type\":\"scene\""), std::string::npos) << atScene;

  engine.log().Info("held back");
  writer.Tick();
  EXPECT_EQ(out.str(), atScene);  // less than a second since the last write
  // Frame 1 was at 0 s, so these 60 frames of 1/60 s bring the clock to 1 s, when the held line
  // becomes due.
  for (int frame = 0; frame < 60; ++frame) {
    engine.RunFrame();
    writer.Tick();
  }
  // The writer is still alive here, so it was a Tick that wrote the line and not the end of the
  // run.
  EXPECT_NE(out.str().find("held back"), std::string::npos);
  EXPECT_EQ(out.str().back(), '\n');
}

TEST(TimelineWriter, KeepsTheEnvelopeAndSurvivesOddValues) {
  // Each field tests one hazard: a name that clashes with the envelope, a number JSON cannot
  // express, a byte that is not valid UTF-8, and a very large double.
  EngineEvent event{"odd",
                    {{"type", std::string("not mine")},
                     {"ratio", std::numeric_limits<double>::infinity()},
                     {"text", std::string("bad \xff byte")},
                     {"big", 1e300}}};
  auto json = nlohmann::json::parse(TimelineWriter::FormatLine(event, 1.23456, 7));
  // Time is rounded to three decimals: 1.23456 becomes 1.235.
  EXPECT_EQ(json["t"], 1.235);
  EXPECT_EQ(json["frame"], 7);
  EXPECT_EQ(json["type"], "odd");
  EXPECT_TRUE(json["ratio"].is_null());
  // The three bytes are U+FFFD in UTF-8, the replacement character, put in place of the invalid
  // byte so the line stays valid JSON.
  EXPECT_EQ(json["text"], "bad \xef\xbf\xbd byte");
  EXPECT_EQ(json["big"], 1e300);
}

// A paid impression reads as money with its micros beside it; other details stay as given.
TEST(TimelineWriter, WritesAPaidValueAsMoneyWithItsMicros) {
  // A million micros make one unit, so 4000 reads 0.004 and 1250000 reads 1.25. The last three
  // cases stay untouched: no number, no currency, and an event other than "paid".
  struct Case {
    const char* event;
    const char* detail;
    const char* written;
    std::int64_t micros;  // -1: no exact fields
  } cases[] = {
      {"paid", "4000 USD", "0.004 USD (4000 micros)", 4000},
      {"paid", "1250000 EUR", "1.25 EUR (1250000 micros)", 1250000},
      {"paid", "0 USD", "0 USD (0 micros)", 0},
      {"paid", "lots USD", "lots USD", -1},
      {"paid", "4000", "4000", -1},
      {"failedToLoad", "4000 USD", "4000 USD", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.event) + " " + c.detail);
    EngineEvent event{
        "ad",
        {{"format", std::string("INTERSTITIAL")}, {"event", std::string(c.event)}, {"detail", std::string(c.detail)}}};
    auto json = nlohmann::json::parse(TimelineWriter::FormatLine(event, 1, 1));
    EXPECT_EQ(json["detail"], c.written);
    // Zero counts as an exact value, so "0 USD" must still carry the field; only -1 means it is
    // absent.
    EXPECT_EQ(json.contains("valueMicros"), c.micros >= 0);
    if (c.micros >= 0) {
      EXPECT_EQ(json["valueMicros"], c.micros);
      EXPECT_EQ(json["currency"], std::string(c.detail).substr(std::string(c.detail).find(' ') + 1));
    }
  }
}

// Draws a framed "AD" label while it is on.
class LabelDrawer : public Component {
 public:
  bool on = true;

 private:
  void OnOverlay() override {
    if (!on) return;
    // One rectangle and one label per frame give the draws 2 and rects 1 expected of the first
    // overlay sample.
    engine().overlay().DrawRect(Rect{0, 0, 100, 20}, Color::White());
    engine().overlay().DrawLabel(Rect{0, 0, 100, 20}, "AD");
  }
};

// Banner lines come from the sandbox's views (within a frame: the live views, then the gone
// ones) and overlay lines are samples that change, never one per frame.
TEST(TimelineWriter, WritesBannerChangesAndSampledOverlayFrames) {
  std::ostringstream out;
  Engine engine;
  engine.services().GetOrCreate<MainThreadQueue>();
  AdsNetworkConfig config;
  // With a fill of 0 this unit's load ends in "native failed", while the banner unit keeps its
  // defaults and loads.
  config.units["unit-native"].fill = 0;
  AdsSdkSandbox& sdk = AdsSdkSandbox::Install(engine, config);
  TimelineWriter writer(engine, out);
  LabelDrawer* drawer = nullptr;
  engine.AddScene("Menu", [&](Engine& e) { drawer = &e.CreateObject("Drawer").AddComponent<LabelDrawer>(); });
  engine.LoadScene("Menu");
  // Ticks after each frame, as the writer can only pace itself if it is called all along the run.
  auto run = [&](double seconds) {
    for (double t = 0; t < seconds; t += engine.settings().frameStep) {
      engine.RunFrame();
      writer.Tick();
    }
  };
  run(0.1);
  auto banner = sdk.CreateBannerView("unit-banner", AdSize::Standard(), AdPosition::Bottom);
  auto native = sdk.CreateBannerView("unit-native", AdSize::MediumRectangle(), AdPosition::BottomLeft);
  banner->Load(AdRequest{});
  native->Load(AdRequest{});
  run(1.5);
  // Destroyed before the banner is hidden, yet "banner hidden" is expected first, because live
  // views are reported before gone ones within a frame.
  native.reset();
  banner->Hide();
  run(0.5);
  banner->Show();
  run(0.5);
  // Label and banner go together; the 3 s that follow give the overlay sampling time to notice the
  // empty frame.
  drawer->on = false;
  banner.reset();
  run(3);
  // The writer outlives the read below, so lines it still holds have to be pushed out by hand.
  writer.Flush();

  std::vector<std::string> banners;
  std::vector<nlohmann::json> overlays;
  for (const auto& line : Lines(out.str())) {
    if (line["type"] == "banner")
      banners.push_back(line["kind"].get<std::string>() + " " + line["what"].get<std::string>());
    if (line["type"] == "banner" && line["what"] == "loaded") {
      EXPECT_EQ(line["width"], 640);  // 320 x 50 points at the default 320 dpi
      EXPECT_EQ(line["height"], 100);
      EXPECT_EQ(line["size"], "Banner");
    }
    if (line["type"] == "overlay") overlays.push_back(line);
  }
  EXPECT_EQ(banners, (std::vector<std::string>{"banner requested", "native requested", "banner loaded", "banner shown",
                                               "native failed", "banner hidden", "native destroyed", "banner shown",
                                               "banner destroyed"}));
  // Over 5 s of frames yield just two samples: one with the label, one after it was switched off.
  ASSERT_EQ(overlays.size(), 2u) << out.str();
  EXPECT_EQ(overlays[0]["draws"], 2);
  EXPECT_EQ(overlays[0]["rects"], 1);
  // The labels field is a string that itself holds the text of a JSON array, hence the comparison
  // with raw text.
  EXPECT_EQ(overlays[0]["labels"], R"(["AD"])");
  EXPECT_EQ(overlays[1]["draws"], 0);
}

}  // namespace
}  // namespace zorv
