#include "app/window/world_view.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

#include "gameplay/open_door.h"
#include "platform/engine/engine.h"
#include "platform/kits/follow_camera.h"
#include "platform/world/camera.h"
#include "platform/world/collider.h"
#include "platform/world/effects.h"

namespace zorv {

// A figure's parts, in the frame of a body 1 wide and 2 tall standing on its origin, facing +z.
struct Part {
  Vec3 centre, size;
  int paint;  // 0 the body's colour, 1 skin, 2 dark (trousers, guns, tyres), 3 glass, 4 a band
};
namespace {

constexpr float kGroundTile = 10;  // units
constexpr int kGroundTiles = 10;   // each way from the camera; beyond, the plain fill
constexpr int kSides = 8;          // a cylinder's or cone's faces round
// The picture behind a follow camera: this much higher above the player's head (degrees) and
// further back (units), with the head this far below the picture's middle (of its height).
constexpr float kFramingTilt = 12;
constexpr float kFramingBack = 1.5f;
constexpr float kFramingDrop = 0.12f;
const Vec3 kLight = Vec3{0.35f, 0.85f, -0.4f}.Normalized();

SDL_Color ToSdl(const Color& c, float shade = 1) {
  auto channel = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return SDL_Color{channel(c.r * shade), channel(c.g * shade), channel(c.b * shade), channel(c.a)};
}

const std::string& TagOf(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->Parent())
    if (!p->Tag().empty() && p->Tag() != "Untagged") return p->Tag();
  return o.Tag();
}

// What a box is painted in: the player, enemies and the car by their tags, else the
// material's colour, else stone.
Color ColorOf(const Collider& collider) {
  const GameObject& o = collider.gameObject();
  const std::string& tag = TagOf(o);
  Color c{0.68f, 0.64f, 0.56f, 1};
  if (tag == "Player") {
    c = {0.22f, 0.5f, 1.0f, 1};
  } else if (tag == "Enemy") {
    c = {0.88f, 0.2f, 0.18f, 1};
  } else if (tag == "PlayerCar") {
    c = {0.98f, 0.8f, 0.15f, 1};
  } else if (const auto* r = o.GetComponent<Renderer>(); r && !(r->color == Color::White())) {
    c = r->color;
  } else if (collider.Shape() == ColliderShape::Sphere) {
    c = {1.0f, 0.55f, 0.1f, 1};  // rockets and blasts
  }
  if (collider.isTrigger) c.a = 0.35f;  // zones and pads: seen through
  return c;
}

constexpr Part kSoldier[] = {
    {{-0.14f, 0.42f, 0}, {0.22f, 0.84f, 0.26f}, 2},  // legs
    {{0.14f, 0.42f, 0}, {0.22f, 0.84f, 0.26f}, 2},
    {{0, 1.16f, 0}, {0.58f, 0.66f, 0.34f}, 0},         // body
    {{0, 1.66f, 0}, {0.3f, 0.3f, 0.3f}, 1},            // head
    {{0, 1.78f, 0}, {0.33f, 0.1f, 0.33f}, 4},          // helmet or bandana
    {{-0.36f, 1.2f, 0.1f}, {0.14f, 0.52f, 0.16f}, 0},  // arms
    {{0.34f, 1.24f, 0.22f}, {0.14f, 0.14f, 0.44f}, 0},
    {{0.3f, 1.26f, 0.6f}, {0.1f, 0.14f, 0.8f}, 2},  // the gun, held forward
};
constexpr Part kCar[] = {
    {{0, 0.62f, 0}, {1.0f, 0.42f, 1.0f}, 0},         // body (scaled to the car's box)
    {{0, 0.98f, -0.06f}, {0.84f, 0.36f, 0.5f}, 3},   // cabin
    {{-0.5f, 0.3f, 0.32f}, {0.16f, 0.4f, 0.2f}, 2},  // wheels
    {{0.5f, 0.3f, 0.32f}, {0.16f, 0.4f, 0.2f}, 2},  {{-0.5f, 0.3f, -0.32f}, {0.16f, 0.4f, 0.2f}, 2},
    {{0.5f, 0.3f, -0.32f}, {0.16f, 0.4f, 0.2f}, 2},
};
constexpr Part kLady[] = {
    {{0, 0.5f, 0}, {0.5f, 1.0f, 0.4f}, 0},         // dress
    {{0, 1.25f, 0}, {0.4f, 0.5f, 0.28f}, 0},       // body
    {{0, 1.66f, 0}, {0.28f, 0.3f, 0.28f}, 1},      // head
    {{0, 1.76f, -0.06f}, {0.32f, 0.2f, 0.3f}, 4},  // hair
};
constexpr Part kDoor[] = {
    {{0, 0, 0}, {1.0f, 1.0f, 1.0f}, 0},        // the leaf, about its centre
    {{0, 0.28f, 0}, {1.02f, 0.08f, 1.3f}, 2},  // its bars
    {{0, -0.28f, 0}, {1.02f, 0.08f, 1.3f}, 2},
    {{-0.53f, 0.02f, 0}, {0.06f, 1.06f, 1.6f}, 4},  // the posts it hangs between
    {{0.53f, 0.02f, 0}, {0.06f, 1.06f, 1.6f}, 4},
};
constexpr Part kRocket[] = {
    {{0, 0, 0}, {0.18f, 0.18f, 0.9f}, 0},       // body, 1 across
    {{0, 0, 0.55f}, {0.12f, 0.12f, 0.22f}, 4},  // nose
    {{0, 0, -0.42f}, {0.4f, 0.06f, 0.14f}, 2},  // fins
};

Color PaintOf(int paint, const Color& body, const Color& band) {
  switch (paint) {
    case 1: return {0.93f, 0.74f, 0.58f, body.a};
    case 2: return {0.16f, 0.17f, 0.2f, body.a};
    case 3: return {0.45f, 0.62f, 0.78f, body.a};
    case 4: return Color{band.r, band.g, band.b, body.a};
    default: return body;
  }
}

}  // namespace

Camera* WorldView::ViewCamera(const Engine& engine) {
  Camera* best = nullptr;
  for (Camera* c : engine.FindObjectsOfType<Camera>()) {
    if (c->orthographic) continue;
    if (c->gameObject().CompareTag("MainCamera")) return c;
    if (!best || c->depth > best->depth) best = c;
  }
  return best;
}

bool WorldView::FrameBehindPlayer(const Camera& camera, Vec3& eye, Quat& rotation) const {
  const FollowCamera* follow = nullptr;
  for (const GameObject* o = &camera.gameObject(); o && !follow; o = o->Parent())
    follow = o->GetComponent<FollowCamera>();
  const GameObject* target = follow && follow->IsActiveAndEnabled() ? follow->target.Get() : nullptr;
  if (!target || !target->ActiveInHierarchy()) return false;
  const Vec3 pivot = target->transform().Position() + Vec3::Up() * follow->height;
  const float distance = Distance(eye, pivot) + kFramingBack;
  rotation = (rotation * Quat::Euler(kFramingTilt, 0, 0)).Normalized();  // further down about its own right
  eye = pivot - rotation * (Vec3::Forward() * distance);
  return true;
}

Vec3 WorldView::ToView(const Vec3& world) const { return toView_ * (world - cameraPosition_); }

bool WorldView::Project(const Vec3& world, float& x, float& y) const {
  const Vec3 v = ToView(world);
  if (v.z < near_) return false;
  x = centreX_ + v.x / v.z * focal_;
  y = centreY_ - v.y / v.z * focal_;
  return true;
}

void WorldView::AddPolygon(const Vec3* view, int count, const Color& color, float shade, bool sorted) {
  // Clip at the near plane (Sutherland-Hodgman, one plane).
  Vec3 clipped[12];
  int n = 0;
  for (int i = 0; i < count && n < 12; ++i) {
    const Vec3& a = view[i];
    const Vec3& b = view[(i + 1) % count];
    const bool aIn = a.z >= near_, bIn = b.z >= near_;
    if (aIn) clipped[n++] = a;
    if (aIn != bIn && n < 12) {
      const float t = (near_ - a.z) / (b.z - a.z);
      clipped[n++] = a + (b - a) * t;
    }
  }
  if (n < 3) return;
  const SDL_Color c = ToSdl(color, shade);
  float depth = 0;
  SDL_FPoint projected[12];
  for (int i = 0; i < n; ++i) {
    projected[i] =
        SDL_FPoint{centreX_ + clipped[i].x / clipped[i].z * focal_, centreY_ - clipped[i].y / clipped[i].z * focal_};
    depth += clipped[i].z;
  }
  if (!sorted) {
    for (int i = 1; i + 1 < n; ++i)
      for (int k : {0, i, i + 1}) ground_.push_back(SDL_Vertex{projected[k], c, SDL_FPoint{0, 0}});
    return;
  }
  Face f;
  f.depth = depth / static_cast<float>(n);
  f.first = static_cast<std::uint32_t>(points_.size());
  f.count = static_cast<std::uint8_t>(n);
  f.color = c;
  points_.insert(points_.end(), projected, projected + n);
  faces_.push_back(f);
}

void WorldView::AddStreak(const Vec3& head, const Vec3& tail, float headWidth, float tailWidth, const Color& color) {
  const Vec3 a = ToView(head), b = ToView(tail);
  Vec3 across{a.y - b.y, b.x - a.x, 0};  // square to the band as the camera sees it
  const float length = std::sqrt(across.x * across.x + across.y * across.y);
  if (length < 1e-3f) {
    AddBurst(a, headWidth * 2, color);  // coming straight at the camera: a dot
    return;
  }
  across = across * (1 / length);
  const Vec3 band[4] = {a + across * headWidth, b + across * tailWidth, b - across * tailWidth, a - across * headWidth};
  AddPolygon(band, 4, color, 1, true);
}

void WorldView::AddBurst(const Vec3& view, float radius, const Color& color) {
  Vec3 hexagon[6];
  for (int i = 0; i < 6; ++i) {
    const float angle = static_cast<float>(i) * 3.14159265f / 3.0f;
    hexagon[i] = view + Vec3{std::cos(angle) * radius, std::sin(angle) * radius, 0};
  }
  AddPolygon(hexagon, 6, color, 1, true);
}

void WorldView::AddPrism(const Vec3& base, const Vec3& axis, float length, float baseRadius, float tipRadius,
                         const Color& color, bool baseCap) {
  const Vec3 up = axis.Normalized();
  // Two directions square to the axis, for the rings of corners.
  const Vec3 side = (std::fabs(up.y) < 0.9f ? Cross(up, Vec3::Up()) : Cross(up, Vec3::Right())).Normalized();
  const Vec3 other = Cross(up, side);
  const Vec3 tip = base + up * length;
  Vec3 low[kSides], high[kSides], out[kSides];
  for (int i = 0; i < kSides; ++i) {
    const float angle = static_cast<float>(i) * 6.2831853f / static_cast<float>(kSides);
    out[i] = side * std::cos(angle) + other * std::sin(angle);
    low[i] = ToView(base + out[i] * baseRadius);
    high[i] = ToView(tip + out[i] * tipRadius);
  }
  auto face = [&](const Vec3* quad, int count, const Vec3& normal) {
    Vec3 centre{};
    for (int i = 0; i < count; ++i) centre = centre + quad[i];
    if (Dot(normal, centre) >= 0) return;  // turned away from the camera
    const float shade = 0.45f + 0.55f * std::max(0.0f, Dot(normal, light_));
    AddPolygon(quad, count, color, glow_ ? std::max(shade, 0.85f) : shade, true);
  };
  // A side's normal leans towards the tip as the radius narrows.
  const float lean = (baseRadius - tipRadius) / std::max(1e-3f, length);
  for (int i = 0; i < kSides; ++i) {
    const int k = (i + 1) % kSides;
    const Vec3 normal = toView_ * ((out[i] + out[k]) * 0.5f + up * lean).Normalized();
    if (tipRadius <= 0) {
      const Vec3 tri[3] = {low[i], low[k], high[i]};
      face(tri, 3, normal);
    } else {
      const Vec3 quad[4] = {low[i], low[k], high[k], high[i]};
      face(quad, 4, normal);
    }
  }
  if (tipRadius > 0) face(high, kSides, toView_ * up);
  if (baseRadius > 0 && baseCap) face(low, kSides, toView_ * (up * -1.0f));
  ++stats_.boxes;
}

// Route markers as beacons on the road (a ring, a pole and a pin pointing down at the spot),
// the finish as a flag on its pole, targets as red pins over the head; the minimap's icons
// are the minimap's.
void WorldView::AddMarker(const Vec3& at, std::string_view sprite) {
  if (sprite.starts_with("map_")) return;
  glow_ = true;  // lit from within, to be seen from afar
  struct Unlit {
    bool& glow;
    ~Unlit() { glow = false; }
  } unlit{glow_};
  const Vec3 down{0, -1, 0};
  if (sprite.find("target") != std::string_view::npos || sprite == "arrow_down") {
    const Color colour = sprite == "arrow_down" ? Color{1, 0.85f, 0.2f, 1} : Color{1, 0.18f, 0.15f, 1};
    AddPrism(at + Vec3{0, 0.5f, 0}, down, 0.5f, 0.28f, 0, colour);
    return;
  }
  const Vec3 foot{at.x, 0, at.z};
  const bool finish = sprite.find("finish") != std::string_view::npos;
  const Color colour = finish ? Color{0.25f, 0.9f, 0.35f, 1} : Color{1, 0.85f, 0.2f, 1};
  AddPrism(foot, Vec3::Up(), 0.04f, 1.4f, 1.4f, Color{colour.r, colour.g, colour.b, 0.55f});
  AddPrism(foot, Vec3::Up(), finish ? 3.2f : 2.4f, 0.07f, 0.07f, Color{0.92f, 0.92f, 0.9f, 1});
  if (finish) {
    const Vec3 corners[8] = {foot + Vec3{0.05f, 2.4f, -0.03f}, foot + Vec3{1.35f, 2.4f, -0.03f},
                             foot + Vec3{0.05f, 3.2f, -0.03f}, foot + Vec3{1.35f, 3.2f, -0.03f},
                             foot + Vec3{0.05f, 2.4f, 0.03f},  foot + Vec3{1.35f, 2.4f, 0.03f},
                             foot + Vec3{0.05f, 3.2f, 0.03f},  foot + Vec3{1.35f, 3.2f, 0.03f}};
    AddBox(corners, colour);
    stats_.boxes -= 3;
    return;
  }
  AddPrism(foot + Vec3{0, 3.3f, 0}, down, 0.9f, 0.45f, 0, colour);
  stats_.boxes -= 2;  // one beacon
}

// A blast as a ball of fire: an orange core with yellow flames licking up and out of it.
void WorldView::AddBlast(const Vec3& at, float radius) {
  const Color fire{1, 0.45f, 0.08f, 0.9f}, flame{1, 0.88f, 0.3f, 0.9f};
  glow_ = true;
  AddPrism(at, Vec3::Up(), radius, radius, 0, fire, false);  // the ball's two halves
  AddPrism(at, Vec3{0, -1, 0}, radius, radius, 0, fire, false);
  for (const Vec3& out :
       {Vec3{0, 1, 0}, Vec3{0.8f, 0.6f, 0}, Vec3{-0.8f, 0.6f, 0}, Vec3{0, 0.6f, 0.8f}, Vec3{0, 0.6f, -0.8f}})
    AddPrism(at + out * (radius * 0.5f), out, radius * 1.1f, radius * 0.35f, 0, flame);
  glow_ = false;
  stats_.boxes -= 6;  // one blast
}

void WorldView::AddFigure(const Transform& t, const Vec3& origin, const Vec3& scale, const Part* parts, int count,
                          const Color& body, const Color& band) {
  for (int p = 0; p < count; ++p) {
    const Part& part = parts[p];
    Vec3 corners[8];
    for (int i = 0; i < 8; ++i) {
      const Vec3 local{part.centre.x + part.size.x * ((i & 1) ? 0.5f : -0.5f),
                       part.centre.y + part.size.y * ((i & 2) ? 0.5f : -0.5f),
                       part.centre.z + part.size.z * ((i & 4) ? 0.5f : -0.5f)};
      corners[i] = t.TransformPoint(origin + Vec3{local.x * scale.x, local.y * scale.y, local.z * scale.z});
    }
    AddBox(corners, PaintOf(part.paint, body, band));
  }
  stats_.boxes -= count - 1;  // one figure, one thing seen
}

// The player, raiders, the car, the lady and rockets as the figures players know them by; false
// for anything else, left to its box.
bool WorldView::AddThing(const Collider& collider, const Vec3& centre, const Vec3& size) {
  const GameObject& o = collider.gameObject();
  const Transform& t = collider.transform();
  const std::string& tag = o.Tag();
  if (tag == "Player" || tag == "Enemy") {
    const bool player = tag == "Player";
    Color body = player ? Color{0.2f, 0.45f, 0.95f, 1} : Color{0.78f, 0.2f, 0.16f, 1};
    const Color band = player ? Color{0.2f, 0.32f, 0.2f, 1} : Color{0.95f, 0.85f, 0.2f, 1};
    const Vec3 origin{centre.x, centre.y - size.y * 0.5f, centre.z};
    const Vec3 scale{size.x, size.y * 0.5f, size.z};
    // The player between the camera and the aim point: seen through, so the road ahead shows.
    if (player) {
      float x = 0, top = 0, bottom = 0;
      if (Project(t.TransformPoint(origin + Vec3{0, size.y, 0}), x, top) &&
          Project(t.TransformPoint(origin), x, bottom) && top < aimY_ && bottom > aimY_ * 0.9f &&
          std::fabs(x - centreX_) < centreX_ * 0.4f)
        body.a = 0.5f;
    }
    AddFigure(t, origin, scale, kSoldier, static_cast<int>(std::size(kSoldier)), body, band);
    return true;
  }
  if (tag == "PlayerCar") {
    AddFigure(t, Vec3{centre.x, centre.y - size.y * 0.5f, centre.z}, Vec3{size.x, size.y, size.z}, kCar,
              static_cast<int>(std::size(kCar)), Color{0.98f, 0.78f, 0.12f, 1}, Color{});
    return true;
  }
  if (tag == "lady") {
    AddFigure(t, Vec3{centre.x, centre.y - 0.85f, centre.z}, Vec3{1, 0.95f, 1}, kLady,
              static_cast<int>(std::size(kLady)), Color{0.92f, 0.4f, 0.65f, 1}, Color{0.35f, 0.2f, 0.1f, 1});
    return true;
  }
  if (o.GetComponent<OpenDoor>()) {
    AddFigure(t, centre, size, kDoor, static_cast<int>(std::size(kDoor)), Color{0.55f, 0.36f, 0.2f, 1},
              Color{0.5f, 0.5f, 0.52f, 1});
    return true;
  }
  if (o.GetComponent<TrailRenderer>()) {  // a rocket in flight
    AddFigure(t, centre, Vec3{1, 1, 1}, kRocket, static_cast<int>(std::size(kRocket)), Color{0.85f, 0.86f, 0.84f, 1},
              Color{1, 0.45f, 0.1f, 1});
    return true;
  }
  return false;
}

void WorldView::AddBox(const Vec3 corners[8], const Color& color) {
  // Corner i has x from bit 0, y from bit 1, z from bit 2; each face listed so that
  // (d - a) x (b - a), for its corners a b c d in order, points out of the box.
  static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                       {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  Vec3 view[8];
  for (int i = 0; i < 8; ++i) view[i] = ToView(corners[i]);
  ++stats_.boxes;
  for (const auto& face : kFaces) {
    const Vec3 quad[4] = {view[face[0]], view[face[1]], view[face[2]], view[face[3]]};
    const Vec3 normal = Cross(quad[3] - quad[0], quad[1] - quad[0]).Normalized();
    const Vec3 centre = (quad[0] + quad[1] + quad[2] + quad[3]) * 0.25f;
    if (Dot(normal, centre) >= 0) continue;  // turned away from the camera
    const float shade = 0.45f + 0.55f * std::max(0.0f, Dot(normal, light_));
    AddPolygon(quad, 4, color, shade, true);
  }
}

bool WorldView::Build(const Engine& engine, int width, int height) {
  vertices_.clear();
  ground_.clear();
  faces_.clear();
  points_.clear();
  stats_ = {};
  const Camera* camera = ViewCamera(engine);
  if (!camera || width < 1 || height < 1) return false;
  const Transform& t = camera->transform();
  // A shake adds to the rotation's four numbers: drawn through the unit rotation it means, not
  // stretched by the sum.
  Quat rotation = t.Rotation().Normalized();
  Vec3 eye = t.Position();
  const bool framed = FrameBehindPlayer(*camera, eye, rotation);
  cameraPosition_ = eye;
  toView_ = rotation.Inverse();
  light_ = toView_ * kLight;
  near_ = std::max(0.05f, camera->nearClipPlane);
  centreX_ = static_cast<float>(width) * 0.5f;
  aimY_ = static_cast<float>(height) * 0.5f;
  centreY_ = aimY_ + (framed ? static_cast<float>(height) * kFramingDrop : 0.0f);
  const float fov = std::clamp(camera->fieldOfView, 5.0f, 170.0f) * 3.14159265f / 180.0f;
  focal_ = aimY_ / std::tan(fov * 0.5f);
  sky_ = camera->backgroundColor == Color::Black() ? Color{0.53f, 0.72f, 0.9f, 1} : camera->backgroundColor;

  // The horizon: where the ground's far edge lands. The camera keeps level (the follow camera
  // looks at its target), so it is a row; a tilted camera gets the whole ground as tiles.
  const Vec3 right = rotation * Vec3::Right();
  Vec3 flat = rotation * Vec3::Forward();
  flat.y = 0;
  const bool level = std::fabs(right.y) < 0.02f && flat.SqrMagnitude() > 1e-6f;
  horizon_ = static_cast<float>(height);  // tilted: no fill, every tile drawn
  if (level) {
    const Vec3 far = toView_ * flat.Normalized();
    horizon_ = far.z > 1e-4f ? std::clamp(centreY_ - far.y / far.z * focal_, 0.0f, static_cast<float>(height))
                             : static_cast<float>(height);
  }

  // The ground: tiles about the camera, snapped so they do not swim as it moves; on a level
  // camera only the darker half, over the filled ground.
  const float baseX = std::floor(cameraPosition_.x / kGroundTile) * kGroundTile;
  const float baseZ = std::floor(cameraPosition_.z / kGroundTile) * kGroundTile;
  for (int i = -kGroundTiles; i < kGroundTiles; ++i) {
    for (int k = -kGroundTiles; k < kGroundTiles; ++k) {
      const float x = baseX + static_cast<float>(i) * kGroundTile, z = baseZ + static_cast<float>(k) * kGroundTile;
      const bool dark =
          ((static_cast<int>(std::floor(x / kGroundTile)) + static_cast<int>(std::floor(z / kGroundTile))) & 1) != 0;
      if (level && !dark) continue;
      const Vec3 quad[4] = {ToView({x, 0, z}), ToView({x, 0, z + kGroundTile}),
                            ToView({x + kGroundTile, 0, z + kGroundTile}), ToView({x + kGroundTile, 0, z})};
      AddPolygon(quad, 4, dark ? Color{0.47f, 0.6f, 0.33f, 1} : Ground(), 1, false);
    }
  }

  for (const BoxCollider* box : engine.FindObjectsOfType<BoxCollider>()) {
    const Transform& bt = box->transform();
    Vec3 corners[8];
    for (int i = 0; i < 8; ++i) {
      const Vec3 local{box->center.x + box->size.x * ((i & 1) ? 0.5f : -0.5f),
                       box->center.y + box->size.y * ((i & 2) ? 0.5f : -0.5f),
                       box->center.z + box->size.z * ((i & 4) ? 0.5f : -0.5f)};
      corners[i] = bt.TransformPoint(local);
    }
    float top = corners[0].y, extent = 0;
    for (const Vec3& c : corners) {
      top = std::max(top, c.y);
      extent = std::max(extent, Distance(c, corners[0]));
    }
    // Under the ground (the fall-off zone) nothing is seen; a trigger as big as a district is a zone, not a thing.
    if (top < 0 || (box->isTrigger && extent > 40)) continue;
    if (box->isTrigger) {
      // Pads and zones: their footprint on the ground, so walking into one does not fog the view.
      Vec3 foot[4] = {corners[0], corners[1], corners[5], corners[4]};
      for (Vec3& c : foot) c = ToView({c.x, std::max(0.0f, c.y) + 0.03f, c.z});
      AddPolygon(foot, 4, ColorOf(*box), 1, true);
      continue;
    }
    if (AddThing(*box, box->center, box->size)) continue;
    AddBox(corners, ColorOf(*box));
  }
  for (const SphereCollider* sphere : engine.FindObjectsOfType<SphereCollider>()) {
    const Transform& st = sphere->transform();
    const Vec3 scale = st.LossyScale();
    const float r = sphere->radius * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)}) * 0.8f;
    if (sphere->isTrigger && r > 1) continue;  // a reach or a blast radius, not a body
    if (!sphere->isTrigger && AddThing(*sphere, sphere->center, Vec3{r, r, r} * 2.0f)) continue;
    const Vec3 c = st.TransformPoint(sphere->center);
    Vec3 corners[8];
    for (int i = 0; i < 8; ++i) corners[i] = c + Vec3{(i & 1) ? r : -r, (i & 2) ? r : -r, (i & 4) ? r : -r};
    AddBox(corners, ColorOf(*sphere));
  }
  for (const SpriteRenderer* sprite : engine.FindObjectsOfType<SpriteRenderer>())
    AddMarker(sprite->transform().Position(), sprite->sprite);
  // Drums the level stands about (a barrel that blows up) have no body of their own to draw.
  for (const MeshRenderer* mesh : engine.FindObjectsOfType<MeshRenderer>()) {
    if (!mesh->IsVisible() || mesh->material.find("barrel") == std::string::npos) continue;
    const Vec3 foot = mesh->transform().Position();
    const Color red{0.82f, 0.16f, 0.1f, 1}, band{0.3f, 0.3f, 0.32f, 1};
    AddPrism(foot, Vec3::Up(), 1.2f, 0.42f, 0.42f, red);
    AddPrism(foot + Vec3{0, 0.38f, 0}, Vec3::Up(), 0.08f, 0.44f, 0.44f, band);
    AddPrism(foot + Vec3{0, 0.8f, 0}, Vec3::Up(), 0.08f, 0.44f, 0.44f, band);
    stats_.boxes -= 2;  // one drum
  }

  // While they emit: a gun's stream of tracers (a looping emitter) as a streak down its line
  // of fire; a blast or sparks (a burst) as a ball of fire, the longer burst the bigger.
  for (const ParticleSystem* particles : engine.FindObjectsOfType<ParticleSystem>()) {
    if (!particles->IsEmitting()) continue;
    const Transform& pt = particles->transform();
    const Vec3 at = pt.Position();
    if (ToView(at).z < 2) continue;  // one on the camera itself would fill the view
    if (particles->loop) {
      const Vec3 forward = pt.Rotation() * Vec3::Forward();
      AddStreak(at + forward * 14.0f, at + forward * 0.5f, 0.05f, 0.09f, Color{1, 0.92f, 0.45f, 0.9f});
    } else {
      // Never more than a fist on screen, however near: the fight stays in view.
      const float r = std::min(std::clamp(particles->duration * 1.5f, 0.35f, 2.5f), ToView(at).z * 0.12f);
      AddBlast(at, r);
    }
  }
  // Rockets and the like: a tail behind them as long as the trail lives.
  for (const TrailRenderer* trail : engine.FindObjectsOfType<TrailRenderer>()) {
    if (!trail->emitting) continue;
    const Transform& tt = trail->transform();
    const Vec3 at = tt.Position();
    const Vec3 back = tt.Rotation() * (Vec3::Forward() * -1.0f);
    const float length = std::clamp(trail->time * 20.0f, 1.0f, 8.0f);
    AddStreak(at, at + back * length, std::max(0.06f, trail->startWidth * 0.5f),
              std::max(0.01f, trail->endWidth * 0.5f), Color{1, 0.95f, 0.85f, 0.85f});
  }

  std::stable_sort(faces_.begin(), faces_.end(), [](const Face& a, const Face& b) { return a.depth > b.depth; });
  stats_.faces = static_cast<int>(faces_.size());
  vertices_ = ground_;
  groundCount_ = ground_.size();
  for (const Face& f : faces_)
    for (int i = 1; i + 1 < f.count; ++i)
      for (int k : {0, i, i + 1})
        vertices_.push_back(SDL_Vertex{points_[f.first + static_cast<std::uint32_t>(k)], f.color, SDL_FPoint{0, 0}});
  return true;
}

}  // namespace zorv
