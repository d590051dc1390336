/*
 * Runs the audio components inside a test engine, stepping frames or seconds by hand and then
 * reading source volumes, clips, play counts and stored settings. Small scenes built in the tests
 * hold just the component being checked, while the persistence and slider tests start the game's
 * own scenes. Three values meet in the volume checks: the volume given to a call, the manager's
 * default volumes and the settings in the progress store. A scene has to be started before its
 * components can be looked up, because the tests keep raw pointers into the live scene.
 */
#include <gtest/gtest.h>

#include "flow/clip_sound_manager.h"
#include "flow/constant.h"
#include "flow/menu_controller.h"
#include "flow/music_manager.h"
#include "flow/pause_panel_sound_handler.h"
#include "flow/progress_keys.h"
#include "flow/sound_manager.h"
#include "game_fixture.h"
#include "platform/services/progress_store.h"
#include "platform/services/remote_config.h"

namespace zorv::testing {
namespace {

// The two pointers stay null until StartAudioScene runs, so tests that start other scenes look the
// manager up themselves.
class AudioTest : public GameFixture {
 protected:
  // A scene with only an audio manager: one music source, a low music level of 0.2.
  void StartAudioScene(std::vector<EffectEntry> effects = {}) {
    // The effect list is captured by value, so the scene builder holds its own copy after this
    // function's argument is gone.
    engine.AddScene("Audio", [effects](Engine& e) {
      GameObject& obj = e.CreateObject("soundManager");
      auto& src = e.CreateObject("musicSource", &obj).AddComponent<AudioSource>();
      src.loop = true;
      auto& mgr = obj.AddComponent<soundManager>();
      mgr.musicSource = src.HandleAs<AudioSource>();
      mgr.musicVolumeLowIntensity = 0.2f;
      mgr.effectClips = effects;
    });
    Start("Audio");
    sm = soundManager::instance.Get();
    // A failed assertion returns from this helper alone; the calling test carries on with music
    // unset.
    ASSERT_NE(sm, nullptr);
    music = sm->musicSource.Get();
  }
  soundManager* sm = nullptr;
  AudioSource* music = nullptr;
};

TEST_F(AudioTest, EffectDucksTheMusicPerFrameThenRaisesIt) {
  StartAudioScene();
  sm->playMusicSound(MakeClip("theme", 100), 0.8f);
  EXPECT_FLOAT_EQ(music->volume, 0.8f);
  // The clip lasts 0.5 seconds, which decides when the music may rise again.
  sm->playEffectSound(MakeClip("boom", 0.5), 1.0f);
  // Down by 0.05 per frame, not per second: 0.8 reaches 0.2 after 12 frames.
  std::vector<float> seen;
  // Thirteen frames are one more than the twelve steps from 0.8 to 0.2 (0.6 / 0.05), so the last
  // sample shows whether the ramp stops.
  for (int i = 0; i < 13; ++i) {
    engine.RunFrame();
    seen.push_back(music->volume);
  }
  EXPECT_NEAR(seen[0], 0.75f, 1e-5);
  EXPECT_NEAR(seen[1], 0.70f, 1e-5);
  // Index 11 is the twelfth frame. The tolerance is wider here because twelve float subtractions
  // add up their rounding.
  EXPECT_NEAR(seen[11], 0.2f, 1e-4);
  EXPECT_NEAR(seen[12], 0.2f, 1e-4) << "lowering stops at the low level";
  EXPECT_FALSE(sm->soundIntensityDown);
  RunSeconds(0.5);  // the effect's length has passed: raise by 0.03 per frame to 0.8
  EXPECT_TRUE(sm->soundIntensityUp);
  // Rising from 0.2 to 0.8 at 0.03 takes about 20 frames, so 25 leave a margin for the flag to
  // clear.
  engine.RunFrames(25);
  EXPECT_FALSE(sm->soundIntensityUp);
  EXPECT_GE(music->volume, 0.8f - 1e-5);
  // The last step may overshoot the target by up to one step, hence 0.8 + 0.03.
  EXPECT_LE(music->volume, 0.83f);
}

TEST_F(AudioTest, QuietMusicSettingSkipsTheRamps) {
  // Both a small nonzero setting and zero must leave the ramps unused.
  for (float setting : {0.03f, 0.0f}) {
    SCOPED_TRACE(setting);
    engine.store().SetFloat(keys::kMusicVolume, setting);
    StartAudioScene();
    // Written straight to the source: 0.5 lies above the low level of 0.2, so a lowering step
    // would visibly move it.
    music->volume = 0.5f;
    sm->playEffectSound(MakeClip("boom", 0.1), 1.0f);
    RunSeconds(1);
    EXPECT_FLOAT_EQ(music->volume, 0.5f);
  }
}

TEST_F(AudioTest, FiveSourcePoolWrapsAndCutsTheOldest) {
  StartAudioScene();
  ASSERT_EQ(sm->effectSources.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(sm->effectSources[static_cast<std::size_t>(i)]->gameObject().Name(),
              "EffectSource_0" + std::to_string(i));
    // Ten-second clips and no frames in between keep the earlier sources busy, so the sixth effect
    // finds no idle source.
    sm->playEffectSound(MakeClip("fx" + std::to_string(i), 10), 1.0f);
  }
  // The number is the next slot to use; after slots 0 to 4 it wraps to 0.
  EXPECT_EQ(sm->effectSourceNumber, 0);
  sm->playEffectSound(MakeClip("fx5", 10), 1.0f);
  EXPECT_EQ(sm->effectSources[0]->clip->name, "fx5");
  // Source 0 has started twice, for fx0 and then for fx5, which replaced it while it was still
  // playing.
  EXPECT_EQ(sm->effectSources[0]->PlayCount(), 2);
  EXPECT_EQ(sm->effectSourceNumber, 1);
  for (auto& s : sm->effectSources) EXPECT_TRUE(s->IsPlaying());
  sm->StopAllSoundEffects();
  for (auto& s : sm->effectSources) EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioTest, NamedEffectsPlayEveryMatchingEntry) {
  // The two "hit" entries stand on either side of "other", so a search that stops at the first
  // match would miss hit_b.
  StartAudioScene({EffectEntry{"hit", {MakeClip("hit_a", 1)}, 0.5f}, EffectEntry{"other", {MakeClip("o", 1)}, 1.0f},
                   EffectEntry{"hit", {MakeClip("hit_b", 1)}, 1.0f}});
  engine.store().SetFloat(keys::kGameVolume, 0.5f);
  sm->defaultvolume = 0.5f;
  sm->playEffectSound("hit");
  EXPECT_EQ(sm->effectSources[0]->clip->name, "hit_a");
  // The entry's 0.5 times the game volume of 0.5 gives 0.25. Applying both the stored setting and
  // the default would give 0.125.
  EXPECT_FLOAT_EQ(sm->effectSources[0]->volume, 0.25f);
  EXPECT_EQ(sm->effectSources[1]->clip->name, "hit_b");
  EXPECT_FLOAT_EQ(sm->effectSources[1]->volume, 0.5f);
  EXPECT_FALSE(Logged("no sfx found"));

  sm->playEffectSound("Hit");  // names match exactly
  EXPECT_TRUE(Logged("no sfx found with name: Hit"));
  // The two hits took slots 0 and 1; a name without a match uses up no slot.
  EXPECT_EQ(sm->effectSourceNumber, 2);
}

TEST_F(AudioTest, TheFirstManagerSurvivesAndCopiesRemoveThemselves) {
  Start(kSplashSceneName);
  // Holds a handle rather than a pointer, so the comparison after the scene change does not depend
  // on the object still being alive.
  auto first = soundManager::instance;
  ASSERT_TRUE(first);
  Start("MainMenu");  // carries a copy
  // The copy is counted after a frame, which gives its removal time to take effect.
  engine.RunFrame();
  EXPECT_EQ(soundManager::instance, first);
  EXPECT_EQ(engine.FindObjectsOfType<soundManager>().size(), 1u);
  // Belonging to the persistent scene is what carries the manager across scene changes.
  EXPECT_EQ(first->gameObject().scene(), &engine.PersistentScene());
}

TEST_F(AudioTest, SlidersStoreTheVolumes) {
  Start(kSplashSceneName);
  Start("MainMenu");
  auto* menu = engine.FindObjectOfType<MenuController>();
  auto* sound = soundManager::instance.Get();
  // Music has to be playing first, so that moving the slider has a source volume to change.
  sound->playMusicSound(MakeClip("theme", 100), 0.5f);
  menu->musicSlider->SetValue(0.4f);
  EXPECT_FLOAT_EQ(engine.store().GetFloat(keys::kMusicVolume), 0.4f);
  EXPECT_FLOAT_EQ(sound->defaultMusicVolume, 0.4f);
  // The slider scales the volume the music was started with: 0.5 * 0.4 = 0.2, applied without
  // waiting for a frame.
  EXPECT_FLOAT_EQ(sound->musicSource->volume, 0.2f);
  menu->volumeSlider->SetValue(0.7f);
  EXPECT_FLOAT_EQ(engine.store().GetFloat(keys::kGameVolume), 0.7f);
  EXPECT_FLOAT_EQ(sound->defaultvolume, 0.7f);
}

// Four sources cover the states a pause can meet: playing, not started, already paused, and
// started but disabled.
TEST_F(AudioTest, PauseAndResumeExactlyThePlayingSources) {
  engine.AddScene("Sources", [](Engine& e) {
    for (const char* name : {"playing", "silent", "paused", "disabled"}) {
      auto& s = e.CreateObject(name).AddComponent<AudioSource>();
      s.clip = MakeClip(name, 100);
    }
    e.CreateObject("pause").AddComponent<PausePanelSoundHandler>();
  });
  Start("Sources");
  auto src = [&](const char* n) { return engine.FindObject(n, true)->GetComponent<AudioSource>(); };
  src("playing")->Play();
  src("paused")->Play();
  src("paused")->Pause();
  src("disabled")->Play();
  src("disabled")->SetEnabled(false);
  auto* handler = engine.FindObjectOfType<PausePanelSoundHandler>();

  handler->TurnSoundOnOff(false);
  EXPECT_EQ(handler->enabled, 1);
  EXPECT_FALSE(src("playing")->IsPlaying());
  // Five seconds pass during the pause; a source that kept running would report a time near 5
  // instead of 0.
  RunSeconds(5);
  handler->TurnSoundOnOff(true);
  EXPECT_TRUE(src("playing")->IsPlaying());
  EXPECT_NEAR(src("playing")->Time(), 0.0, 0.05) << "resumed where it paused";
  EXPECT_FALSE(src("silent")->IsPlaying());
  // This one was paused before the handler acted, so resuming must not start it.
  EXPECT_TRUE(src("paused")->IsPaused());
  EXPECT_EQ(handler->enabled, 0);
  EXPECT_TRUE(handler->EnabledAudioSources.empty());
}

TEST_F(AudioTest, ASourceDestroyedWhilePausedIsSkippedAndTheOthersResume) {
  engine.AddScene("Sources", [](Engine& e) {
    for (const char* name : {"destroyed", "kept"}) {
      auto& s = e.CreateObject(name).AddComponent<AudioSource>();
      s.clip = MakeClip(name, 100);
    }
    e.CreateObject("pause").AddComponent<PausePanelSoundHandler>();
  });
  Start("Sources");
  auto* kept = engine.FindObject("kept")->GetComponent<AudioSource>();
  auto* doomed = engine.FindObject("destroyed")->GetComponent<AudioSource>();
  doomed->Play();
  kept->Play();
  auto* handler = engine.FindObjectOfType<PausePanelSoundHandler>();
  ASSERT_NE(handler, nullptr);
  handler->TurnSoundOnOff(false);
  ASSERT_EQ(handler->EnabledAudioSources.size(), 2u);
  // Keeps a handle beside the raw pointer, since a handle can still be tested once the object is
  // destroyed.
  Handle<AudioSource> gone = handler->EnabledAudioSources.front();
  ASSERT_EQ(gone.Get(), doomed) << "the destroyed source comes first, so a resume that stops at it is caught";

  engine.Destroy(doomed->gameObject());
  // Destruction takes effect during this frame; from here on the doomed pointer must not be used.
  engine.RunFrame();
  ASSERT_FALSE(gone);
  // Clearing here limits the later log check to what the resume itself writes.
  logLines.clear();
  handler->TurnSoundOnOff(true);
  EXPECT_TRUE(kept->IsPlaying()) << "the source after the destroyed one still resumes";
  EXPECT_TRUE(handler->EnabledAudioSources.empty());
  EXPECT_TRUE(handler->AllAudioSources.empty());
  EXPECT_EQ(handler->enabled, 0);
  EXPECT_TRUE(logLines.empty()) << "nothing to report: the destroyed source is simply skipped";
}

TEST_F(AudioTest, DisablerKeepsAndRestoresSources) {
  engine.AddScene("Sources", [](Engine& e) {
    auto& s = e.CreateObject("a").AddComponent<AudioSource>();
    s.clip = MakeClip("a", 100);
    // Starts the source with the scene, so there is a playing source to disable.
    s.playOnAwake = true;
    e.CreateObject("disabler").AddComponent<PauseAudioDisabler>();
  });
  Start("Sources");
  auto* a = engine.FindObject("a")->GetComponent<AudioSource>();
  auto* d = engine.FindObjectOfType<PauseAudioDisabler>();
  EXPECT_TRUE(a->IsPlaying());
  // This component works through the source's enabled flag, unlike the handler above, which pauses
  // and resumes.
  d->DisableAllAudioSources();
  EXPECT_FALSE(a->Enabled());
  d->EnableAllAudioSources();
  EXPECT_TRUE(a->Enabled());
}

// Exercises SoundManager, a different class from soundManager above: it picks clips by number and
// plays them through one source.
class ClipPlayerTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    engine.AddScene("Alt", [](Engine& e) {
      GameObject& o = e.CreateObject("SoundManager");
      auto& src = o.AddComponent<AudioSource>();
      auto& sm = o.AddComponent<SoundManager>();
      sm.SoundAudioSource = src.HandleAs<AudioSource>();
      sm.levelSuccessSound = MakeClip("success", 2);
      sm.buttonClickSound = MakeClip("click", 0.2);
      sm.carAccident = MakeClip("crash", 1);
    });
    Start("Alt");
    player = engine.FindObjectOfType<SoundManager>();
    source = player->SoundAudioSource.Get();
  }
  SoundManager* player = nullptr;
  AudioSource* source = nullptr;
};

TEST_F(ClipPlayerTest, SuccessLoopsUntilStoppedByNumberThree) {
  player->PlaySound(1);
  engine.RunFrame();
  EXPECT_EQ(source->clip->name, "success");
  EXPECT_TRUE(source->loop);
  EXPECT_FLOAT_EQ(source->volume, 0.9f);
  // The clip lasts 2 seconds, so still playing after 10 proves that it loops.
  RunSeconds(10);
  EXPECT_TRUE(source->IsPlaying());
  player->PlaySound(3);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(ClipPlayerTest, DelayedClipsWaitAndSoundOffPlaysNothing) {
  player->PlaySound(5);
  // Number 5 waits about nine seconds: nothing has started at 8.9, and the clip is playing by 9.1.
  RunSeconds(8.9);
  EXPECT_EQ(source->PlayCount(), 0);
  RunSeconds(0.2);
  EXPECT_EQ(source->clip->name, "crash");
  EXPECT_FLOAT_EQ(source->volume, 0.5f);

  // Despite the name, true stores 1 and turns sound off.
  Constant::SetSoundStatus(true);
  EXPECT_EQ(engine.store().GetInt(keys::kSound), 1);
  player->PlaySound(0);
  player->PlaySound(42);
  RunSeconds(1);
  // The count of 1 is the earlier crash clip; the two requests made with sound off added nothing.
  EXPECT_EQ(source->PlayCount(), 1);
}

TEST_F(ClipPlayerTest, StatusRequestsAreStoredAndFlushedButChangeNothingAudible) {
  OpenTempStore();
  int flushes = 0;
  // The comparison yields 0 or 1, so adding it counts the flush events.
  engine.events().AddListener([&](const EngineEvent& e) { flushes += e.type == "flush"; });
  player->PlaySound(1);
  engine.RunFrame();
  player->StopMusic();
  player->StopSound();
  EXPECT_EQ(engine.store().GetInt(keys::kMusicStatus), 1);
  EXPECT_EQ(engine.store().GetInt(keys::kSoundStatus), 1);
  player->StartSound();
  EXPECT_EQ(engine.store().GetInt(keys::kSoundStatus), 0);
  EXPECT_EQ(engine.store().DirtyCount(), 0u);
  // One flush for each of the two stop requests and the start request.
  EXPECT_EQ(flushes, 3);
  EXPECT_TRUE(source->IsPlaying());
}

TEST(ProgressKeysTest, NumberedKeysAndConstantSwitches) {
  EXPECT_EQ(keys::ClearLevelsMode(1), "clearLevelsMode01");
  EXPECT_EQ(keys::ClearLevelsMode(3), "clearLevelsMode03");
  EXPECT_EQ(keys::Character(3), "Character3");
  EXPECT_EQ(keys::Character(12), "Character12");
  EXPECT_EQ(keys::Troas("OPEN_AD"), "tROASOPEN_AD");

  // Constant's static calls reach this engine's store without being given it, so an engine must
  // exist before they are used.
  Engine engine;
  EXPECT_FALSE(Constant::GetMusicStatus());
  Constant::SetMusicStatus(true);
  EXPECT_EQ(engine.store().GetInt("MenuMusic"), 1);
  EXPECT_TRUE(Constant::GetMusicStatus());
  engine.store().SetInt("Sound", 2);  // only 1 means off
  EXPECT_FALSE(Constant::GetSoundStatus());
  Constant::SetSoundStatus(false);
  // The fallback of 7 tells a stored 0 apart from a missing key.
  EXPECT_EQ(engine.store().GetInt("Sound", 7), 0);
  // Three writes touched two keys, MenuMusic and Sound, and dirty entries are counted by key.
  EXPECT_EQ(engine.store().DirtyCount(), 2u) << "none of them flushes";
}

TEST_F(GameFixture, MusicManagerKeepsItselfOnlyThroughTheFirstTwoScenes) {
  engine.AddScene("Music", [](Engine& e) { e.CreateObject("music").AddComponent<MusicManager>(); });
  // A fetch that never answers holds the first scene until its timeout.
  RemoteConfigScript never;
  never.outcome = RemoteFetchOutcome::Never;
  // The scripted service has to be in place before the first scene starts.
  engine.services().Emplace<RemoteConfig>(engine.clock(), engine.log()).SetScript(never);
  Start(kFirstSceneName);  // build index 0
  GameObject& obj = engine.CreateObject("music");
  obj.AddComponent<MusicManager>();
  engine.RunFrames(2);
  // The later checks go through this handle, because obj is no longer valid once the object is
  // destroyed.
  auto h = obj.GetHandle();
  Start(kSplashSceneName);  // index 1: kept
  engine.RunFrame();
  EXPECT_TRUE(h);
  Start("Loading");  // index 2: gone
  engine.RunFrames(2);
  EXPECT_FALSE(h);
}

}  // namespace
}  // namespace zorv::testing
