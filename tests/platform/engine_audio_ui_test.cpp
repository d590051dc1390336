// Audio sources and UI widgets on the simulated clock.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/world/audio.h"
#include "platform/world/ui.h"

namespace zorv {
namespace {

class EngineAudioUiTest : public ::testing::Test {
 protected:
  // The first frame is run up front, so the tests measure their times on a clock that is already
  // going.
  EngineAudioUiTest() { engine.RunFrame(); }
  // Makes a fresh object for each call and leaves the source silent; the test has to call Play.
  // The reference is good only until the test destroys that object.
  AudioSource& Source(double length, bool loop) {
    AudioSource& s = engine.CreateObject("speaker").AddComponent<AudioSource>();
    s.clip = MakeClip("theme", length);
    s.loop = loop;
    return s;
  }
  Engine engine;
};

TEST_F(EngineAudioUiTest, ClipStopsByItselfAfterItsLengthOfRealTimeUnlessItLoops) {
  // The tiny scale shows that playback ignores scaled time: on the scaled clock 1.9 seconds would
  // move the clip by only 0.00019.
  for (double timeScale : {1.0, 0.0001}) {
    for (bool loop : {false, true}) {
      SCOPED_TRACE(testing::Message() << "time scale " << timeScale << (loop ? ", looping" : ""));
      engine.clock().SetTimeScale(timeScale);
      AudioSource& s = Source(2.0, loop);
      s.Play();
      engine.RunSeconds(1.9);
      EXPECT_TRUE(s.IsPlaying());
      EXPECT_NEAR(s.Time(), 1.9, 0.02);
      // The total is now 2.1 seconds on a clip of 2.0. A single play has ended, while a looping
      // one has wrapped round to about 0.1.
      engine.RunSeconds(0.2);
      EXPECT_EQ(s.IsPlaying(), loop);
      if (loop) {
        EXPECT_NEAR(s.Time(), 0.1, 0.02);
      }
      // A looping source would otherwise play on into the next round.
      engine.Destroy(s.gameObject());
      engine.RunFrame();
    }
  }
}

TEST_F(EngineAudioUiTest, PauseAndResumeKeepThePosition) {
  AudioSource& s = Source(2.0, false);
  s.Play();
  engine.RunSeconds(0.5);
  s.Pause();
  EXPECT_TRUE(s.IsPaused());
  EXPECT_FALSE(s.IsPlaying());
  // The position actually reached is kept, since a run need not stop at exactly 0.5; the later
  // checks compare against it without tolerance.
  const double at = s.Time();
  EXPECT_NEAR(at, 0.5, 0.02);
  // Ten seconds is five times the clip's length, so a position that still crept forward would
  // show.
  engine.RunSeconds(10);
  EXPECT_DOUBLE_EQ(s.Time(), at);

  s.UnPause();
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_DOUBLE_EQ(s.Time(), at);
  // Stops 0.1 short of the end as counted from the paused position; the next 0.2 seconds then
  // cross it.
  engine.RunSeconds(2.0 - at - 0.1);
  EXPECT_TRUE(s.IsPlaying());
  engine.RunSeconds(0.2);
  EXPECT_FALSE(s.IsPlaying());
  // Resuming is not a new play, so the count stays at one.
  EXPECT_EQ(s.PlayCount(), 1);
}

TEST_F(EngineAudioUiTest, PlayIsReportedOnTheSourcesChannel) {
  std::vector<EngineEvent> heard;
  engine.events().AddListener([&](const EngineEvent& e) { heard.push_back(e); });
  // The channel name becomes the event's type, and a source with an empty channel plays without
  // sending an event.
  for (std::string channel : {"music", "effect", ""}) {
    SCOPED_TRACE(channel);
    heard.clear();
    AudioSource& s = Source(1.0, false);
    s.channel = channel;
    s.Play();
    if (channel.empty()) {
      EXPECT_TRUE(heard.empty());
    } else {
      ASSERT_EQ(heard.size(), 1u);
      EXPECT_EQ(heard[0].type, channel);
      EXPECT_EQ(heard[0].Text("clip"), "theme");
    }
    engine.Destroy(s.gameObject());
    engine.RunFrame();
  }
}

TEST_F(EngineAudioUiTest, SliderClampsAndNotifiesOnlyOnChange) {
  Slider& slider = engine.CreateObject("volume").AddComponent<Slider>();
  slider.minValue = 0.0f;
  slider.maxValue = 1.0f;
  std::vector<float> told;
  slider.AddListener([&](float v) { told.push_back(v); });
  // The steps build on each other, each starting from the value the last one left. Clamping comes
  // before the comparison: 3 becomes 1 and is reported, then 7 also becomes 1 and stays silent.
  // The quiet 9 stores 1 unreported, so the final 1 is no change either.
  const struct {
    float set;
    bool quiet;  // SetValueWithoutNotify
    float value;
    std::vector<float> told;
  } steps[] = {
      {0.5f, false, 0.5f, {0.5f}},  {0.5f, false, 0.5f, {}},  {3.0f, false, 1.0f, {1.0f}}, {7.0f, false, 1.0f, {}},
      {-2.0f, false, 0.0f, {0.0f}}, {0.25f, true, 0.25f, {}}, {9.0f, true, 1.0f, {}},      {1.0f, false, 1.0f, {}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << (step.quiet ? "quietly " : "") << step.set);
    // Emptied for each step, so told holds only what this one call reported.
    told.clear();
    if (step.quiet) {
      slider.SetValueWithoutNotify(step.set);
    } else {
      slider.SetValue(step.set);
    }
    EXPECT_FLOAT_EQ(slider.Value(), step.value);
    EXPECT_EQ(told, step.told);
  }
}

TEST_F(EngineAudioUiTest, ButtonPressNeedsInteractableAndActive) {
  // Each failing case turns off exactly one of the four conditions, so a press that ignored that
  // condition would be caught.
  const struct {
    const char* name;
    bool interactable, objectActive, parentActive, enabled, pressed;
  } cases[] = {
      {"live and interactable", true, true, true, true, true}, {"not interactable", false, true, true, true, false},
      {"object inactive", true, false, true, true, false},     {"parent inactive", true, true, false, true, false},
      {"component disabled", true, true, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& parent = engine.CreateObject("panel");
    GameObject& o = engine.CreateObject("button", &parent);
    Button& b = o.AddComponent<Button>();
    int clicks = 0;
    b.onClick.Add("gotoLevelSelection", "1", [&] { ++clicks; });
    engine.RunFrame();
    b.interactable = c.interactable;
    o.SetActive(c.objectActive);
    // The button's own active flag stays true in the parent case, so Press has to take the parents
    // into account as well.
    parent.SetActive(c.parentActive);
    b.SetEnabled(c.enabled);

    EXPECT_EQ(b.Press(), c.pressed);
    EXPECT_EQ(clicks, c.pressed ? 1 : 0);
    engine.Destroy(parent);
    engine.RunFrame();
  }
}

}  // namespace
}  // namespace zorv
