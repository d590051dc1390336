/*
 * Builds the levels of both modes in code, along with the weapon, effect and map templates they
 * use. RegisterLevels stores a closure per level that runs a LevelBuilder on the root object it is
 * given. The builder first computes a Route, then makes the canvas, player and cameras, and then
 * places enemies, pads and set pieces by distance along that route. Parts act on each other
 * through event lists that hold handles, so nothing refers back to the builder once it is gone.
 * Build order matters, because later steps read pointers and handles that earlier steps stored.
 */
#include "content/levels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "content/layout.h"
#include "flow/clip_sound_manager.h"
#include "flow/level_fail.h"
#include "flow/level_loader.h"
#include "flow/player_position_manager.h"
#include "gameplay/bright_up.h"
#include "gameplay/car_exit_helper.h"
#include "gameplay/cut_scene_collision.h"
#include "gameplay/disable_me.h"
#include "gameplay/disable_object.h"
#include "gameplay/door_animations.h"
#include "gameplay/enemy_shooting_ai.h"
#include "gameplay/enemy_waves.h"
#include "gameplay/fight_tutorial.h"
#include "gameplay/final_destination.h"
#include "gameplay/fpscs.h"
#include "gameplay/fuel_meter_game.h"
#include "gameplay/health_manager.h"
#include "gameplay/hide_object.h"
#include "gameplay/hit_particles_enabler.h"
#include "gameplay/homing_missile_launcher.h"
#include "gameplay/launcher_mechanics_handler.h"
#include "gameplay/level_handler.h"
#include "gameplay/level_rules.h"
#include "gameplay/map_point.h"
#include "gameplay/mid_point.h"
#include "gameplay/mini_gun_effects.h"
#include "gameplay/mini_gun_fire_script_handler.h"
#include "gameplay/minmap.h"
#include "gameplay/move_towards.h"
#include "gameplay/obj_set_active_false.h"
#include "gameplay/on_click_hold_button.h"
#include "gameplay/open_door.h"
#include "gameplay/pedal_release.h"
#include "gameplay/respawn.h"
#include "gameplay/rocket_damage_area_handler.h"
#include "gameplay/shake_camera.h"
#include "gameplay/shell_remover_handler.h"
#include "gameplay/test.h"
#include "gameplay/test_script.h"
#include "gameplay/trail_effect_manager.h"
#include "gameplay/tutorial_show_enabler.h"
#include "gameplay/typewriter.h"
#include "gameplay/webcontroller.h"
#include "gameplay/woman_falling.h"
#include "platform/engine/engine.h"
#include "platform/kits/enemy_ai_controller.h"
#include "platform/kits/follow_camera.h"
#include "platform/kits/third_person_controller.h"
#include "platform/kits/vehicle_controller.h"
#include "platform/kits/vehicle_enter_exit.h"
#include "platform/world/animation.h"
#include "platform/world/animator.h"
#include "platform/world/audio.h"
#include "platform/world/camera.h"
#include "platform/world/collider.h"
#include "platform/world/effects.h"
#include "platform/world/light.h"
#include "platform/world/nav_agent.h"
#include "platform/world/pointer.h"
#include "platform/world/rigidbody.h"
#include "platform/world/ui.h"

namespace zorv {
namespace {

// Both modes share this count. The mission texts, the ten arena layouts and the two rows of start
// spots are sized to it, so raising it means extending those as well.
constexpr int kLevelsPerMode = 10;
constexpr int kPlayableCharacters = 6;  // the menu's characters all play through the one "Player"
constexpr float kWalkSpeed = 6.0f;
constexpr float kStretch = 22.0f;       // length of one stretch of a story route
constexpr float kFirstEnemyAt = 50.0f;  // along the route: out of the enemies' 30-unit sight at the start
constexpr float kMinigunRange = 26.0f;  // the line of fire, just past the distance the player engages at
constexpr float kBlastRadius = 4.0f;
constexpr float kWaveDistance = 17.0f;  // from the arena gate

constexpr const char* kRocketPath = "Weapons/Rocket";
constexpr const char* kRocketBlastPath = "Weapons/RocketBlast";
constexpr const char* kExplosionPath = "Weapons/Explosion";
constexpr const char* kShellPath = "Weapons/Shell";
constexpr const char* kHitSparksPath = "Weapons/HitSparks";
constexpr const char* kMapMidPointPath = "UI/MapMidPoint";

// Difficulty by level index. Health keeps a half point so that the minigun's whole-point hits
// never leave an enemy standing on exactly zero, harmless but never finished off.
int StoryEnemyCount(int index) { return 2 + index; }
// Grows from 20.5 on the first level to 92.5 on the tenth (20.5 + 8 * 9). Keep the step a whole
// number, or the half point described above is lost.
float StoryEnemyHealth(int index) { return 20.5f + 8.0f * static_cast<float>(index); }
float StoryPlayerHealth(int index) { return 100.0f + 15.0f * static_cast<float>(index); }
// Integer division adds a wave on every third level: indexes 0 to 2 give 2 waves, index 9 gives 5.
// Five is also the number of bearings in WaveBearing, so the waves of one arena do not share a
// bearing.
int WaveCount(int index) { return 2 + index / 3; }
// Two enemies a wave for indexes 0 to 4, three for 5 to 9.
int WaveSize(int index) { return 2 + index / 5; }
float ArenaEnemyHealth(int index) { return 30.5f + 6.0f * static_cast<float>(index); }
float ArenaPlayerHealth(int index) { return 120.0f + 15.0f * static_cast<float>(index); }

float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }
float Degrees(float radians) { return radians * 180.0f / std::numbers::pi_v<float>; }
// Bearings are measured from +z towards +x: 0 gives (0, 0, 1) and 90 gives (1, 0, 0). YawTowards
// is the inverse and must keep the same convention.
Vec3 Heading(float degrees) { return {std::sin(Radians(degrees)), 0, std::cos(Radians(degrees))}; }
// Pads to two digits, so 3 becomes "03" and 12 stays "12".
std::string Number(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// ---- wiring helpers ---------------------------------------------------------------------

GameObject& Make(GameObject& parent, std::string name, const Vec3& at = {}, bool shown = true) {
  // The position is local to the parent. It equals a level position only while the parent itself
  // stands at the level's origin, which is why BuildArena subtracts the gate's position for its
  // enemies.
  GameObject& o = parent.engine().CreateObject(std::move(name), &parent);
  o.transform().SetLocalPosition(at);
  if (!shown) o.SetActive(false);
  return o;
}

// A labelled call on a component, through a handle as the editor's binding would be.
template <class T, class Fn>
void Call(EventList& list, std::string op, std::string arg, const Handle<T>& target, Fn fn) {
  // The handle and the function are copied into the closure, and the handle is tested when the
  // event fires. A target destroyed in the meantime makes the call do nothing. Functions passed in
  // must capture by value too, since they outlive the builder.
  list.Add(std::move(op), std::move(arg), [target, fn] {
    if (target) fn(*target.Get());
  });
}

void SetActiveCall(EventList& list, GameObject& target, bool shown) {
  // The label is made from the target's name at this moment, so rename an object before wiring it
  // if the label should follow.
  list.Add(target.Name() + ".SetActive", shown ? "true" : "false", [h = target.GetHandle(), shown] {
    if (h) h->SetActive(shown);
  });
}

// Camera shakes are asked of whichever shaking camera the scene has at the moment.
void ShakeCall(EventList& list, const Handle<GameObject>& from) {
  // The source object serves only as a way to the engine. The camera is looked up when the event
  // fires, so a pad or a template can be wired before any camera exists, and without one nothing
  // shakes.
  list.Add("DoShake", [from] {
    if (!from) return;
    if (auto* shake = from->engine().FindObjectOfType<ShakeCamera>()) shake->DoShake();
  });
}

// A flat trigger on the ground: the player walks onto it, and lines of fire pass above it.
BoxCollider& Pad(GameObject& o, float width = 4.0f, float depth = 4.0f) {
  auto& box = o.AddComponent<BoxCollider>();
  box.isTrigger = true;
  // The box reaches from the ground to 0.6. The player's box starts at the ground and so overlaps
  // it, while the minigun's line at height 1.3 goes over.
  box.center = {0, 0.3f, 0};
  box.size = {width, 0.6f, depth};
  return box;
}

// A pad whose player touch runs an event list, and which stays put.
DisableObject& EventPad(GameObject& o, float width = 4.0f, float depth = 4.0f) {
  Pad(o, width, depth);
  auto& events = o.AddComponent<DisableObject>();
  // Callers fill TriggerEnteredEvent on the returned component. A pad that must fire just once
  // needs an extra call that switches off its collider, as the ambush and fuse pads have.
  events.DisableOrNot = false;
  return events;
}

Image& AddImage(GameObject& o, std::string sprite, Color color = Color::White()) {
  auto& image = o.AddComponent<Image>();
  image.sprite = std::move(sprite);
  image.color = color;
  return image;
}

MeshRenderer& AddMesh(GameObject& o, std::string material) {
  auto& mesh = o.AddComponent<MeshRenderer>();
  mesh.material = std::move(material);
  return mesh;
}

// ---- route geometry ---------------------------------------------------------------------

// A route on the ground: a polyline from the start to the end, measured along its length.
class Route {
 public:
  // A route needs at least two points, because Locate reads a stretch's start and end without
  // checking. Both route makers supply more than that.
  explicit Route(std::vector<Vec3> points) : points_(std::move(points)) {}

  [[nodiscard]] const std::vector<Vec3>& Points() const noexcept { return points_; }
  [[nodiscard]] float Length() const {
    float total = 0;
    for (std::size_t k = 1; k < points_.size(); ++k) total += Distance(points_[k - 1], points_[k]);
    return total;
  }
  // Distances outside the route are clamped: a negative one gives the start, and one past the
  // length gives the end.
  [[nodiscard]] Vec3 At(float s) const {
    std::size_t k = 0;
    const float along = Locate(s, k);
    return Lerp(points_[k], points_[k + 1], along);
  }
  // A distance that falls exactly on a corner still belongs to the stretch before it, so the
  // direction there is that of the road arriving, not leaving.
  [[nodiscard]] Vec3 Direction(float s) const {
    std::size_t k = 0;
    (void)Locate(s, k);
    return (points_[k + 1] - points_[k]).Normalized();
  }
  // Right of the way ahead.
  [[nodiscard]] Vec3 Side(float s) const {
    // Turns the direction a quarter to the right on the ground: heading (0, 0, 1) gives (1, 0, 0).
    // A negative lateral in Offset therefore means left of the road.
    const Vec3 d = Direction(s);
    return {d.z, 0, -d.x};
  }
  // The sideways direction is taken at s, although the base point is s + ahead. Near a bend the
  // lateral shift therefore stays square to the stretch that holds s.
  [[nodiscard]] Vec3 Offset(float s, float lateral, float ahead = 0) const { return At(s + ahead) + Side(s) * lateral; }

 private:
  // The stretch holding arc length s, and how far along it (0..1).
  float Locate(float s, std::size_t& k) const {
    // Takes whole stretches off s until the rest fits. With stretches of 22, s = 50 leaves 6 at k
    // = 2, which is 6/22 or about 0.27 along. The loop stops before the last stretch, so that one
    // receives whatever remains and k + 1 stays in range.
    for (k = 0; k + 2 < points_.size(); ++k) {
      const float len = Distance(points_[k], points_[k + 1]);
      if (s <= len) break;
      s -= len;
    }
    const float len = Distance(points_[k], points_[k + 1]);
    // The length test avoids dividing by zero when two points coincide, and the clamp is what
    // keeps out-of-range distances on the route.
    return len > 0 ? std::clamp(s / len, 0.0f, 1.0f) : 0.0f;
  }

  std::vector<Vec3> points_;
};

Route StoryRoute(int index) {
  // These are bearings in the level, not turns added to the previous one, so the road swings about
  // +z without curling back. The first is 0, so each story route sets off straight ahead.
  static constexpr float kTurns[] = {0, 25, 0, -25, -10, 20, 0, -20, 10};
  // Six stretches for indexes 0 to 2, up to nine for index 9, giving lengths from 132 to 198. Odd
  // levels mirror the bends through the sign.
  const int stretches = 6 + index / 3;
  const float sign = index % 2 ? -1.0f : 1.0f;
  std::vector<Vec3> points{{0, 0, 0}};
  for (int k = 0; k < stretches; ++k)
    points.push_back(points.back() +
                     Heading(sign * kTurns[static_cast<std::size_t>(k) % std::size(kTurns)]) * kStretch);
  return Route(std::move(points));
}

// Start, two markers, the arena gate, the exit marker, the end. Each arena bends its road
// its own way and stands at its own distance.
std::vector<Vec3> ArenaRoute(int index) {
  // For index 3 the sign is -1, the bend 11.5 and the gate at z = 56, so the road passes x = -11.5
  // before the gate and x = 11.5 after it, and ends at z = 106.
  const float sign = index % 2 ? -1.0f : 1.0f;
  const float bend = 4.0f + 2.5f * static_cast<float>(index % 4);
  const float gate = 56.0f + 4.0f * static_cast<float>(index % 3);
  // BuildArena picks these points by position, so adding or reordering one changes which marker
  // becomes the gate or the exit.
  return {{0, 0, 0}, {0, 0, 20}, {bend * sign, 0, 40}, {0, 0, gate}, {-bend * sign, 0, gate + 25}, {0, 0, gate + 50}};
}

// Where the waves come from, as bearings around the gate; each arena turns the set its own way.
float WaveBearing(int index, int wave) {
  static constexpr float kBearings[] = {15, -50, 70, -20, 40};
  // The turn lies between -30 and 29 degrees. Arena 0 turns by -30, so its first wave comes from
  // -15; arena 1 turns by 7, so its first comes from 22.
  const float turn = static_cast<float>((index * 37) % 60 - 30);
  return kBearings[static_cast<std::size_t>(wave) % std::size(kBearings)] + turn;
}

// The start spot of cover layout k, behind the first marker.
Vec3 ArenaStart(int k) {
  static constexpr float kAcross[] = {-6, -3, 0, 3, 6};
  // Five spots to a row, the second row three units further back. Layout 7 lands in row 1, column
  // 2, at (0, 0, -6).
  const int row = k / 5;
  return {kAcross[static_cast<std::size_t>(k % 5)], 0, -3.0f - 3.0f * static_cast<float>(row)};
}

// The arguments go in as x then z so that 0 degrees means +z, as in Heading. Height is ignored, so
// a target above or below still gives a level yaw.
float YawTowards(const Vec3& from, const Vec3& to) { return Degrees(std::atan2(to.x - from.x, to.z - from.z)); }

// ---- templates --------------------------------------------------------------------------

void BuildRocket(GameObject& o) {
  Engine& e = o.engine();
  AddMesh(o, "rocket");
  auto& body = o.AddComponent<SphereCollider>();
  body.radius = 0.3f;
  auto& trail = o.AddComponent<TrailRenderer>();
  trail.time = 0.3f;
  trail.startWidth = 0.25f;
  o.AddComponent<TrailEffectManager>();
  // A rocket that never meets anything does not hang about.
  auto& expiry = o.AddComponent<DisableMe>();
  expiry.time = 6.0f;
  // A point 40 units ahead, given to the missile as its noTarget. As a child it moves and turns
  // with the rocket, so it stays straight in front.
  GameObject& aim = e.CreateObject("noTarget", &o);
  aim.transform().SetLocalPosition({0, 0, 40});
  auto& missile = o.AddComponent<HomingMissile_Launcher>();
  // The blast and the explosion are resource paths rather than objects, so both must be registered
  // in RegisterLevels under the same constants.
  missile.explosiveDamage = kRocketBlastPath;
  missile.explosion = kExplosionPath;
  missile.noTarget = aim.GetHandle();
}

void BuildRocketBlast(GameObject& o) {
  auto& area = o.AddComponent<SphereCollider>();
  // A trigger, so the sphere reports what it overlaps without pushing it away.
  area.isTrigger = true;
  area.radius = kBlastRadius;
  o.AddComponent<RocketDamage_AreaHandler>();
}

void BuildExplosion(GameObject& o) {
  auto& fire = o.AddComponent<ParticleSystem>();
  fire.loop = false;
  fire.duration = 1.2f;
  auto& boom = o.AddComponent<AudioSource>();
  boom.clip = MakeClip("explosion_01", 1.8);
  boom.playOnAwake = true;
  o.AddComponent<HitParticles_Enabler>();
  auto& events = o.AddComponent<DisableObject>();
  events.DisableOrNot = false;
  // The shake hangs on the start event, so whoever makes an explosion from this template need not
  // ask for it.
  ShakeCall(events.OnStartEvent, o.GetHandle());
}

void BuildShell(GameObject& o) {
  AddMesh(o, "shell_casing");
  o.AddComponent<Rigidbody>().drag = 0.5f;
  o.AddComponent<ShellRemover_Handler>();
}

void BuildHitSparks(GameObject& o) {
  auto& sparks = o.AddComponent<ParticleSystem>();
  sparks.loop = false;
  sparks.duration = 0.3f;
  o.AddComponent<HitParticles_Enabler>();
}

void BuildMapMidPoint(GameObject& o) {
  o.AddComponent<SpriteRenderer>().sprite = "map_arrow";
  // Levels are small: the arrow gives way to the destination's own icon well inside a level.
  o.AddComponent<MidPoint>().Distance = 40.0f;
}

void BuildDesert(GameObject& o) {
  Engine& e = o.engine();
  AddMesh(e.CreateObject("Terrain", &o), "desert_sand");
  GameObject& sun = e.CreateObject("Sun", &o);
  sun.transform().SetLocalEulerAngles({50, -30, 0});
  sun.AddComponent<Light>().intensity = 1.2f;
  GameObject& dunes = e.CreateObject("Dunes", &o);
  // Dunes alternate left and right at 45 units from the middle, 30 apart along z: the second
  // stands at x = 45, z = 30 and the last at z = 150. They are meshes without colliders.
  for (int k = 0; k < 6; ++k) {
    GameObject& dune = Make(dunes, "Dune" + Number(k + 1), {k % 2 ? 45.0f : -45.0f, 0, 30.0f * static_cast<float>(k)});
    dune.transform().SetLocalScale({20, 4, 30});
    AddMesh(dune, "dune");
  }
  GameObject& buildings = e.CreateObject("Buildings", &o);
  for (int k = 0; k < 4; ++k)
    AddMesh(
        Make(buildings, "House" + Number(k + 1), {k % 2 ? 30.0f : -30.0f, 0, 20.0f + 45.0f * static_cast<float>(k)}),
        "mud_house");
}

// ---- one level --------------------------------------------------------------------------

class LevelBuilder {
 public:
  // The route is fixed before anything is built, since nearly every later step measures from it.
  // Mode 1 is the story; other values get the arena road.
  LevelBuilder(GameObject& root, int mode, int index)
      : root_(root), mode_(mode), index_(index), route_(mode == 1 ? StoryRoute(index) : Route(ArenaRoute(index))) {}

  // The order follows what each step reads. The canvas comes before the player, whose gun and
  // launcher wire its buttons, and the player comes before the cameras that follow it. Enemies
  // come before the story features, because the barrel trap looks up where the groups stand.
  void Build() {
    root_.SetTag(mode_ == 1 ? "Level" : "FreePlayArea");
    auto& handler = root_.AddComponent<LevelHandler>();
    // Stored before the other builders run, as their event calls copy this handle. One copied
    // while still empty would make its call do nothing.
    handler_ = handler.HandleAs<LevelHandler>();
    rules_ = &root_.AddComponent<LevelRules>();
    // One object carries the level's scripted start. The features add their own calls to its start
    // and delayed events, and BuildStartEvents adds the common ones last.
    script_ = &Make(root_, "LevelScript").AddComponent<DisableObject>();
    script_->DisableOrNot = false;

    BuildSounds();
    BuildCanvas();
    BuildPlayer();
    BuildCameras();
    handler.ControllerPlayerObj = player_->GetHandle();
    handler.followCamera = follow_;
    rules_->player = player_->GetHandle();
    // The car is added to this list as well, in the levels that have one.
    rules_->standAlone.push_back(player_->GetHandle());
    BuildMinimap();

    if (mode_ == 1) {
      BuildStoryRoute();
      BuildStoryEnemies();
      BuildStoryFeatures();
    } else {
      BuildArena();
    }
    BuildFailZone();
    BuildIntro();
    BuildStartEvents();
  }

 private:
  // Indexes count from 0, so Story(0) is the level whose banner reads "Mission 1". It is false for
  // every arena.
  [[nodiscard]] bool Story(int index) const { return mode_ == 1 && index_ == index; }
  [[nodiscard]] Vec3 Start() const { return route_.Points().front(); }

  // ---- sound, canvas, player, cameras ----

  // The level's clip player. Level sounds play on sources without a channel: the timeline
  // reports the menu and HUD effects, not every gunshot.
  void BuildSounds() {
    GameObject& o = Make(root_, "SoundManager");
    auto& source = o.AddComponent<AudioSource>();
    auto& sm = o.AddComponent<SoundManager>();
    sm.SoundAudioSource = source.HandleAs<AudioSource>();
    sm.buttonClickSound = MakeClip("click_01", 0.15);
    sm.levelSuccessSound = MakeClip("win_jingle", 2.5);
    sm.levelFailSound = MakeClip("fail_sting", 2.0);
    sm.RobotConvert = MakeClip("robot_convert", 1.4);
    sm.womanshout = MakeClip("woman_shout", 1.6);
    sm.webthrow = MakeClip("web_throw", 0.6);
    sounds_ = sm.HandleAs<SoundManager>();
  }

  void BuildCanvas() {
    canvas_ = &Make(root_, "LevelCanvas");
    // Starts hidden and is handed to the player's HealthManager, so it has to exist before
    // BuildPlayer runs.
    damageImage_ = &Make(*canvas_, "damageImage", {}, false);
    AddImage(*damageImage_, "damage_overlay", Color{0.8f, 0, 0, 0.25f});

    GameObject& banner = Make(*canvas_, "MissionBanner");
    banner.AddComponent<Text>((mode_ == 1 ? "Mission " : "Free play ") + std::to_string(index_ + 1));
    banner.AddComponent<DisableMe>().time = 3.0f;

    fireButton_ = &Make(*canvas_, "FireBtn");
    AddImage(*fireButton_, "fire_button");
    rocketButton_ = &Make(*canvas_, "RocketBtn");
    AddImage(*rocketButton_, "rocket_button");

    // Thumbs' reach on a landscape phone: fire bottom right, the rocket above it.
    using namespace layout;
    Fill(*damageImage_);
    CentredAt(banner, kTop, {0, 150}, {420, 52});
    CentredAt(*fireButton_, kBottomRight, {-120, -110}, {170, 170});
    CentredAt(*rocketButton_, kBottomRight, {-120, -300}, {130, 130});  // above fire, clear of the bottom banner
  }

  void BuildPlayer() {
    const Vec3 start = Start();
    start_ = &Make(root_, "PlayerStart", start);
    // Both kinds of route begin along +z, so this comes out as 0 today. It is still computed, so
    // that a first stretch in another direction would turn the player, the start spot and the
    // camera together.
    const float heading = YawTowards(route_.Points()[0], route_.Points()[1]);
    start_->transform().SetLocalEulerAngles({0, heading, 0});

    GameObject& p = Make(root_, "Player", start);
    p.SetTag("Player");
    p.transform().SetLocalEulerAngles({0, heading, 0});
    player_ = &p;
    auto& body = p.AddComponent<BoxCollider>();
    // Centred one unit up and two units tall, so the object's origin is at the feet and can be
    // placed directly on a route point.
    body.center = {0, 1, 0};
    body.size = {1, 2, 1};
    auto& rb = p.AddComponent<Rigidbody>();
    // Kinematic and without gravity: physics forces do not move the player, whose movement is left
    // to the controller added below.
    rb.isKinematic = true;
    rb.useGravity = false;
    p.AddComponent<AudioSource>();
    auto& anim = p.AddComponent<Animation>();
    anim.AddClip("idle", 2.0f);
    anim.AddClip("run", 0.8f);
    anim.AddClip("dead", 1.5f);
    auto& health = p.AddComponent<HealthManager>();
    health.isPlayer = true;
    health.totalHealth = mode_ == 1 ? StoryPlayerHealth(index_) : ArenaPlayerHealth(index_);
    health.dieSound = MakeClip("player_die", 1.2);
    health.damageImage = damageImage_->GetHandle();
    auto& controller = p.AddComponent<ThirdPersonController>();
    controller.walkSpeed = kWalkSpeed;
    // Kept because the controller needs the follow camera, which does not exist until
    // BuildCameras.
    controller_ = &controller;

    GameObject& model = Make(p, "Model");
    auto& skin = model.AddComponent<SkinnedMeshRenderer>();
    skin.mesh = "hero";
    for (const char* shape : {"Blink", "Smile", "Angry", "MouthOpen"}) skin.AddBlendShape(shape);
    if (Story(6)) {
      // Debugging aid for the face shapes; switched on by hand when checking a new model.
      model.AddComponent<Test>().SetEnabled(false);
    }

    BuildMiniGun(p);
    BuildLauncher(p);
  }

  void BuildMiniGun(GameObject& p) {
    // The gun sits 1.3 above the feet. That is higher than the trigger pads (0.6) and the crates
    // (1.0), so neither lies in its line of fire.
    GameObject& gunObj = Make(p, "MiniGun", {0, 1.3f, 0.2f});
    // First child: the far end of the line of fire.
    Make(gunObj, "LineOfFireEnd", {0, 0, kMinigunRange});
    GameObject& tracer = Make(gunObj, "bulletTracer", {0, 0, 0.6f});
    auto& stream = tracer.AddComponent<ParticleSystem>();
    // The tracer starts with its emission off and the muzzle mesh starts disabled, so no shot is
    // seen before the gun fires.
    stream.emission.enabled = false;
    stream.emission.rateOverTime = 40.0f;
    GameObject& muzzle = Make(gunObj, "MiniGunMuzzle", {0, 0, 0.7f});
    AddMesh(muzzle, "muzzle_flash").SetEnabled(false);
    GameObject& port = Make(gunObj, "ShellPort", {0.15f, 0.05f, 0.2f});
    // Turned 90 degrees so that the port faces the gun's right side instead of along the barrel.
    port.transform().SetLocalEulerAngles({-20, 90, 0});

    auto& audio = gunObj.AddComponent<AudioSource>();
    audio.loop = true;
    auto& gun = gunObj.AddComponent<MiniGun_FireScript_Handler>();
    gun.bulletTracer = tracer.GetHandle();
    gun.miniGunFiring = MakeClip("minigun_loop", 1.0);
    auto& effects = gunObj.AddComponent<MiniGunEffects>();
    effects.gun = gun.HandleAs<MiniGun_FireScript_Handler>();
    effects.shellPort = port.GetHandle();
    // Shells and sparks are given as resource paths, which RegisterLevels must register under the
    // same constants.
    effects.shell = kShellPath;
    effects.sparks = kHitSparksPath;

    // The button's press and its release: held down the gun spins up; let go, it stops unless
    // its own line of fire has found an enemy.
    auto& press = fireButton_->AddComponent<Button>();
    Call(press.onClick, "fireButton_State", "Down", effects.gun,
         [](MiniGun_FireScript_Handler& g) { g.fireButton_State("Down"); });
    // A second Button on the same object, separate from the first so that each list carries one
    // state. Putting both calls in one list would send "Down" and "Up" together.
    auto& release = fireButton_->AddComponent<Button>();
    Call(release.onClick, "fireButton_State", "Up", effects.gun,
         [](MiniGun_FireScript_Handler& g) { g.fireButton_State("Up"); });
  }

  void BuildLauncher(GameObject& p) {
    // The tube hangs to the left, but its spawn point adds the 0.45 back: rockets start at (0,
    // 1.7, 1.3) from the player. The player's box ends at 0.5 ahead and a rocket's radius is 0.3,
    // which leaves a gap of 0.5.
    GameObject& tube = Make(p, "RocketLauncher", {-0.45f, 1.6f, 0});
    tube.SetTag("Launcher");
    AddMesh(tube, "rocket_launcher");
    // Clear of the player's own collider, so a rocket never meets its shooter.
    GameObject& spawn = Make(tube, "rocketSpawn_Point", {0.45f, 0.1f, 1.3f});
    auto& sound = tube.AddComponent<AudioSource>();
    sound.clip = MakeClip("rocket_launch", 0.9);
    auto& launcher = tube.AddComponent<LauncherMechanics_Handler>();
    launcher.rocketSpawn_Point = spawn.GetHandle();
    launcher.rocket = kRocketPath;
    launcher.fireRocket = sound.HandleAs<AudioSource>();
    // Kept for the fight tutorial, which fires a rocket through the same call as the button.
    launcher_ = launcher.HandleAs<LauncherMechanics_Handler>();

    auto& button = rocketButton_->AddComponent<Button>();
    Call(button.onClick, "rocketLauncher_Clicked", "", launcher_,
         [](LauncherMechanics_Handler& l) { l.rocketLauncher_Clicked(); });
    Call(button.onClick, "ClickSound", "", handler_, [](LevelHandler& h) { h.ClickSound(); });
  }

  void BuildCameras() {
    GameObject& rig = Make(root_, "PlayerCamera");
    auto& follow = rig.AddComponent<FollowCamera>();
    follow.target = player_->GetHandle();
    follow.distance = 5.0f;
    follow.height = 2.0f;
    follow.horizontalAngle = YawTowards(route_.Points()[0], route_.Points()[1]);
    follow_ = follow.HandleAs<FollowCamera>();
    // The link goes both ways: the camera follows the player, and the controller is given the
    // camera. That is why the cameras are built after the player.
    controller_->followCamera = follow_;
    playerCamera_ = &rig;

    // The shake works on the lens under the rig: the rig's own pose is rewritten by the follow
    // every late update, which would swallow a shake of it.
    GameObject& lens = Make(rig, "MainCamera");
    lens.SetTag("MainCamera");
    lens.AddComponent<Camera>().fieldOfView = 60.0f;
    auto& shake = lens.AddComponent<ShakeCamera>();
    shake.shakeIntensity = 0.3f;
  }

  void BuildMinimap() {
    // Hangs 60 units over the start and looks straight down through the 90 degree pitch.
    GameObject& cam = Make(root_, "MinimapCamera", {Start().x, 60, Start().z});
    cam.transform().SetLocalEulerAngles({90, 0, 0});
    auto& lens = cam.AddComponent<Camera>();
    lens.orthographic = true;
    lens.orthographicSize = 30.0f;
    lens.depth = 1.0f;
    auto& map = cam.AddComponent<Minmap>();
    // The list gets one entry per menu character and all of them are the same player, so an index
    // from 0 to 5 resolves whichever character was picked.
    for (int c = 0; c < kPlayableCharacters; ++c) map.Players.push_back(player_->GetHandle());
  }

  // ---- the route ----

  GameObject& Marker(GameObject& group, int number, const Vec3& at) {
    GameObject& m = Make(group, "Marker" + Number(number), at);
    Pad(m);
    // Chain looks up this component to set the next path, so an object must come from Marker to be
    // the first argument of Chain.
    m.AddComponent<FinalDestination>();
    m.AddComponent<SpriteRenderer>().sprite = "route_arrow";
    return m;
  }

  // Each marker shows the next when reached; everything after the first starts hidden.
  static void Chain(GameObject& from, GameObject& to) {
    // Only the first object needs a FinalDestination; the second can be anything that can be
    // shown, such as the level end. Hiding it here is what makes the route appear step by step.
    from.GetComponent<FinalDestination>()->NextPath = to.GetHandle();
    to.SetActive(false);
  }

  GameObject& BuildLevelEnd(const Vec3& at) {
    GameObject& end = Make(root_, "LevelEnd", at);
    auto& pad = Pad(end, 5.0f, 5.0f);
    auto& events = end.AddComponent<DisableObject>();
    events.DisableOrNot = false;
    Call(events.TriggerEnteredEvent, "LevelComplete", "", handler_, [](LevelHandler& h) { h.LevelComplete(); });
    // Won once: the pad stops listening when it has been reached.
    Call(events.TriggerEnteredEvent, "BoxCollider.SetEnabled", "false", pad.HandleAs<BoxCollider>(),
         [](BoxCollider& b) { b.SetEnabled(false); });
    end.AddComponent<SpriteRenderer>().sprite = "finish_flag";

    // The map flag is a separate object under the root, not a child of the end pad. Chain hides
    // the pad until the last marker is reached, while the flag remains on the map from the start.
    GameObject& flag = Make(root_, "MapDestination", at);
    flag.AddComponent<SpriteRenderer>().sprite = "map_destination";
    flag.AddComponent<MapPoint>().MapPointMidPoint = kMapMidPointPath;
    return end;
  }

  void BuildStoryRoute() {
    GameObject& group = Make(root_, "Route");
    const auto& points = route_.Points();
    GameObject* previous = nullptr;
    // Skips the first point, where the player stands, and the last, which becomes the level end.
    // Six stretches have seven points, giving markers 1 to 5 and the end at point 6.
    for (std::size_t k = 1; k + 1 < points.size(); ++k) {
      GameObject& m = Marker(group, static_cast<int>(k), points[k]);
      if (previous) Chain(*previous, m);
      previous = &m;
    }
    // previous is set by now, because even the shortest story route has six stretches and so
    // several markers.
    Chain(*previous, BuildLevelEnd(points.back()));
  }

  // ---- enemies ----

  GameObject& Enemy(GameObject& parent, std::string name, const Vec3& at, float health, bool patrol) {
    GameObject& enemy = Make(parent, std::move(name), at);
    enemy.SetTag("Enemy");
    // Faces the player's start. This treats the position as one in the level, so it suits parents
    // standing at the origin; BuildArena sets the yaw again for enemies whose position is relative
    // to the gate.
    enemy.transform().SetLocalEulerAngles({0, YawTowards(at, Start()), 0});
    // First child: the marker a rocket shows on its target.
    Make(enemy, "TargetMarker", {0, 2.6f, 0}, false).AddComponent<SpriteRenderer>().sprite = "target_marker";
    GameObject& origin = Make(enemy, "rayCast_Origin", {0, 1.5f, 0.3f});
    GameObject& flash = Make(enemy, "muzzleFlash", {0.25f, 1.4f, 0.45f});
    // The flash mesh and the tracer's emission start off and are handed to the AI below, so an
    // enemy that has not fired shows neither.
    AddMesh(flash, "muzzle_flash").SetEnabled(false);
    GameObject& tracer = Make(enemy, "bulletTracer", {0.25f, 1.4f, 0.5f});
    tracer.AddComponent<ParticleSystem>().emission.enabled = false;
    Make(enemy, "Body").AddComponent<SkinnedMeshRenderer>().mesh = "desert_raider";

    enemy.AddComponent<NavMeshAgent>().speed = 2.5f;
    auto& anim = enemy.AddComponent<Animation>();
    anim.AddClip("walk", 1.0f);
    anim.AddClip("shooting", 0.4f);
    anim.AddClip("dead", 1.5f);
    enemy.AddComponent<AudioSource>();
    auto& hp = enemy.AddComponent<HealthManager>();
    hp.totalHealth = health;
    hp.dieSound = MakeClip("enemy_die", 0.9);
    auto& box = enemy.AddComponent<BoxCollider>();
    // The same box as the player's, from the feet to two units up, which covers the minigun's
    // height of 1.3.
    box.center = {0, 1, 0};
    box.size = {1, 2, 1};

    auto& ai = enemy.AddComponent<EnemyShooting_AI>();
    ai.player = player_->GetHandle();
    ai.rayCast_Origin = origin.GetHandle();
    ai.muzzleFlash = flash.GetHandle();
    ai.bulletTracer = tracer.GetHandle();
    // Patrolling needs waypoints_, so EnsureWaypoints must have run. The story does this first;
    // the arena passes false and never reaches this block.
    if (patrol) {
      // Back and forth along the road; the waypoints differ in z, which is how arrival is told.
      ai.petroling = true;
      ai.pingPong = true;
      const Vec3 way{0, 0, 3};
      // The waypoints hang under their own group and not under the enemy. As its children they
      // would move along with it and could never be reached.
      GameObject& mine = Make(*waypoints_, enemy.Name() + "Patrol");
      ai.patrollingArea.push_back(Make(mine, "patrollingArea[0]", at + way).GetHandle());
      ai.patrollingArea.push_back(Make(mine, "patrollingArea[1]", at - way).GetHandle());
    }
    return enemy;
  }

  void EnsureWaypoints() {
    // Creates the group on the first call and leaves it alone afterwards, so calling it again is
    // harmless.
    if (!waypoints_) waypoints_ = &Make(root_, "EnemyWaypoints");
  }

  // Groups stand off the road, to the right and the left by turns.
  static float GroupSide(int group) { return (group % 2 ? -1.0f : 1.0f) * (5.0f + static_cast<float>(group % 3)); }

  // Singles in the first levels, then pairs, spread from kFirstEnemyAt to near the end; from
  // the third level an ambush of two or three appears around the player half-way.
  void BuildStoryEnemies() {
    EnsureWaypoints();
    GameObject& group = Make(root_, "Enemies");
    const float health = StoryEnemyHealth(index_);
    const int total = StoryEnemyCount(index_);
    // Two ambushers from index 2 and three from index 6. They are taken out of the total, so an
    // ambush changes where enemies stand and not how many there are.
    const int ambush = index_ >= 6 ? 3 : index_ >= 2 ? 2 : 0;
    const int regular = total - ambush;
    const int perGroup = index_ >= 3 ? 2 : 1;
    // Rounds up so that an odd enemy still gets a group. Index 3 has 5 enemies, 2 of them in the
    // ambush; the other 3 make (3 + 1) / 2 = 2 groups, the second with one member.
    const int groups = (regular + perGroup - 1) / perGroup;
    const float length = route_.Length();
    const float first = kFirstEnemyAt;
    // Stops 12 units short of the end, so the last group stands before the finish and not on it.
    const float last = length - 12.0f;
    int made = 0;
    for (int g = 0; g < groups; ++g) {
      // Spreads the groups evenly from first to last. Index 9 has 4 groups on a route of 198, so
      // they stand at 50, about 95.3, about 140.7 and 186. A single group goes in the middle,
      // which also avoids dividing by zero.
      const float s = groups == 1 ? (first + last) / 2
                                  : first + (last - first) * static_cast<float>(g) / static_cast<float>(groups - 1);
      // Recorded for the ambush below and for BuildBarrelTrap, which runs later.
      groupAt_.push_back(s);
      const float side = GroupSide(g);
      // made counts across all groups, so it numbers the enemies through the level and ends a last
      // group early when none are left.
      for (int m = 0; m < perGroup && made < regular; ++m, ++made) {
        // A second member stands 1.5 further from the road and 2.5 further along it. In group 0
        // the two are 5 and 6.5 to the right, so they do not overlap.
        const Vec3 at =
            route_.Offset(s, side + (side > 0 ? 1.5f : -1.5f) * static_cast<float>(m), 2.5f * static_cast<float>(m));
        // Every second enemy patrols, counted over the level: the first stands still, the second
        // walks.
        Enemy(group, "Enemy" + Number(made + 1), at, health, made % 2 == 1);
      }
    }
    if (ambush == 0) return;

    // The ambush springs a little past the middle group, out of sight of the next one.
    const std::size_t after = static_cast<std::size_t>(std::max(0, groups / 2 - 1));
    const float padAt = groupAt_[after] + 4.0f;
    // Hidden until the pad asks for it, which brings the whole squad in with a single activation.
    GameObject& squad = Make(root_, "Ambush", {}, false);
    for (int m = 0; m < ambush; ++m) {
      // Centres the squad on the road at intervals of 3: two stand at -1.5 and 1.5, three at -3, 0
      // and 3. They appear 13 units beyond the pad.
      const float across = (static_cast<float>(m) - static_cast<float>(ambush - 1) / 2.0f) * 3.0f;
      Enemy(squad, "Ambusher" + Number(m + 1), route_.Offset(padAt, across, 13.0f), health, false);
    }
    GameObject& pad = Make(root_, "AmbushTrigger", route_.At(padAt));
    auto& events = EventPad(pad, 6.0f, 4.0f);
    // The delay is set first, so it is in place when the next call hands over the squad.
    Call(events.TriggerEnteredEvent, "SetActivationTime", "0.5", handler_,
         [](LevelHandler& h) { h.SetActivationTime(0.5f); });
    Call(events.TriggerEnteredEvent, "ObjectToEnableAfterTime", "Ambush", handler_,
         [squad = squad.GetHandle()](LevelHandler& h) { h.ObjectToEnableAfterTime(squad); });
    // Switching the collider off makes the ambush a single event, even if the player walks back
    // over the pad.
    Call(events.TriggerEnteredEvent, "BoxCollider.SetEnabled", "false",
         pad.GetComponent<BoxCollider>()->HandleAs<BoxCollider>(), [](BoxCollider& b) { b.SetEnabled(false); });
  }

  // ---- free play ----

  void BuildArena() {
    const auto& points = route_.Points();
    GameObject& group = Make(root_, "Route");
    GameObject& m1 = Marker(group, 1, points[1]);
    GameObject& m2 = Marker(group, 2, points[2]);
    GameObject& gate = Marker(group, 3, points[3]);
    // Marker gave these two their numbered names; the gate and the exit are renamed because they
    // have roles of their own.
    gate.SetName("ArenaGate");
    GameObject& exit = Marker(group, 4, points[4]);
    exit.SetName("ArenaExit");
    Chain(m1, m2);
    Chain(m2, gate);
    GameObject& end = BuildLevelEnd(points[5]);
    // The gate is deliberately not chained to the exit. It opens the arena instead, and the waves
    // lead on to the exit, so the road continues only through the fight.
    Chain(exit, end);
    // Chain hides only its second argument, and the exit is never one, so it is hidden by hand.
    exit.SetActive(false);

    // Reaching the gate opens the arena; the waves come around the player standing there.
    GameObject& arena = Make(root_, "Arena", points[3]);
    gate.GetComponent<FinalDestination>()->NextPath = arena.GetHandle();
    arena.SetActive(false);
    auto& waves = arena.AddComponent<EnemyWaves>();
    // The exit marker is passed here as what follows the waves. Without it the hidden exit and the
    // level end behind it would have nothing to bring them up.
    waves.afterWaves = exit.GetHandle();
    const float health = ArenaEnemyHealth(index_);
    const int size = WaveSize(index_);
    for (int w = 0; w < WaveCount(index_); ++w) {
      GameObject& wave = Make(arena, "Wave" + Number(w + 1), {}, false);
      const float bearing = WaveBearing(index_, w);
      // The middle of the wave lies 17 units from the gate on its bearing, and its members line up
      // square to that bearing.
      const Vec3 centre = points[3] + Heading(bearing) * kWaveDistance;
      const Vec3 across = Heading(bearing + 90.0f);
      for (int m = 0; m < size; ++m) {
        // Centres the line: two enemies stand at -1.25 and 1.25, three at -2.5, 0 and 2.5.
        const float off = (static_cast<float>(m) - static_cast<float>(size - 1) / 2.0f) * 2.5f;
        const Vec3 at = centre + across * off;
        // Local to the arena, which stands at the gate.
        Enemy(wave, "Wave" + Number(w + 1) + "Enemy" + Number(m + 1), at - points[3], health, false)
            .transform()
            .SetLocalEulerAngles({0, YawTowards(at, points[3]), 0});
      }
      // The order of this list is the order of the wave numbers. Each wave was created hidden, so
      // it waits to be shown.
      waves.waves.push_back(wave.GetHandle());
    }

    // Ten layouts of cover and start spot. Arena i opens with layout i; the legacy level
    // screen's pick k moves it on to layout (i + k) mod 10.
    auto& layout = Make(root_, "ArenaLayout").AddComponent<PlayerPositionManager>();
    GameObject& spots = Make(root_, "StartSpots");
    GameObject& covers = Make(root_, "CoverLayouts");
    for (int k = 0; k < kLevelsPerMode; ++k) {
      // Entry k holds layout (index + k) mod 10: in arena 7, entry 5 is layout 12 mod 10 = 2.
      // Every arena thus has all ten layouts, each starting from a different one.
      const int pick = (index_ + k) % kLevelsPerMode;
      GameObject& spot = Make(spots, "playerPositions[" + std::to_string(k) + "]", ArenaStart(pick));
      spot.transform().SetLocalEulerAngles({0, YawTowards(ArenaStart(pick), points[1]), 0});
      layout.playerPositions.push_back(spot.GetHandle());
      GameObject& cover = Make(covers, "levelItems[" + std::to_string(k) + "]");
      // Start spot and cover come from the same pick and sit at the same index in their two lists.
      // Keep the lists in step, or a start spot is paired with another layout's crates.
      BuildCover(cover, pick, points[3]);
      layout.levelItems.push_back(cover.GetHandle());
    }
    layout.playerHolder = player_->GetHandle();

    // Free play shows the frame rate in a corner.
    GameObject& fps = Make(*canvas_, "FPSText");
    auto& label = fps.AddComponent<Text>(":FPS = 0.00");
    fps.AddComponent<FPSCS>().FPSText = label.HandleAs<Text>();
    layout::At(fps, layout::kTopLeft, {24, 130}, {260, 40});
  }

  // Cover layout k: knee-high crates between the gate and the waves, fewer in the later
  // layouts, and a few more along the road. Enemies aim low at whoever stands at the gate,
  // so a crate near it stops their fire; the minigun fires over it.
  void BuildCover(GameObject& cover, int k, const Vec3& gate) {
    // Four crates for layouts 0 to 2, down to one for layout 9.
    const int nearGate = 4 - k / 3;
    for (int c = 0; c < nearGate; ++c) {
      // Uses the wave bearings of arena k, so when an arena opens with its own layout the crates
      // stand roughly towards its waves. The shift is -4, 0 or 4 degrees: the first crate of
      // layout 0 is at -15 - 4 = -19.
      const float bearing = WaveBearing(k, c) + static_cast<float>((k + c) % 3 - 1) * 4.0f;
      // Gives 5, 6.5 or 8 units from the gate, well short of the 17 where the waves stand.
      const float distance = 5.0f + 1.5f * static_cast<float>((k + c) % 3);
      GameObject& crate = Make(cover, "Crate" + Number(c + 1), gate + Heading(bearing) * distance);
      crate.transform().SetLocalEulerAngles({0, bearing, 0});
      Crate(crate);
    }
    // Road crates stand at z = 12, 29 and 46 on alternating sides, 9 + k units from the middle, so
    // later layouts leave the road wider.
    for (int c = 0; c < 3; ++c) {
      const float side = (c + k) % 2 ? -1.0f : 1.0f;
      GameObject& crate = Make(cover, "RoadCrate" + Number(c + 1),
                               {side * (9.0f + static_cast<float>(k)), 0, 12.0f + 17.0f * static_cast<float>(c)});
      Crate(crate);
    }
  }

  static void Crate(GameObject& crate) {
    AddMesh(crate, "crate");
    auto& box = crate.AddComponent<BoxCollider>();
    // The box reaches from the ground to 1.0, just below the minigun's 1.3. Making it taller than
    // that would block the player's own fire.
    box.center = {0, 0.5f, 0};
    box.size = {1.6f, 1.0f, 0.8f};
  }

  // ---- the story levels' own moments ----

  void BuildStoryFeatures() {
    // Indexes count from 0. The last level, index 9, combines the car, the gate and the barrel
    // trap, so those three builders must work side by side in one level.
    if (Story(0)) BuildFightTutorial();
    if (Story(1) || Story(9)) BuildCar();
    if (Story(2) || Story(9)) BuildGate();
    if (Story(3)) BuildFallingLady();
    if (Story(4)) BuildShed();
    if (Story(5)) BuildFuelStation();
    if (Story(6)) BuildTumbleweed();
    if (Story(6)) BuildDebugTools();
    if (Story(7)) BuildWebShots();
    if (Story(8) || Story(9)) BuildBarrelTrap();
  }

  void BuildFightTutorial() {
    // Centred on the start and 6 units wide, so the player begins the level inside it.
    GameObject& zone = Make(root_, "FightTutorial", Start());
    Pad(zone, 6.0f, 6.0f);
    auto& tutorial = zone.AddComponent<Fight_Tutorial>();
    GameObject& kick = Make(*canvas_, "kick");
    AddImage(kick, "hint_kick");
    // Both hint animators start disabled, so the pictures are still at first; the tutorial
    // receives both objects.
    kick.AddComponent<Animator>().SetEnabled(false);
    GameObject& punch = Make(*canvas_, "puch");
    AddImage(punch, "hint_punch");
    punch.AddComponent<Animator>().SetEnabled(false);
    tutorial.kick = kick.GetHandle();
    tutorial.puch = punch.GetHandle();
    // At the left, above the minimap: clear of the controls, the panels and the bottom banner.
    layout::CentredAt(kick, layout::kBottomLeft, {100, -270}, {120, 120});
    layout::CentredAt(punch, layout::kBottomLeft, {240, -270}, {120, 120});

    // A dummy on the line of fire: the minigun opens up on it by itself. A second later the
    // tutorial fires one rocket to show how they home in.
    GameObject& dummy = Make(root_, "TrainingDummy", route_.At(12.0f));
    dummy.SetTag("Enemy");
    // Made before any other child, since a rocket's target marker is expected to be the first
    // child, as on the enemies.
    Make(dummy, "TargetMarker", {0, 2.6f, 0}, false).AddComponent<SpriteRenderer>().sprite = "target_marker";
    AddMesh(dummy, "training_dummy");
    auto& anim = dummy.AddComponent<Animation>();
    anim.AddClip("dead", 1.0f);
    dummy.AddComponent<HealthManager>().totalHealth = 20.5f;
    auto& box = dummy.AddComponent<BoxCollider>();
    box.center = {0, 1, 0};
    box.size = {1, 2, 1};
    // The delayed event belongs to the shared level script, so another feature in this same level
    // that set its own delay would change this one too.
    script_->DelayEventTime = 1.0f;
    Call(script_->EventAfterTime, "rocketLauncher_Clicked", "", launcher_,
         [](LauncherMechanics_Handler& l) { l.rocketLauncher_Clicked(); });
  }

  void BuildCar() {
    const float s = 15.0f;
    const Vec3 at = route_.Offset(s, -7.0f);
    GameObject& car = Make(root_, "PlayerCar", at);
    car.SetTag("PlayerCar");
    rules_->standAlone.push_back(car.GetHandle());
    // Faces along the first stretch. With the route setting off along +z the car stands at (-7, 0,
    // 15) with a yaw of 0, parallel to the road on its left.
    car.transform().SetLocalEulerAngles({0, YawTowards(route_.At(0), route_.At(s)), 0});
    AddMesh(car, "car_body");
    auto& body = car.AddComponent<BoxCollider>();
    body.center = {0, 0.75f, 0};
    body.size = {2, 1.5f, 4};
    car.AddComponent<Rigidbody>().useGravity = false;
    car.AddComponent<AudioSource>();
    // Created hidden, so the player's camera stays the one in use until the car is entered.
    GameObject& carCam = Make(car, "vehicleCamera", {0, 3, -7}, false);
    carCam.AddComponent<Camera>();
    auto& drive = car.AddComponent<VehicleController>();
    drive.vehicleCamera = carCam.GetHandle();
    auto& doors = car.AddComponent<VehicleEnterExit>();
    doors.vehicle = drive.HandleAs<VehicleController>();
    doors.player = player_->GetHandle();
    doors.playerCamera = playerCamera_->GetHandle();
    Handle<VehicleController> driveH = drive.HandleAs<VehicleController>();
    Handle<VehicleEnterExit> doorsH = doors.HandleAs<VehicleEnterExit>();

    // On-screen driving: hidden until the player gets in; the exit shows while slow enough.
    GameObject& controls = Make(*canvas_, "CarControls");
    // The helper sits on the outer object, which stays active, while the buttons are a hidden
    // child. Only the child is switched, so the helper is there to bring it back.
    auto& helper = controls.AddComponent<CarExitHelper>();
    Handle<CarExitHelper> helperH = helper.HandleAs<CarExitHelper>();
    GameObject& buttons = Make(controls, "CarMobileButtons", {}, false);
    helper.CarMobileButtons = buttons.GetHandle();
    GameObject& gas = Make(buttons, "AccelerateBtn");
    AddImage(gas, "pedal_gas");
    Call(gas.AddComponent<Button>().onClick, "SetInput", "1,0", driveH, [](VehicleController& v) { v.SetInput(1, 0); });
    gas.AddComponent<OnClickHoldButton>();
    // Each pedal pairs its press with a PedalRelease on the same vehicle. SetInput(1, 0) is sent
    // by the press alone, so the release needs its own component.
    gas.AddComponent<PedalRelease>().vehicle = driveH;
    GameObject& brake = Make(buttons, "BrakeBtn");
    AddImage(brake, "pedal_brake");
    Call(brake.AddComponent<Button>().onClick, "SetInput", "0,1", driveH,
         [](VehicleController& v) { v.SetInput(0, 1); });
    brake.AddComponent<OnClickHoldButton>();
    brake.AddComponent<PedalRelease>().vehicle = driveH;
    GameObject& out = Make(buttons, "CarExitButton");
    AddImage(out, "car_exit");
    auto& outBtn = out.AddComponent<Button>();
    // The result of Exit is dropped and GetOutOfCar is called either way, so the helper is told
    // even if the car did not let the player out. The enter button works alike.
    Call(outBtn.onClick, "Exit", "", doorsH, [](VehicleEnterExit& d) { (void)d.Exit(); });
    Call(outBtn.onClick, "GetOutOfCar", "", helperH, [](CarExitHelper& h) { h.GetOutOfCar(); });
    helper.CarExitButton = out.GetHandle();
    {
      // Pedals at the left thumb above the minimap, the exit under the pause button.
      using namespace layout;
      CentredAt(brake, kBottomLeft, {100, -270}, {140, 110});
      CentredAt(gas, kBottomLeft, {260, -270}, {140, 110});
      CentredAt(out, kTopRight, {-110, 130}, {180, 64});
    }

    // The robot turns into the car: the hint pulses this button when the car drives in.
    GameObject& turn = Make(*canvas_, "transformButton");
    AddImage(turn, "transform_button");
    turn.AddComponent<Animator>().SetEnabled(false);
    auto& inBtn = turn.AddComponent<Button>();
    Call(inBtn.onClick, "Enter", "", doorsH, [](VehicleEnterExit& d) { (void)d.Enter(); });
    Call(inBtn.onClick, "GetInsideCar", "", helperH, [](CarExitHelper& h) { h.GetInsideCar(); });
    Call(inBtn.onClick, "PlaySound", "4", sounds_, [](SoundManager& m) { m.PlaySound(4); });
    layout::CentredAt(turn, layout::kBottomRight, {-300, -300}, {150, 110});

    // Only the first level with the car shows the hint; index 9 has the car without it. The zone
    // lies 8 units in front of the bonnet's heading, at (-7, 0, 23) for a yaw of 0.
    if (Story(1)) {
      GameObject& zone = Make(root_, "CarTutorialZone",
                              car.transform().LocalPosition() + Heading(car.transform().LocalEulerAngles().y) * 8.0f);
      auto& box = zone.AddComponent<BoxCollider>();
      box.isTrigger = true;
      box.center = {0, 1, 0};
      box.size = {4, 2, 4};
      auto& hint = zone.AddComponent<Tutorial_Show_Enabler>();
      hint.car = car.GetHandle();
      hint.transformButton = turn.GetHandle();
    }
    // Runs at the level's start, so the car's camera is off from the first moment.
    Call(script_->OnStartEvent, "DisableCarCamera", "", handler_, [](LevelHandler& h) { h.DisableCarCamera(); });
  }

  // Across the road before the first enemies; it opens as the player walks up to it.
  void BuildGate() {
    const float s = 30.0f;
    GameObject& gate = Make(root_, "Gate", route_.At(s));
    // The yaw is taken from the last unit of road before the gate, so the gate stands square
    // across the stretch it closes, even after a bend.
    gate.transform().SetLocalEulerAngles({0, YawTowards(route_.At(s - 1), route_.At(s)), 0});
    AddMesh(gate, "gate_frame");
    gate.AddComponent<Animator>();
    auto& frame = gate.AddComponent<DoorAnimations>();
    GameObject& leaf = Make(gate, "GateLeaf", {0, 1.5f, 0});
    AddMesh(leaf, "gate_leaf");
    auto& box = leaf.AddComponent<BoxCollider>();
    // The leaf hangs at 1.5 and is 3 tall, so its box closes the road from the ground up. It is
    // solid, not a trigger, and blocks the way until the leaf moves.
    box.size = {4, 3, 0.3f};
    auto& slide = leaf.AddComponent<OpenDoor>();
    slide.isSlidingDoor = true;

    // The pad is 8 units before the gate, at 22 along the route, giving the leaf time to move. It
    // tells both the frame and the leaf, which have separate components.
    GameObject& pad = Make(root_, "GateTrigger", route_.At(s - 8.0f));
    auto& events = EventPad(pad, 6.0f, 4.0f);
    Call(events.TriggerEnteredEvent, "OpenDoor", "", frame.HandleAs<DoorAnimations>(),
         [](DoorAnimations& d) { d.OpenDoor(); });
    Call(events.TriggerEnteredEvent, "OpenDoorAnimation", "SoundManager", slide.HandleAs<OpenDoor>(),
         [sounds = sounds_](OpenDoor& d) { d.OpenDoorAnimation(sounds); });
  }

  void BuildFallingLady() {
    const float s = 35.0f;
    // The roof is the ground point raised by 10, the same height as the scaled house, so the lady
    // stands on top of it, 18 units right of the road.
    const Vec3 roof = route_.Offset(s, 18.0f) + Vec3{0, 10, 0};
    const Vec3 ground = route_.Offset(s, 18.0f);
    GameObject& house = Make(root_, "LadyHouse", ground);
    house.transform().SetLocalScale({6, 10, 6});
    AddMesh(house, "mud_house_tall");

    GameObject& landing = Make(root_, "LadyLanding", ground + Vec3{0, 0.5f, 0});
    GameObject& lady = Make(root_, "Lady", roof);
    lady.SetTag("lady");
    lady.AddComponent<SkinnedMeshRenderer>().mesh = "lady";
    auto& anim = lady.AddComponent<Animation>();
    anim.AddClip("idle", 2.0f);
    anim.AddClip("falling", 1.6f);
    lady.AddComponent<SphereCollider>().radius = 0.4f;
    lady.AddComponent<WomanFalling>();
    auto& drop = lady.AddComponent<MoveTowards>();
    drop.target = landing.GetHandle();
    // Zero speed holds her on the roof. The delayed event ten seconds later raises it to 5, and
    // that alone starts the descent.
    drop.speed = 0;
    // She lets go as the fall starts; the ground below replays the fall as she lands.
    auto& timing = lady.AddComponent<DisableObject>();
    timing.DisableOrNot = false;
    timing.DelayEventTime = 10.0f;
    Call(timing.EventAfterTime, "ChangeSpeed", "5", drop.HandleAs<MoveTowards>(),
         [](MoveTowards& m) { m.ChangeSpeed(5.0f); });

    GameObject& zone = Make(root_, "FallZone", ground);
    auto& box = zone.AddComponent<BoxCollider>();
    box.isTrigger = true;
    // The zone covers heights 0 to 1, and the landing spot is at 0.5, so she enters it before she
    // stops.
    box.center = {0, 0.5f, 0};
    box.size = {3, 1, 3};
    zone.AddComponent<CutSceneCollision>();

    // Hidden at first; the hint below holds it as ObjToShowOnStart.
    GameObject& arrow = Make(root_, "ObjToShowOnStart", roof + Vec3{0, 2.5f, 0}, false);
    arrow.AddComponent<SpriteRenderer>().sprite = "arrow_down";
    GameObject& hint = Make(*canvas_, "LadyHint");
    AddImage(hint, "hint_panel");
    GameObject& hintText = Make(hint, "LadyHintText");
    hintText.AddComponent<Text>("Someone is on the roof!");
    layout::CentredAt(hint, layout::kTop, {0, 230}, {520, 90});
    layout::Fill(hintText, 12);
    auto& show = hint.AddComponent<objSetActiveFalse>();
    show.delayTime = 4.0f;
    show.ObjToShowOnStart = arrow.GetHandle();
    // The component's events call the component itself: when enabled it runs its start action, and
    // after 4 seconds it hides its own panel. A handle is used so that this does not depend on the
    // panel's lifetime.
    Handle<objSetActiveFalse> showH = show.HandleAs<objSetActiveFalse>();
    Call(show.EnabledEvent, "ThingToDoOnStart", "", showH, [](objSetActiveFalse& o) { o.ThingToDoOnStart(); });
    Call(show.EventAfterTime, "setActiveFalseThisObject", "", showH,
         [](objSetActiveFalse& o) { o.setActiveFalseThisObject(); });

    Call(script_->OnStartEvent, "PlaySound", "6", sounds_, [](SoundManager& m) { m.PlaySound(6); });
  }

  // A shed beside the road whose door swings when the player passes.
  void BuildShed() {
    const float s = 20.0f;
    GameObject& shed = Make(root_, "Shed", route_.Offset(s, 9.0f));
    AddMesh(shed, "shed");
    GameObject& hinge = Make(shed, "DoorHinge", {-1, 0, -1.5f});
    GameObject& door = Make(hinge, "ShedDoor", {0.6f, 1, 0});
    AddMesh(door, "shed_door");
    auto& swing = door.AddComponent<OpenDoor>();
    swing.isSlidingDoor = false;
    swing.isOtherThenPlayer = true;
    // The pad is on the road while the shed stands 9 to the right, so walking past is enough. Its
    // collider stays on, so each new touch asks the door again.
    GameObject& pad = Make(root_, "ShedTrigger", route_.At(s));
    auto& events = EventPad(pad);
    Call(events.TriggerEnteredEvent, "OpenDoorAnimation", "SoundManager", swing.HandleAs<OpenDoor>(),
         [sounds = sounds_](OpenDoor& d) { d.OpenDoorAnimation(sounds); });
  }

  void BuildFuelStation() {
    const float s = 25.0f;
    AddMesh(Make(root_, "FuelPump", route_.Offset(s, 5.0f)), "fuel_pump");
    // Hidden until the pad shows it. The meter lives on this panel, so filling and showing go
    // together.
    GameObject& panel = Make(*canvas_, "FuelMeterPanel", {}, false);
    AddImage(panel, "fuel_gauge");
    panel.AddComponent<HideObject>();
    GameObject& needle = Make(panel, "NeedlePiviot");
    AddImage(Make(needle, "Needle", {0, 40, 0}), "fuel_needle");
    GameObject& full = Make(panel, "WinDialogue", {}, false);
    AddImage(full, "fuel_full");
    GameObject& fullText = Make(full, "WinDialogueText");
    fullText.AddComponent<Text>("Tank full!");
    {
      using namespace layout;
      CentredAt(panel, kCentre, {0, 0}, {420, 320});
      // Places the needle picture itself and falls back to the pivot if it has no child, which
      // avoids dereferencing null.
      CentredAt(needle.Child(0) ? *needle.Child(0) : needle, kCentre, {0, -30}, {18, 150});
      CentredAt(full, kBottom, {0, -50}, {360, 72});
      Fill(fullText, 8);
    }
    auto& meter = panel.AddComponent<FuelMeterGame>();
    meter.NeedlePiviot = needle.GetHandle();
    meter.WinDialogue = full.GetHandle();
    Handle<FuelMeterGame> meterH = meter.HandleAs<FuelMeterGame>();

    // Full: the pump stops at once, and the gauge goes away a moment later.
    auto& done = full.AddComponent<objSetActiveFalse>();
    done.delayTime = 1.5f;
    // Showing the full dialogue is itself the signal: its enabled event stops the filling, and 1.5
    // seconds later the gauge is hidden.
    Call(done.EnabledEvent, "StartFillingStatus", "false", meterH,
         [](FuelMeterGame& f) { f.StartFillingStatus(false); });
    Call(done.EventAfterTime, "Hide", "", panel.GetComponent<HideObject>()->HandleAs<HideObject>(),
         [](HideObject& h) { h.Hide(); });

    GameObject& pad = Make(root_, "FuelStation", route_.At(s));
    auto& events = EventPad(pad);
    // The panel is shown before filling is started, because the meter sits on that panel and would
    // otherwise be asked while still inactive.
    SetActiveCall(events.TriggerEnteredEvent, panel, true);
    Call(events.TriggerEnteredEvent, "StartFillingStatus", "true", meterH,
         [](FuelMeterGame& f) { f.StartFillingStatus(true); });
  }

  // Rolls across the road over and over: the area at the far side puts it back at the start.
  void BuildTumbleweed() {
    const Vec3 mid = route_.At(40.0f);
    GameObject& from = Make(root_, "RespawnNode", mid + Vec3{-25, 0.5f, 0});
    // The target is 2 units beyond the middle of the respawn area, which spans 24 to 26. The weed
    // therefore enters the area while still rolling and is sent back before it could stop at its
    // target.
    GameObject& to = Make(root_, "TumbleweedEnd", mid + Vec3{27, 0.5f, 0});
    GameObject& weed = Make(root_, "Tumbleweed", from.transform().LocalPosition());
    AddMesh(weed, "tumbleweed");
    // The weed and the respawn area both use 2D colliders. Replacing just one with a 3D collider
    // would stop the two from meeting.
    weed.AddComponent<CircleCollider2D>().radius = 0.5f;
    auto& roll = weed.AddComponent<MoveTowards>();
    roll.target = to.GetHandle();
    roll.speed = 3.0f;
    auto& dust = weed.AddComponent<TrailRenderer>();
    dust.time = 0.3f;
    weed.AddComponent<TrailEffectManager>();
    GameObject& back = Make(root_, "TumbleweedRespawn", mid + Vec3{25, 0.5f, 0});
    auto& area = back.AddComponent<BoxCollider2D>();
    area.isTrigger = true;
    area.size = {2, 2};
    back.AddComponent<Respawn>().RespawnNode = from.GetHandle();
  }

  // Off in release; a tester switches it on to restart the test scene.
  void BuildDebugTools() {
    // The hidden parent keeps the button out of reach; its child is active, so showing the parent
    // is all it takes.
    GameObject& tools = Make(*canvas_, "DebugTools", {}, false);
    GameObject& restart = Make(tools, "RestartTestBtn");
    layout::At(tools, layout::kTopLeft, {24, 180}, {240, 72});
    layout::Fill(restart);
    auto& test = restart.AddComponent<TestScript>();
    Call(restart.AddComponent<Button>().onClick, "Restart", "", test.HandleAs<TestScript>(),
         [](TestScript& t) { t.Restart(); });
  }

  // Far off the road a sand worm, driven by the kit's AI, is being webbed down.
  void BuildWebShots() {
    const Vec3 worm = route_.Offset(60.0f, 32.0f);
    GameObject& w = Make(root_, "SandWorm", worm);
    w.SetTag("Enemy");
    Make(w, "TargetMarker", {0, 3, 0}, false).AddComponent<SpriteRenderer>().sprite = "target_marker";
    AddMesh(w, "sand_worm");
    auto& body = w.AddComponent<SphereCollider>();
    body.center = {0, 1, 0};
    body.radius = 1.5f;
    w.AddComponent<EnemyAIController>();
    // The shots begin 12 units from the worm's middle on the road side, raised by 1 to the height
    // of the worm's collider centre.
    const Vec3 nest = route_.Offset(60.0f, 20.0f) + Vec3{0, 1, 0};
    GameObject& shots = Make(root_, "WebShots");
    for (int k = 0; k < 3; ++k) {
      // Each shot starts 3 units further back from the worm, at 12, 15 and 18 units. With equal
      // speeds they arrive one after another.
      const Vec3 back = (nest - (worm + Vec3{0, 1, 0})).Normalized() * (3.0f * static_cast<float>(k));
      GameObject& shot = Make(shots, "WebShot" + Number(k + 1), nest + back);
      AddMesh(shot, "web_ball");
      shot.AddComponent<SphereCollider>().radius = 0.2f;
      shot.AddComponent<webcontroller>();
      auto& fly = shot.AddComponent<MoveTowards>();
      fly.target = w.GetHandle();
      fly.speed = 4.0f;
    }
    Call(script_->OnStartEvent, "PlaySound", "9", sounds_, [](SoundManager& m) { m.PlaySound(9); });
  }

  // A barrel beside the second group of enemies; stepping on the fuse pad blows it up.
  void BuildBarrelTrap() {
    // Reads the groups that BuildStoryEnemies recorded and needs at least one. In the last level
    // the second group stands at about 95.3.
    const int group = groupAt_.size() > 1 ? 1 : 0;
    const float s = groupAt_[static_cast<std::size_t>(group)];
    // On the pair's side of the road, a little nearer to it than they stand.
    const float side = GroupSide(group);
    // copysign moves the barrel half a unit towards the road on either side. The second group is
    // on the left at -6, so the barrel goes to -5.5, well within its 5-unit blast of the pair.
    GameObject& barrel = Make(root_, "ExplosiveBarrel", route_.Offset(s, side - std::copysign(0.5f, side), 1.0f));
    AddMesh(barrel, "barrel_red");
    // The blast already sits at the barrel but is inactive; showing it is what sets it off. The
    // same holds for the fire.
    GameObject& blast = Make(barrel, "BarrelBlast", {}, false);
    auto& area = blast.AddComponent<SphereCollider>();
    area.isTrigger = true;
    area.radius = kBlastRadius + 1.0f;
    blast.AddComponent<RocketDamage_AreaHandler>();
    GameObject& fire = Make(barrel, "BarrelFire", {0, 0.5f, 0}, false);
    auto& flames = fire.AddComponent<ParticleSystem>();
    flames.loop = false;
    fire.AddComponent<HitParticles_Enabler>();

    // The pad is 33 units before the group, well outside the blast radius of 5, so stepping on it
    // does not put the player in the explosion.
    GameObject& pad = Make(root_, "FusePad", route_.At(s - 33.0f));
    auto& events = EventPad(pad);
    SetActiveCall(events.TriggerEnteredEvent, blast, true);
    SetActiveCall(events.TriggerEnteredEvent, fire, true);
    ShakeCall(events.TriggerEnteredEvent, pad.GetHandle());
    // The fuse works once: with the collider off, later steps on the pad no longer fire the list.
    Call(events.TriggerEnteredEvent, "BoxCollider.SetEnabled", "false",
         pad.GetComponent<BoxCollider>()->HandleAs<BoxCollider>(), [](BoxCollider& b) { b.SetEnabled(false); });
  }

  // Quicksand or an oasis off to the side of the road.
  void BuildFailZone() {
    // A third along a story route, so 44 on the shortest, and fixed at 30 in an arena. Even levels
    // have it 17 to the right, odd ones to the left.
    const float s = mode_ == 1 ? route_.Length() / 3 : 30.0f;
    const float side = (index_ % 2 ? -1.0f : 1.0f) * 17.0f;
    GameObject& zone = Make(root_, index_ % 2 ? "Oasis" : "Quicksand", route_.Offset(s, side));
    auto& box = zone.AddComponent<BoxCollider>();
    // The box spans -0.4 to 0.1, so it stands slightly proud of the ground and is met by feet
    // walking at height 0. It covers 13 to 21 units from the road's middle.
    box.center = {0, -0.15f, 0};
    box.size = {8, 0.5f, 8};
    AddMesh(zone, index_ % 2 ? "water" : "quicksand");
    zone.AddComponent<LEvelFail>();
  }

  // A camera sweep over the level while the briefing types out, then back to the player.
  void BuildIntro() {
    GameObject& fade = Make(*canvas_, "FadeIn");
    AddImage(fade, "black", Color::Black());
    fade.AddComponent<BrightUp>();
    layout::Fill(fade);

    // Placed over the half-way point, 35 up and 10 back, and tilted down by 60 degrees to look
    // over the road ahead.
    GameObject& ref = Make(root_, "ReferenceCamera", route_.At(route_.Length() / 2) + Vec3{0, 35, -10});
    ref.transform().SetLocalEulerAngles({60, 0, 0});
    auto& lens = ref.AddComponent<Camera>();
    lens.depth = 2.0f;
    handler_->ReferenceCamera = ref.GetHandle();

    // One line per story level, read by index without a check, so it must hold at least
    // kLevelsPerMode entries.
    static constexpr const char* kStory[] = {
        "Clear the road to the oasis.",   "The car waits by the road.",   "Open the gate. Raiders beyond.",
        "Someone is trapped on a roof.",  "Sweep the village.",           "Fill up and push on.",
        "Dust storm. Stay on the road.",  "Something moves in the sand.", "Mind the red barrels.",
        "The last stand. Take the pass.",
    };
    GameObject& brief = Make(*canvas_, "IntroText");
    brief.AddComponent<Text>(mode_ == 1 ? kStory[static_cast<std::size_t>(index_)]
                                        : "Hold the arena. Wave after wave.");
    layout::CentredAt(brief, layout::kTop, {0, 210}, {900, 48});
    auto& typing = brief.AddComponent<Typewriter>();
    typing.typingSpeed = 0.04f;
    // The end of the typing ends the intro: the sweep camera is switched off and the text is then
    // removed. A longer briefing therefore also lengthens the camera shot.
    Call(typing.OnTextEnd, "HideShowReferenceCamera", "false", handler_,
         [](LevelHandler& h) { h.HideShowReferenceCamera(false); });
    Call(typing.OnTextEnd, "ObjectToDeactiveAfterTime", "IntroText", handler_,
         [text = brief.GetHandle()](LevelHandler& h) { h.ObjectToDeactiveAfterTime(text); });
  }

  void BuildStartEvents() {
    // Called last in Build, so these calls follow the ones the features added to the same list.
    EventList& start = script_->OnStartEvent;
    // Free play leaves the start spot to the layout picked from the legacy level screen.
    if (mode_ == 1)
      Call(start, "ChangeTransformOfPlayer", "PlayerStart", handler_,
           [spot = start_->GetHandle()](LevelHandler& h) { h.ChangeTransformOfPlayer(spot); });
    const float angle = YawTowards(route_.Points()[0], route_.Points()[1]);
    // The label carries the angle rounded to a whole degree, while the call itself uses the exact
    // value.
    Call(start, "ChangeFollowCameraXvalue", std::to_string(static_cast<int>(std::lround(angle))), handler_,
         [angle](LevelHandler& h) { h.ChangeFollowCameraXvalue(angle); });
    Call(start, "PlayMuteBGMusic", "true", handler_, [](LevelHandler& h) { h.PlayMuteBGMusic(true); });
  }

  GameObject& root_;
  int mode_;
  int index_;
  Route route_;
  // What the build wires together; the builder lives for one build, within one frame.
  Handle<LevelHandler> handler_;
  // Plain pointers start as null and are set by the builder step that makes the object. They are
  // used only while Build runs; whatever must last longer is copied into the events as a handle.
  LevelRules* rules_ = nullptr;
  DisableObject* script_ = nullptr;
  Handle<SoundManager> sounds_;
  GameObject* canvas_ = nullptr;
  GameObject* damageImage_ = nullptr;
  GameObject* fireButton_ = nullptr;
  GameObject* rocketButton_ = nullptr;
  GameObject* start_ = nullptr;
  GameObject* player_ = nullptr;
  GameObject* playerCamera_ = nullptr;
  // Stays null in an arena, where no enemy patrols.
  GameObject* waypoints_ = nullptr;
  ThirdPersonController* controller_ = nullptr;
  Handle<FollowCamera> follow_;
  Handle<LauncherMechanics_Handler> launcher_;
  std::vector<float> groupAt_;  // where along the route each group of enemies stands
};

}  // namespace

void RegisterLevels(Engine& e) {
  Resources& r = e.resources();
  // Other builders refer to these templates by path alone, so the path constants are the only link
  // between a weapon and what it spawns.
  r.Register("Assets/Desert2", BuildDesert);
  r.Register(kRocketPath, BuildRocket);
  r.Register(kRocketBlastPath, BuildRocketBlast);
  r.Register(kExplosionPath, BuildExplosion);
  r.Register(kShellPath, BuildShell);
  r.Register(kHitSparksPath, BuildHitSparks);
  r.Register(kMapMidPointPath, BuildMapMidPoint);
  // Twenty entries, ten per mode, each under the name LevelLoader itself produces, so registration
  // and loading agree. Mode and index are captured by value because the closure runs long after
  // the loops end, and the temporary builder lasts for that one call.
  for (int mode = 1; mode <= 2; ++mode)
    for (int index = 0; index < kLevelsPerMode; ++index)
      r.Register(LevelLoader::LevelResource(mode, index),
                 [mode, index](GameObject& root) { LevelBuilder(root, mode, index).Build(); });
}

}  // namespace zorv
