// Lookups by tag and by type are served from indexes; they must answer exactly what a walk
// of the loaded trees would, through every change a game makes to those trees.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"

namespace zorv {
namespace {

class Named : public Component {
 public:
  explicit Named(std::string n) : name(std::move(n)) {}
  std::string name;
};
class Special : public Named {
 public:
  using Named::Named;
};
template <int N>
class Kind : public Component {};

// Calls in the order the frame makes them.
class Ticker : public Component {
 public:
  Ticker(std::vector<std::string>& log, std::string n) : log_(log), name_(std::move(n)) {}

 private:
  void OnUpdate() override { log_.push_back(name_); }
  std::vector<std::string>& log_;
  std::string name_;
};

std::vector<std::string> Names(const std::vector<GameObject*>& objects) {
  std::vector<std::string> out;
  for (const GameObject* o : objects) out.push_back(o->Name());
  return out;
}

// What the tree walk finds: the reference the index is held to.
std::vector<std::string> WalkTagged(const Engine& e, std::string_view tag) {
  std::vector<std::string> out;
  e.ForEachObject([&](GameObject& o) {
    if (o.ActiveInHierarchy() && !o.DestroyRequested() && o.CompareTag(tag)) out.push_back(o.Name());
  });
  return out;
}

TEST(EngineLookupTest, TagLookupsAnswerWhatTheTreeWalkFindsThroughEveryChange) {
  Engine e;
  e.AddScene("Next", [](Engine& en) {
    en.CreateObject("n1").SetTag("Enemy");
    en.CreateObject("n2").SetTag("Enemy");
  });
  GameObject& a = e.CreateObject("a");
  GameObject& b = e.CreateObject("b");
  GameObject& c = e.CreateObject("c");
  for (GameObject* o : {&c, &a, &b}) o->SetTag("Enemy");  // tagged out of tree order
  GameObject& a1 = e.CreateObject("a1", &a);
  GameObject& keep = e.CreateObject("keep");
  e.RunFrame();

  struct Step {
    const char* name;
    std::function<void()> act;
  };
  const std::vector<Step> steps{
      {"as built", [] {}},
      {"a child tagged", [&] { a1.SetTag("Enemy"); }},
      {"moved under a later root", [&] { a.SetParent(&c); }},
      {"a root deactivated", [&] { b.SetActive(false); }},
      {"retagged away", [&] { c.SetTag("Player"); }},
      {"back to its tag", [&] { c.SetTag("Enemy"); }},
      {"destroy asked", [&] { e.Destroy(a1); }},
      {"frame ends", [&] { e.RunFrame(); }},
      {"made to survive loads",
       [&] {
         keep.SetTag("Enemy");
         e.DontDestroyOnLoad(keep);
       }},
      {"a new root", [&] { e.CreateObject("d").SetTag("Enemy"); }},
      {"scene replaced",
       [&] {
         e.LoadScene("Next");
         e.RunFrame();
       }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    const auto walked = WalkTagged(e, "Enemy");
    EXPECT_EQ(Names(e.FindAllWithTag("Enemy")), walked);
    GameObject* first = e.FindWithTag("Enemy");
    ASSERT_EQ(first != nullptr, !walked.empty());
    if (first) {
      EXPECT_EQ(first->Name(), walked.front());
    }
    EXPECT_EQ(Names(e.FindAllWithTag("Player")), WalkTagged(e, "Player"));
  }
  EXPECT_EQ(Names(e.FindAllWithTag("Enemy")), (std::vector<std::string>{"n1", "n2", "keep"}));
}

TEST(EngineLookupTest, TypeLookupsListLiveComponentsOfTheTypeInCreationOrder) {
  Engine e;
  std::vector<GameObject*> objects;
  for (int i = 0; i < 40; ++i) {
    GameObject& o = e.CreateObject("o" + std::to_string(i));
    if (i % 3 == 0) {
      o.AddComponent<Special>("s" + std::to_string(i));
    } else {
      o.AddComponent<Named>("n" + std::to_string(i));
    }
    objects.push_back(&o);
  }
  e.RunFrame();
  auto names = [](const auto& list) {
    std::vector<std::string> out;
    for (const Named* n : list) out.push_back(n->name);
    return out;
  };
  ASSERT_EQ(e.FindObjectsOfType<Named>().size(), 40u);
  ASSERT_EQ(e.FindObjectsOfType<Special>().size(), 14u);

  // Most of them go (the dispatch list compacts), one is switched off, new ones come.
  for (int i = 0; i < 36; ++i) e.Destroy(*objects[static_cast<std::size_t>(i)]);
  objects[36]->SetActive(false);
  e.RunFrame();
  e.CreateObject("late").AddComponent<Special>("s-late");
  e.CreateObject("late2").AddComponent<Named>("n-late");

  EXPECT_EQ(names(e.FindObjectsOfType<Named>()), (std::vector<std::string>{"n37", "n38", "s39", "s-late", "n-late"}));
  EXPECT_EQ(names(e.FindObjectsOfType<Named>(true)),
            (std::vector<std::string>{"s36", "n37", "n38", "s39", "s-late", "n-late"}));
  EXPECT_EQ(names(e.FindObjectsOfType<Special>()), (std::vector<std::string>{"s39", "s-late"}));
  ASSERT_NE(e.FindObjectOfType<Special>(true), nullptr);
  EXPECT_EQ(e.FindObjectOfType<Special>(true)->name, "s36");
  objects[39]->GetComponent<Special>()->SetEnabled(false);
  EXPECT_EQ(e.FindObjectOfType<Special>()->name, "s-late");
}

// An object keeps its answer per asked-for type; every change to its components must show.
TEST(EngineLookupTest, KeptComponentAnswersFollowComponentsAddedAskedToGoAndRemoved) {
  Engine e;
  GameObject& o = e.CreateObject("o");
  const GameObject& seen = o;
  EXPECT_EQ(seen.GetComponent<Named>(), nullptr);  // a kept "none"
  EXPECT_EQ(seen.GetComponent<const Special>(), nullptr);
  auto& first = o.AddComponent<Named>("first");
  auto& special = o.AddComponent<Special>("special");
  EXPECT_EQ(seen.GetComponent<Named>(), &first);  // the first that is one, in order
  EXPECT_EQ(seen.GetComponent<const Special>(), &special);
  e.Destroy(first);  // asked to go: no longer found, in this very frame
  EXPECT_EQ(seen.GetComponent<Named>(), &special);
  e.RunFrame();  // removed
  EXPECT_EQ(seen.GetComponent<Named>(), &special);
  e.Destroy(special);
  e.RunFrame();
  EXPECT_EQ(seen.GetComponent<Named>(), nullptr);
  EXPECT_EQ(seen.GetComponent<Special>(), nullptr);
  auto& late = o.AddComponent<Special>("late");
  EXPECT_EQ(seen.GetComponent<Named>(), &late);
  // More types asked than an object keeps answers for: still right.
  auto& k3 = o.AddComponent<Kind<3>>();
  const auto asked = [&]<int... N>(std::integer_sequence<int, N...>) {
    return std::vector<const Component*>{seen.GetComponent<Kind<N>>()...};
  }(std::make_integer_sequence<int, 24>{});
  for (std::size_t i = 0; i < asked.size(); ++i) EXPECT_EQ(asked[i], i == 3 ? &k3 : nullptr) << i;
  EXPECT_EQ(seen.GetComponent<Kind<3>>(), &k3);
  EXPECT_EQ(seen.GetComponent<Named>(), &late);
}

// What each type's list takes in is kept per kind of component: a type first asked after
// components of a kind exist must still take in the ones made later.
TEST(EngineLookupTest, TypesAskedForLateStillTakeInComponentsOfKindsSeenBefore) {
  Engine e;
  auto names = [](const auto& list) {
    std::vector<std::string> out;
    for (const auto* n : list) out.push_back(n->name);
    return out;
  };
  e.CreateObject("a").AddComponent<Special>("s1");
  e.CreateObject("b").AddComponent<Named>("n1");
  EXPECT_EQ(names(e.FindObjectsOfType<Named>()), (std::vector<std::string>{"s1", "n1"}));
  e.CreateObject("c").AddComponent<Special>("s2");  // its kind now knows of Named only
  EXPECT_EQ(names(e.FindObjectsOfType<Special>()), (std::vector<std::string>{"s1", "s2"}));
  e.CreateObject("d").AddComponent<Special>("s3");
  e.CreateObject("e").AddComponent<Named>("n2");
  EXPECT_EQ(names(e.FindObjectsOfType<Named>()), (std::vector<std::string>{"s1", "n1", "s2", "s3", "n2"}));
  EXPECT_EQ(names(e.FindObjectsOfType<Special>()), (std::vector<std::string>{"s1", "s2", "s3"}));
  EXPECT_EQ(e.FindObjectsOfType<Kind<1>>().size(), 0u);
}

// All of a type on one object (and below it) from the kept first answer: every change to the
// object's components must show.
TEST(EngineLookupTest, AllOfATypeFollowComponentsAddedAskedToGoAndRemoved) {
  Engine e;
  GameObject& o = e.CreateObject("o");
  GameObject& child = e.CreateObject("child", &o);
  const GameObject& seen = o;
  auto names = [](const auto& list) {
    std::vector<std::string> out;
    for (const auto* n : list) out.push_back(n->name);
    return out;
  };
  auto below = [&] {
    std::vector<const Named*> out;
    seen.GetComponentsInChildren(out, true);
    return names(out);
  };
  using List = std::vector<std::string>;
  EXPECT_EQ(names(seen.GetComponents<Named>()), List{});
  o.AddComponent<Kind<1>>();
  auto& first = o.AddComponent<Named>("first");
  EXPECT_EQ(names(seen.GetComponents<const Named>()), List{"first"});  // one, kept as the only one
  o.AddComponent<Kind<2>>();
  auto& second = o.AddComponent<Special>("second");
  child.AddComponent<Named>("c1");
  EXPECT_EQ(names(seen.GetComponents<Named>()), (List{"first", "second"}));
  EXPECT_EQ(names(seen.GetComponents<Special>()), List{"second"});
  EXPECT_EQ(below(), (List{"first", "second", "c1"}));
  o.AddComponent<Named>("third");
  e.Destroy(first);  // asked to go: gone from the answers in this very frame
  EXPECT_EQ(names(seen.GetComponents<Named>()), (List{"second", "third"}));
  e.RunFrame();
  EXPECT_EQ(below(), (List{"second", "third", "c1"}));
  e.Destroy(second);
  e.RunFrame();
  EXPECT_EQ(names(seen.GetComponents<Named>()), List{"third"});
  EXPECT_EQ(names(seen.GetComponents<Special>()), List{});
  o.AddComponent<Special>("late");
  EXPECT_EQ(below(), (List{"third", "late", "c1"}));
}

// Searches by name are kept while the tree and the active flags stay; every change must show.
TEST(EngineLookupTest, KeptNameSearchesAnswerWhatAFreshWalkFinds) {
  Engine e;
  // The walk the search is held to: depth first, skipping what is going (and what is off).
  std::function<const GameObject*(const GameObject&, std::string_view, bool)> walk =
      [&](const GameObject& o, std::string_view name, bool all) -> const GameObject* {
    if (o.DestroyRequested() || (!all && !o.ActiveInHierarchy())) return nullptr;
    if (o.Name() == name) return &o;
    for (std::size_t i = 0; i < o.ChildCount(); ++i)
      if (const GameObject* d = walk(*o.Child(i), name, all)) return d;
    return nullptr;
  };
  auto fresh = [&](std::string_view name, bool all) -> const GameObject* {
    for (const auto& scene : e.LoadedScenes())
      for (const auto& r : scene->Roots())
        if (const GameObject* d = walk(*r, name, all)) return d;
    for (const auto& r : e.PersistentScene().Roots())
      if (const GameObject* d = walk(*r, name, all)) return d;
    return nullptr;
  };
  GameObject& menu = e.CreateObject("Menu");
  GameObject& dialog = e.CreateObject("Dialog", &menu);
  GameObject& other = e.CreateObject("Other");
  struct Step {
    const char* name;
    std::function<void()> act;
  };
  const std::vector<Step> steps{
      {"nothing changed", [] {}},
      {"parent switched off", [&] { menu.SetActive(false); }},
      {"parent back on", [&] { menu.SetActive(true); }},
      {"a second one made earlier in the walk", [&] { e.CreateObject("Dialog", &menu).SetParent(nullptr); }},
      {"renamed", [&] { dialog.SetName("Box"); }},
      {"moved under another", [&] { dialog.SetParent(&other); }},
      {"a missing one made", [&] { e.CreateObject("Late", &other); }},
      {"asked to go", [&] { e.Destroy(other); }},
      {"gone", [&] { e.RunFrame(); }},
      {"kept over loads", [&] { e.DontDestroyOnLoad(menu); }},
  };
  const std::vector<std::string> names{"Menu", "Dialog", "Box", "Late", "Other", "Nobody"};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    for (const auto& n : names) (void)e.FindObject(n);  // searched before the change: kept
    step.act();
    for (const auto& n : names)
      for (bool all : {false, true}) {
        SCOPED_TRACE(n + (all ? " (inactive too)" : ""));
        EXPECT_EQ(e.FindObject(n, all), fresh(n, all));
        EXPECT_EQ(e.FindObject(n, all), fresh(n, all));  // and again, from what is kept
      }
  }
}

TEST(EngineLookupTest, PerFrameCallsKeepCreationOrderAsComponentsComeAndGo) {
  Engine e;
  std::vector<std::string> log;
  std::vector<GameObject*> objects;
  for (int i = 0; i < 12; ++i) {
    GameObject& o = e.CreateObject("o");
    o.AddComponent<Named>("quiet");  // no per-frame hook: leaves the walks after its first round
    o.AddComponent<Ticker>(log, "t" + std::to_string(i));
    objects.push_back(&o);
  }
  e.RunFrames(2);
  for (int i = 0; i < 12; ++i)
    if (i % 4 != 1) e.Destroy(*objects[static_cast<std::size_t>(i)]);
  e.RunFrame();
  e.CreateObject("new").AddComponent<Ticker>(log, "t-new");
  objects[5]->SetActive(false);
  e.RunFrame();  // the new one starts
  objects[5]->SetActive(true);
  log.clear();
  e.RunFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"t1", "t5", "t9", "t-new"}));
}

TEST(EngineLookupTest, HandlesIntoAnEndedEngineReadEmpty) {
  Handle<GameObject> root, child, kept;
  Handle<Component> component;
  {
    Engine e;
    GameObject& r = e.CreateObject("root");
    child = e.CreateObject("child", &r).GetHandle();
    component = r.AddComponent<Named>("x").GetHandle();
    GameObject& k = e.CreateObject("kept");
    e.DontDestroyOnLoad(k);
    root = r.GetHandle();
    kept = k.GetHandle();
    e.RunFrame();
    ASSERT_TRUE(root && child && component && kept);
  }
  EXPECT_FALSE(root);
  EXPECT_FALSE(child);
  EXPECT_FALSE(component);
  EXPECT_FALSE(kept);
  EXPECT_EQ(root.Get(), nullptr);
}

// World poses are kept between reads; every kind of move above or at a transform must show,
// exactly as a tree built fresh with the same local values gives it.
TEST(EngineLookupTest, KeptWorldPosesFollowEveryMoveOfATransformOrItsParents) {
  Engine e;
  GameObject& top = e.CreateObject("top");
  GameObject& mid = e.CreateObject("mid", &top);
  GameObject& leaf = e.CreateObject("leaf", &mid);
  GameObject& sibling = e.CreateObject("sibling", &mid);
  GameObject& other = e.CreateObject("other");
  leaf.transform().SetLocalPosition({1, 2, 3});
  mid.transform().SetLocalPosition({0, 1, 0});
  other.transform().SetLocalPosition({5, 0, 0});

  struct Step {
    const char* name;
    std::function<void()> act;
  };
  const std::vector<Step> steps{
      {"top moved",
       [&] {
         top.transform().SetPosition({10, 0, -4});
       }},
      {"top turned",
       [&] {
         top.transform().SetEulerAngles({0, 90, 0});
       }},
      {"mid scaled",
       [&] {
         mid.transform().SetLocalScale({2, 1, 3});
       }},
      {"mid turned locally",
       [&] {
         mid.transform().Rotate({30, 0, 10});
       }},
      {"leaf set in world space",
       [&] {
         leaf.transform().SetPosition({0, 0, 7});
       }},
      {"mid moved under another", [&] { mid.SetParent(&other); }},
      {"the new parent moves",
       [&] {
         other.transform().Translate({0, 3, 0});
       }},
      {"the old parent moves",
       [&] {
         top.transform().SetLocalPosition({-1, -1, -1});
       }},
      {"mid back to a root", [&] { mid.SetParent(nullptr); }},
  };
  for (std::size_t i = 0; i < 2 * steps.size(); ++i) {
    const Step& s = steps[i % steps.size()];
    SCOPED_TRACE(s.name);
    // Read before the move, so a kept pose exists; the second time round only beside it, so
    // the leaf's pose is left stale through the move.
    (void)(i < steps.size() ? leaf : sibling).transform().Position();
    s.act();
    // The same chain built fresh beside it: nothing kept.
    GameObject* at = nullptr;
    std::vector<const GameObject*> chain;
    for (const GameObject* o = &leaf; o; o = o->Parent()) chain.insert(chain.begin(), o);
    for (const GameObject* o : chain) {
      GameObject& copy = e.CreateObject(o->Name() + " copy", at);
      copy.transform().SetLocalPosition(o->transform().LocalPosition());
      copy.transform().SetLocalRotation(o->transform().LocalRotation());
      copy.transform().SetLocalScale(o->transform().LocalScale());
      at = &copy;
    }
    const Transform& want = at->transform();
    const Transform& got = leaf.transform();
    EXPECT_EQ(got.Position().x, want.Position().x);
    EXPECT_EQ(got.Position().y, want.Position().y);
    EXPECT_EQ(got.Position().z, want.Position().z);
    EXPECT_EQ(got.Rotation().x, want.Rotation().x);
    EXPECT_EQ(got.Rotation().w, want.Rotation().w);
    EXPECT_EQ(got.LossyScale().z, want.LossyScale().z);
  }
}

// A kept LookAt skips only what a plain one would redo to the same rotation.
TEST(EngineLookupTest, KeptLookAtTurnsExactlyAsAPlainOneThroughEveryChange) {
  Engine e;
  GameObject& holder = e.CreateObject("holder");
  GameObject& kept = e.CreateObject("kept", &holder);
  GameObject& plain = e.CreateObject("plain", &holder);
  KeptLook memory;
  Vec3 target{3, 1, 8};
  struct Step {
    const char* name;
    std::function<void()> act;
  };
  const std::vector<Step> steps{
      {"first look", [] {}},
      {"nothing changed", [] {}},
      {"target moved",
       [&] {
         target = {-2, 0, 5};
       }},
      {"parent turned",
       [&] {
         holder.transform().SetEulerAngles({0, 40, 0});
       }},
      {"turned by someone else",
       [&] {
         kept.transform().SetLocalRotation(Quat::Euler({10, 0, 0}));
         plain.transform().SetLocalRotation(Quat::Euler({10, 0, 0}));
       }},
      {"moved itself",
       [&] {
         kept.transform().SetLocalPosition({1, 0, 0});
         plain.transform().SetLocalPosition({1, 0, 0});
       }},
      {"made a root",
       [&] {
         holder.transform().SetEulerAngles({0, 0, 0});
         kept.SetParent(nullptr);
         plain.SetParent(nullptr);
       }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    kept.transform().LookAt(target, memory);
    plain.transform().LookAt(target);
    const Quat a = kept.transform().LocalRotation(), b = plain.transform().LocalRotation();
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
    EXPECT_EQ(a.w, b.w);
  }
}

}  // namespace
}  // namespace zorv
