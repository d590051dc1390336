/*
 * Compares a name lookup kept beside the engine with the engine's own search after each of a
 * series of changes to the object tree. One NamedObjects is built early and lives through every
 * step, so an answer it keeps too long shows up as a difference from the search made at that
 * moment. The steps build on each other and must run in their written order.
 */
#include "app/named_objects.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace zorv {
namespace {

// The kept answers must be the engine's search's after every kind of change to the tree,
// including those that do not move the tree serial (activity).
TEST(NamedObjects, AnswersAsTheEnginesSearchAfterEveryChangeOfTheTree) {
  Engine engine;
  // Names alike in length and in their first bytes, and longer than any kept by length.
  const std::string longName(70, 'x');
  // Same length as longName and different in the last character alone, so a comparison that stops
  // early would confuse the two.
  const std::string longOther = std::string(69, 'x') + "y";
  GameObject* canvas = nullptr;
  GameObject* pause = nullptr;
  GameObject* other = nullptr;
  engine.AddScene("Level", [&](Engine& e) {
    canvas = &e.CreateObject("Canvas");
    pause = &canvas->AddChild("Pause");
    canvas->AddChild("Fail").SetActive(false);
    canvas->AddChild("LevelCompleteC");
    canvas->AddChild("LevelCompleteB");
    e.CreateObject(longOther);
    e.CreateObject(longName);
    other = &e.CreateObject("Other");
  });
  engine.AddScene("Menu", [](Engine& e) { e.CreateObject("Pause"); });
  engine.LoadScene("Level");
  engine.RunFrame();
  // The list and the tree differ on purpose. LevelCompleteA is listed but never created, while
  // Canvas, LevelCompleteC and longOther exist without being listed and must still be found.
  const NamedObjects names(engine, {"Pause", "Fail", "Dialog", "LevelCompleteA", "LevelCompleteB", longName});

  GameObject* late = nullptr;
  GameObject* early = nullptr;
  // Later steps use the pointers set by earlier ones, such as late and early. Destroy is followed
  // by a check before the frame ends and another after it, because an object asked to be destroyed
  // is still there in between.
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"as loaded", [] {}},
      {"a second one later in the tree", [&] { late = &engine.CreateObject("Pause"); }},
      {"the first one's parent hidden", [&] { canvas->SetActive(false); }},
      {"and shown again", [&] { canvas->SetActive(true); }},
      {"a child added under a found one", [&] { pause->AddChild("Dialog"); }},
      {"the first one asked to be destroyed", [&] { engine.Destroy(*pause); }},
      {"and gone at the frame's end", [&] { engine.RunFrame(); }},
      {"one renamed into the names", [&] { other->SetName("Fail"); }},
      {"one renamed out of them", [&] { engine.FindObject("LevelCompleteB")->SetName("LevelCompleteD"); }},
      {"one moved under another", [&] { late->SetParent(other); }},
      {"and back to the end of the roots", [&] { late->SetParent(nullptr); }},
      {"a new one made early in the tree", [&] { early = &canvas->AddChild("Pause"); }},
      {"and moved under the later one", [&] { early->SetParent(late); }},
      {"the parent of several asked to be destroyed", [&] { engine.Destroy(*canvas); }},
      {"a scene loaded over it",
       [&] {
         // The object now called Fail is carried over the load, so the names must be answered from
         // a survivor and from the new scene's Pause together.
         engine.DontDestroyOnLoad(*other);
         engine.LoadScene("Menu");
         engine.RunFrame();
       }},
  };
  for (const auto& [what, change] : steps) {
    SCOPED_TRACE(what);
    change();
    for (const std::string& name :
         std::vector<std::string>{"Pause", "Fail", "Dialog", "Canvas", "Nothing", "LevelCompleteA", "LevelCompleteB",
                                  "LevelCompleteC", longName, longOther}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(names.Find(name), engine.FindObject(name));
      EXPECT_EQ(names.Find(name, true), engine.FindObject(name, true));
      const GameObject* first = engine.FindObject(name, true);
      // Shown asks about the first object of that name, hidden or not. While Canvas is hidden, the
      // first Pause lies under it, so the answer is false even though the later Pause at the root
      // is active.
      EXPECT_EQ(names.Shown(name), first && first->ActiveInHierarchy());
    }
  }
}

}  // namespace
}  // namespace zorv
