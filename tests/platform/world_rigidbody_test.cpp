// Rigid bodies: the force modes, gravity and the kinematic switch, stepped by the engine.
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/world/rigidbody.h"

namespace zorv {
namespace {

class RigidbodyTest : public ::testing::Test {
 protected:
  static constexpr float kStep = 1.0f / 50.0f;
  // One physics step per frame.
  Engine engine{EngineSettings{.frameStep = kStep, .fixedStep = kStep}};

  void SetUp() override { engine.RunFrame(); }  // the first frame has no step

  Rigidbody& Body(float mass = 1, bool gravity = false) {
    GameObject& o = engine.CreateObject("body");
    Rigidbody& r = o.AddComponent<Rigidbody>();
    r.mass = mass;
    r.useGravity = gravity;
    return r;
  }
};

TEST_F(RigidbodyTest, ForceModesChangeVelocityAsTheySay) {
  struct Case {
    const char* name;
    ForceMode mode;
    float velocity;  // after one step, for a push of 10 on a mass of 2
  };
  const Case cases[] = {
      {"force over one step", ForceMode::Force, 10.0f / 2.0f * kStep},
      {"acceleration over one step", ForceMode::Acceleration, 10.0f * kStep},
      {"impulse", ForceMode::Impulse, 10.0f / 2.0f},
      {"velocity change", ForceMode::VelocityChange, 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rigidbody& r = Body(2);
    r.AddForce({0, 0, 10}, c.mode);
    engine.RunFrame();
    EXPECT_NEAR(r.velocity.z, c.velocity, 1e-5f);
    EXPECT_NEAR(r.transform().Position().z, c.velocity * kStep, 1e-6f);
    engine.RunFrame();  // a force lasts one step; the body keeps its speed
    EXPECT_NEAR(r.velocity.z, c.velocity, 1e-5f);
    engine.Destroy(r.gameObject());
  }
}

TEST_F(RigidbodyTest, KinematicBodyIsNotMovedByPhysics) {
  Rigidbody& falling = Body(1, true);
  Rigidbody& held = Body(1, true);
  held.isKinematic = true;
  held.AddForce({100, 0, 0}, ForceMode::Impulse);
  engine.RunFrames(50);  // one second of steps
  EXPECT_NEAR(falling.velocity.y, -9.81f, 0.01f);
  EXPECT_LT(falling.transform().Position().y, -4.0f);
  EXPECT_EQ(held.transform().Position(), Vec3{});

  // Made kinematic in mid-fall, it stays where it is.
  falling.isKinematic = true;
  const Vec3 at = falling.transform().Position();
  falling.AddForce({0, 50, 0});
  engine.RunFrames(50);
  EXPECT_EQ(falling.transform().Position(), at);
}

}  // namespace
}  // namespace zorv
