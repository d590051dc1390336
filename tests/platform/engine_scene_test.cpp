// Scene loads (single mode, background, survivors) and template copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log_capture.h"
#include "platform/engine/engine.h"

namespace zorv {
namespace {

// Exercises scene replacement and template copying by registering builder functions, asking the
// engine for a load or a copy, and stepping it frame by frame. Marker components write a Note for
// the hooks they receive, and HooksOf turns those into strings such as "destroy@4" to compare with
// the expected order. The fixture owns both the engine and the lists the components write to; a
// table case calls Fresh first so that its frame numbers start over. A scene load is a request
// that a later RunFrame carries out, so where a check stands relative to RunFrame matters.
struct Note {
  std::string who;
  std::string what;
  std::uint64_t frame;
};

// Records the hooks it receives; `onUpdate` lets a test act from a per-frame call.
class Marker : public Component {
 public:
  // The list is held by reference, so it must outlive the component and the engine that owns it.
  // The name tells apart several markers that write to one list.
  Marker(std::vector<Note>& notes, std::string name) : notes_(notes), name_(std::move(name)) {}
  std::function<void(Marker&)> onUpdate;

 private:
  // Stamps the note with the frame count at the moment of the hook, which separates a hook run in
  // the loading frame from one run a frame later.
  void Put(const char* what) { notes_.push_back({name_, what, engine().clock().FrameCount()}); }
  void OnCreate() override { Put("create"); }
  void OnEnable() override { Put("enable"); }
  void OnStart() override { Put("start"); }
  void OnUpdate() override {
    Put("update");
    // Runs after the note is written, so an update that asks for a scene load is still recorded.
    // The test for an empty function is needed because calling one throws.
    if (onUpdate) onUpdate(*this);
  }
  void OnDisable() override { Put("disable"); }
  void OnDestroy() override { Put("destroy"); }

  std::vector<Note>& notes_;
  std::string name_;
};

// Marks its object to survive scene loads as soon as it is created.
class SelfKeeper : public Component {
  void OnCreate() override { engine().DontDestroyOnLoad(gameObject()); }
};

// An empty `what` keeps all hooks of `who`. Recorded order is kept, and a note with hook "update"
// and frame 3 becomes "update@3".
[[nodiscard]] std::vector<std::string> HooksOf(const std::vector<Note>& notes, std::string_view who,
                                               std::string_view what = {}) {
  std::vector<std::string> out;
  for (const Note& n : notes)
    if (n.who == who && (what.empty() || n.what == what)) out.push_back(n.what + "@" + std::to_string(n.frame));
  return out;
}

// Has no end of its own, so it runs until its owner or the engine drops it. `ticks` is a reference
// and must stay alive for as long as frames are run.
Sequence Count(int& ticks) {
  for (;;) {
    co_await Wait(0.1);
    ++ticks;
  }
}

class EngineSceneTest : public ::testing::Test {
 protected:
  EngineSceneTest() { Fresh(); }
  // A new process: table cases each get their own engine.
  Engine& Fresh() {
    // The old engine goes before the lists are cleared, so whatever its teardown writes into them
    // is wiped too and cannot leak into the next case.
    engine.reset();
    notes.clear();
    errors.clear();
    engine.emplace(EngineSettings{.backgroundLoadFrames = 4});
    // The new engine has a new log, so the capture must be attached again or errors would go
    // unseen.
    capture.Listen(engine->log());
    return *engine;
  }
  Marker& Mark(GameObject& o, std::string name) { return o.AddComponent<Marker>(notes, std::move(name)); }

  std::vector<Note> notes;
  testing_support::LogCapture capture{testing_support::LogCapture::Keep::Errors};
  std::vector<std::string>& errors = capture.lines;
  // Declared last and therefore destroyed first, while the notes and the log capture it may still
  // write to are alive.
  std::optional<Engine> engine;
};

// Frame 1 loads the menu, the menu's third update asks for the level, and frame 4 makes the
// switch. Old objects get their disable and destroy hooks in that same frame 4, and the new ones
// go from create to update in it. The three cases differ just in when the keeper is marked.
TEST_F(EngineSceneTest, SingleLoadReplacesEverythingButSurvivorsAtTheStartOfTheNextFrame) {
  enum class Keep { ByItsCreateHook, WhileItsSceneIsBuilt, BetweenFrames };
  const struct {
    const char* name;
    Keep keep;
  } cases[] = {{"marked by its create hook", Keep::ByItsCreateHook},
               {"marked while its scene is built", Keep::WhileItsSceneIsBuilt},
               {"marked between frames", Keep::BetweenFrames}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Engine& e = Fresh();
    e.AddScene("Menu", [this, keep = c.keep](Engine& en) {
      GameObject& root = en.CreateObject("MenuRoot");
      Mark(root, "menu").onUpdate = [](Marker& m) {
        if (m.engine().clock().FrameCount() == 3) m.engine().LoadScene("Level");
      };
      Mark(en.CreateObject("MenuChild", &root), "menuChild");
      GameObject& keeper = en.CreateObject("Keeper");
      Mark(keeper, "keeper");
      if (keep == Keep::ByItsCreateHook) keeper.AddComponent<SelfKeeper>();
      if (keep == Keep::WhileItsSceneIsBuilt) en.DontDestroyOnLoad(keeper);
    });
    e.AddScene("Level", [this](Engine& en) { Mark(en.CreateObject("LevelRoot"), "level"); });
    // Created outside a scene builder, yet the first single load must remove it like the rest.
    Mark(e.CreateObject("Loose"), "loose");

    EXPECT_TRUE(e.LoadScene("Menu"));
    // The request succeeded, but until a frame runs neither the active name nor the objects may
    // change.
    EXPECT_EQ(e.ActiveSceneName(), "");
    EXPECT_EQ(e.FindObject("MenuRoot"), nullptr);
    e.RunFrame();
    EXPECT_EQ(e.ActiveSceneName(), "Menu");
    EXPECT_EQ(e.LastLoadedBuildIndex(), 0);
    EXPECT_EQ(HooksOf(notes, "loose", "destroy"), std::vector<std::string>{"destroy@1"});
    GameObject* keeper = e.FindObject("Keeper");
    ASSERT_NE(keeper, nullptr);
    if (c.keep == Keep::BetweenFrames) e.DontDestroyOnLoad(*keeper);
    // Handles are used because the load destroys these objects: a handle then tests false, while a
    // plain pointer would dangle.
    Handle<GameObject> menuRoot = e.FindObject("MenuRoot")->GetHandle();
    Handle<GameObject> menuChild = e.FindObject("MenuChild")->GetHandle();
    Handle<GameObject> kept = keeper->GetHandle();
    int ticks = 0;
    // A sequence running on the survivor shows that its pending waits come through the load along
    // with the object.
    keeper->GetComponent<Marker>()->StartSequence(Count(ticks));

    e.RunFrames(2);  // the menu asks for the level in frame 3
    EXPECT_EQ(e.ActiveSceneName(), "Menu");
    EXPECT_TRUE(menuRoot);
    const int ticksBefore = ticks;
    e.RunFrame();

    EXPECT_EQ(e.ActiveSceneName(), "Level");
    EXPECT_EQ(e.LastLoadedBuildIndex(), 1);
    EXPECT_FALSE(menuRoot);
    EXPECT_FALSE(menuChild);
    EXPECT_EQ(HooksOf(notes, "menu"), (std::vector<std::string>{"create@1", "enable@1", "start@1", "update@1",
                                                                "update@2", "update@3", "disable@4", "destroy@4"}));
    EXPECT_EQ(HooksOf(notes, "menuChild", "destroy"), std::vector<std::string>{"destroy@4"});
    EXPECT_EQ(HooksOf(notes, "level"), (std::vector<std::string>{"create@4", "enable@4", "start@4", "update@4"}));
    ASSERT_TRUE(kept);
    // Same address as before the load, so the object itself was kept and not rebuilt.
    EXPECT_EQ(e.FindObject("Keeper"), kept.Get());
    EXPECT_EQ(HooksOf(notes, "keeper", "create"), std::vector<std::string>{"create@1"});
    EXPECT_EQ(HooksOf(notes, "keeper", "destroy"), std::vector<std::string>{});
    const std::vector<std::string> keeperUpdates = HooksOf(notes, "keeper", "update");
    // Guards back(), which is undefined on an empty vector. The expected value shows that the
    // survivor is also updated in the loading frame.
    EXPECT_EQ(keeperUpdates.empty() ? "" : keeperUpdates.back(), "update@4");
    // Half a second spans several 0.1 s waits, so the count must rise if the sequence is still
    // alive.
    e.RunSeconds(0.5);
    EXPECT_GT(ticks, ticksBefore);
  }
}

// A refused load must report failure, log one error naming what was asked for, and queue nothing.
TEST_F(EngineSceneTest, UnknownSceneLogsAnErrorAndChangesNothing) {
  const struct {
    const char* name;
    std::function<bool(Engine&)> load;  // true when the call reported success
    const char* mentioned;
  } cases[] = {
      {"name not in the build list", [](Engine& e) { return e.LoadScene("Nowhere"); }, "Nowhere"},
      {"build index past the end", [](Engine& e) { return e.LoadScene(7); }, "7"},
      {"background load of an unknown name", [](Engine& e) { return e.LoadSceneAsync("Nowhere") != nullptr; },
       "Nowhere"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Engine& e = Fresh();
    e.AddScene("Menu", [this](Engine& en) { Mark(en.CreateObject("MenuRoot"), "menu"); });
    e.LoadScene("Menu");
    e.RunFrame();

    EXPECT_FALSE(c.load(e));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.mentioned), std::string::npos) << errors[0];
    EXPECT_FALSE(e.HasPendingLoad());
    // Gives a wrongly queued load the frames it would need to take effect before the scene is
    // checked.
    e.RunFrames(2);
    EXPECT_EQ(e.ActiveSceneName(), "Menu");
    EXPECT_EQ(e.LastLoadedBuildIndex(), 0);
    EXPECT_NE(e.FindObject("MenuRoot"), nullptr);
    EXPECT_EQ(HooksOf(notes, "menu", "destroy"), std::vector<std::string>{});
  }
}

TEST_F(EngineSceneTest, BackgroundLoadReportsProgressAndHoldsActivationUntilAllowed) {
  Engine& e = *engine;
  e.AddScene("Menu", [this](Engine& en) { Mark(en.CreateObject("MenuRoot"), "menu"); });
  e.AddScene("Level", [this](Engine& en) { Mark(en.CreateObject("LevelRoot"), "level"); });
  Mark(e.CreateObject("Old"), "old");
  std::shared_ptr<SceneLoad> load = e.LoadSceneAsync("Level");
  ASSERT_NE(load, nullptr);
  // Set before the first frame runs, since the load would otherwise activate as soon as its 4
  // frames are over.
  load->allowSceneActivation = false;

  std::vector<float> progress;
  // Eight frames are twice the configured 4, so the later ones show the load waiting at 0.9 with
  // the old scene still in place.
  for (int i = 0; i < 8; ++i) {
    e.RunFrame();
    progress.push_back(load->progress);
    EXPECT_FALSE(load->isDone);
  }
  EXPECT_GT(progress.front(), 0.0f);
  EXPECT_LT(progress[2], 0.9f);  // still loading before the set number of frames
  for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]) << i;
  EXPECT_FLOAT_EQ(progress.back(), 0.9f);
  EXPECT_EQ(e.ActiveSceneName(), "");
  EXPECT_NE(e.FindObject("Old"), nullptr);
  EXPECT_EQ(e.FindObject("LevelRoot"), nullptr);

  load->allowSceneActivation = true;
  e.RunFrame();
  EXPECT_TRUE(load->isDone);
  EXPECT_FLOAT_EQ(load->progress, 1.0f);
  EXPECT_EQ(e.ActiveSceneName(), "Level");
  EXPECT_EQ(e.FindObject("Old"), nullptr);
  EXPECT_NE(e.FindObject("LevelRoot"), nullptr);

  // Allowed from the start, it activates once its frames have passed.
  std::shared_ptr<SceneLoad> back = e.LoadSceneAsync("Menu");
  // With 4 loading frames, the load is unfinished after 3 and activates in the next.
  e.RunFrames(3);
  EXPECT_FALSE(back->isDone);
  EXPECT_EQ(e.ActiveSceneName(), "Level");
  e.RunFrame();
  EXPECT_TRUE(back->isDone);
  EXPECT_EQ(e.ActiveSceneName(), "Menu");
}

// ---- templates --------------------------------------------------------------

// On creation, reports how much of its copy already exists.
class Probe : public Component {
 public:
  Probe(std::vector<std::string>& seen, const bool& builderDone) : seen_(seen), builderDone_(builderDone) {}

 private:
  // Climbs to the root of the copy, stopping below "holder", and counts the probes under it. A
  // count below 4 means that part of the copy was missing, and " early" means that the hook ran
  // while the outer builder was still working.
  void OnCreate() override {
    GameObject* top = &gameObject();
    while (top->Parent() && top->Parent()->Name() != "holder") top = top->Parent();
    std::vector<Probe*> all;
    top->GetComponentsInChildren(all, true);
    seen_.push_back(gameObject().Name() + " sees " + std::to_string(all.size()) + (builderDone_ ? "" : " early"));
  }
  std::vector<std::string>& seen_;
  const bool& builderDone_;
};

TEST_F(EngineSceneTest, InstantiateBuildsTheWholeCopyBeforeItsHooksRun) {
  Engine& e = *engine;
  std::vector<std::string> seen;
  bool builderDone = false;
  e.resources().Register("Props/crate", [&](GameObject& o) { o.AddComponent<Probe>(seen, builderDone); });
  e.resources().Register("Mode01/level01", [&](GameObject& o) {
    // Cleared before the first component is added, so a hook fired from inside AddComponent would
    // be reported as early.
    builderDone = false;
    o.AddComponent<Probe>(seen, builderDone);
    GameObject& spawn = o.AddChild("Spawn");
    spawn.AddComponent<Probe>(seen, builderDone);
    spawn.AddChild("Point").AddComponent<Probe>(seen, builderDone);
    // A nested copy must hold back its hooks as well, until the outermost builder has returned;
    // otherwise the crate would report itself early.
    EXPECT_NE(o.engine().Instantiate("Props/crate", &spawn), nullptr);
    builderDone = true;
  });
  GameObject& holder = e.CreateObject("holder");
  e.RunFrame();

  GameObject* copy = e.Instantiate("Mode01/level01", &holder);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Name(), "level01");
  EXPECT_EQ(copy->Parent(), &holder);
  // Four is level01, Spawn, Point and crate. The hooks run parent first, then children in the
  // order they were added.
  EXPECT_EQ(seen, (std::vector<std::string>{"level01 sees 4", "Spawn sees 4", "Point sees 4", "crate sees 4"}));
}

TEST_F(EngineSceneTest, InstantiateOfAMissingPathReturnsNullAndLogs) {
  Engine& e = *engine;
  e.resources().Register("Mode01/level01", [](GameObject&) {});
  auto countObjects = [&e] {
    int n = 0;
    e.ForEachObject([&n](GameObject&) { ++n; });
    return n;
  };
  e.CreateObject("holder");
  // Counted after the holder exists, so an object left behind by the failed copy would show as a
  // difference.
  const int before = countObjects();

  EXPECT_EQ(e.Instantiate("Mode01/level02"), nullptr);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Mode01/level02"), std::string::npos) << errors[0];
  EXPECT_EQ(countObjects(), before);
  e.RunFrame();
}

}  // namespace
}  // namespace zorv
