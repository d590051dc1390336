// The level's picture as triangles: what faces the camera is kept, far before near, clipped at the
// near plane, behind the camera nothing.
#include "app/window/world_view.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/kits/follow_camera.h"
#include "platform/world/camera.h"
#include "platform/world/collider.h"
#include "platform/world/effects.h"

namespace zorv {
namespace {

class WorldViewTest : public ::testing::Test {
 protected:
  WorldViewTest() {
    engine.RunFrame();
    GameObject& cam = engine.CreateObject("MainCamera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({0, 3, -6});
    cam.AddComponent<Camera>();
  }
  BoxCollider& Box(const char* name, const Vec3& at, const char* tag = "") {
    GameObject& o = engine.CreateObject(name);
    if (*tag) o.SetTag(tag);
    o.transform().SetPosition(at);
    auto& box = o.AddComponent<BoxCollider>();
    box.center = {0, 0.5f, 0};
    return box;
  }
  // The colour of the sorted faces' triangles, in drawing order.
  std::vector<SDL_Color> FaceColours(const WorldView& view) const {
    std::vector<SDL_Color> out;
    const auto& v = view.Vertices();
    for (std::size_t i = view.GroundVertices(); i < v.size(); i += 3) out.push_back(v[i].color);
    return out;
  }
  Engine engine;
};

TEST_F(WorldViewTest, FacesTowardsTheCameraAreDrawnFarBeforeNear) {
  Box("Far", {0, 0, 10});
  Box("Near", {0, 0, 2}, "Enemy");
  Box("Behind", {0, 0, -12});
  engine.RunFrame();
  WorldView view;
  ASSERT_TRUE(view.Build(engine, 1280, 720));
  EXPECT_EQ(view.Stats().boxes, 3);
  // Seen from in front and above: the front and the top of each box in view; none of the one
  // behind. The enemy is a figure of a few boxes, each showing its front and top at most.
  EXPECT_GT(view.Stats().faces, 4);
  const std::vector<SDL_Color> colours = FaceColours(view);
  ASSERT_EQ(colours.size(), 2u * static_cast<std::size_t>(view.Stats().faces));  // two triangles a face
  auto red = [](SDL_Color c) { return c.r > 2 * c.g && c.r > 2 * c.b; };         // shaded, still red
  const SDL_Color stone = colours[0];
  for (std::size_t i = 0; i < 4; ++i) EXPECT_FALSE(red(colours[i])) << i;  // the far stone box first
  int redFaces = 0;
  for (std::size_t i = 4; i < colours.size(); ++i) {  // the near enemy over it
    EXPECT_FALSE(colours[i].r == stone.r && colours[i].g == stone.g && colours[i].b == stone.b) << i;
    redFaces += red(colours[i]) ? 1 : 0;
  }
  EXPECT_GT(redFaces, 0);
  float x = 0, y = 0;
  ASSERT_TRUE(view.Project({0, 0.5f, 2}, x, y));
  EXPECT_NEAR(x, 640, 1);
  EXPECT_GT(y, 360);  // below the middle: the camera looks level from above it
  EXPECT_FALSE(view.Project({0, 0, -12}, x, y));
}

// A raider reads as a figure (a red body under a skin-coloured head, a dark gun and legs), a
// car as a yellow body on dark wheels: not each a box in one colour.
TEST_F(WorldViewTest, RaidersAndCarsAreFiguresOfSeveralShadedParts) {
  struct Case {
    const char* tag;
    Vec3 size;
    bool (*part)(SDL_Color);  // a colour the figure shows beside its body's
  } cases[] = {
      {"Enemy", {1, 2, 1}, [](SDL_Color c) { return c.r > 150 && c.g > 110 && c.b > 80 && c.r > c.b + 40; }},  // skin
      {"PlayerCar", {2, 1.5f, 4}, [](SDL_Color c) { return c.r < 60 && c.g < 60 && c.b < 70; }},               // tyres
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    BoxCollider& body = Box(c.tag, {0, 0, 6}, c.tag);
    body.size = c.size;
    body.center = {0, c.size.y * 0.5f, 0};
    engine.RunFrame();
    WorldView view;
    ASSERT_TRUE(view.Build(engine, 1280, 720));
    EXPECT_EQ(view.Stats().boxes, 1);  // one thing seen
    const std::vector<SDL_Color> colours = FaceColours(view);
    EXPECT_GT(view.Stats().faces, 6);
    EXPECT_TRUE(std::any_of(colours.begin(), colours.end(), c.part));
    body.gameObject().SetActive(false);  // the next case alone in view
    engine.RunFrame();
  }
}

// Route markers, blasts and barrels read as things of several faces in their own colours, not
// a flat diamond, a hexagon, or nothing at all.
TEST_F(WorldViewTest, MarkersBlastsAndBarrelsAreFiguresOfSeveralFaces) {
  struct Case {
    const char* what;
    void (*make)(GameObject&);
    bool (*colour)(SDL_Color);
  } cases[] = {
      {"route marker", [](GameObject& o) { o.AddComponent<SpriteRenderer>().sprite = "route_arrow"; },
       [](SDL_Color c) { return c.r > 200 && c.g > 160 && c.b < 90; }},
      {"finish", [](GameObject& o) { o.AddComponent<SpriteRenderer>().sprite = "finish_flag"; },
       [](SDL_Color c) { return c.g > 180 && c.r < 120 && c.b < 120; }},
      {"blast",
       [](GameObject& o) {
         auto& fire = o.AddComponent<ParticleSystem>();
         fire.loop = false;
         fire.duration = 1;
         fire.Play();
       },
       [](SDL_Color c) { return c.r > 200 && c.g > 80 && c.g < 160 && c.b < 60; }},
      {"barrel", [](GameObject& o) { o.AddComponent<MeshRenderer>().material = "barrel_red"; },
       [](SDL_Color c) { return c.r > 120 && c.g < 60 && c.b < 50; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject& thing = engine.CreateObject(c.what);
    thing.transform().SetPosition({0, 0.5f, 6});
    c.make(thing);
    engine.RunFrame();
    WorldView view;
    ASSERT_TRUE(view.Build(engine, 1280, 720));
    EXPECT_GE(view.Stats().faces, 8);
    const std::vector<SDL_Color> colours = FaceColours(view);
    EXPECT_TRUE(std::any_of(colours.begin(), colours.end(), c.colour));
    thing.SetActive(false);
    engine.RunFrame();
  }
}

// Behind a follow camera the player stands in the picture's lower third, and the middle of the
// picture, where the camera looks, shows the road beyond the player's head.
TEST_F(WorldViewTest, ThePlayerStandsLowInTheFollowCamerasPicture) {
  engine.FindObject("MainCamera")->SetActive(false);
  BoxCollider& player = Box("Player", {0, 0, 0}, "Player");
  player.size = {1, 2, 1};
  player.center = {0, 1, 0};
  GameObject& rig = engine.CreateObject("Rig");
  auto& follow = rig.AddComponent<FollowCamera>();
  follow.target = player.gameObject().GetHandle();
  follow.distance = 5;
  follow.height = 2;
  GameObject& lens = engine.CreateObject("Lens", &rig);
  lens.SetTag("MainCamera");
  lens.AddComponent<Camera>();
  engine.RunFrame();
  engine.RunFrame();
  WorldView view;
  ASSERT_TRUE(view.Build(engine, 720, 1280));
  float x = 0, head = 0, feet = 0, ahead = 0;
  ASSERT_TRUE(view.Project({0, 2, 0}, x, head));
  ASSERT_TRUE(view.Project({0, 0, 0}, x, feet));
  EXPECT_GT(head, 1280 * 0.55f);
  EXPECT_LT(feet, 1280.0f);
  ASSERT_TRUE(view.Project({0, 0, 12}, x, ahead));  // the road a dozen steps on
  EXPECT_LT(ahead, head);
  EXPECT_GT(ahead, view.Horizon());
}

TEST_F(WorldViewTest, NoCameraNoPictureAndABoxAcrossTheNearPlaneIsCut) {
  WorldView view;
  GameObject* lens = engine.FindObject("MainCamera");
  ASSERT_NE(lens, nullptr);
  lens->SetActive(false);
  EXPECT_FALSE(view.Build(engine, 1280, 720));
  EXPECT_TRUE(view.Vertices().empty());
  lens->SetActive(true);

  BoxCollider& wall = Box("Wall", {0, 0, -6});  // the camera stands inside its footprint's front
  wall.size = {20, 1, 0.2f};
  wall.center = {0, 3, 0.25f};
  engine.RunFrame();
  ASSERT_TRUE(view.Build(engine, 1280, 720));
  for (const SDL_Vertex& v : view.Vertices()) {
    EXPECT_TRUE(std::isfinite(v.position.x));
    EXPECT_TRUE(std::isfinite(v.position.y));
  }
}

}  // namespace
}  // namespace zorv
