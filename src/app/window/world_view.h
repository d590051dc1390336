#pragma once
// The level as the follow camera sees it, for SDL's geometry rendering: the player, raiders,
// the car, the lady, doors and rockets as figures of a few shaded boxes, markers as beacons and
// pins, blasts as fireballs and barrels as drums of a few cylinders and cones, every other live
// box and sphere collider as a flat-shaded box, a chequered ground, all clipped at the near
// plane and sorted far to near so the nearest face is painted last. Behind a follow camera the
// picture is taken a little higher and further back, the player low in it, so the road ahead
// shows over the player's head.
// No GPU: SDL's software renderer fills the triangles.
#include <SDL.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"

namespace zorv {

class Engine;
class Camera;
class Collider;
class Transform;
struct Part;

struct WorldViewStats {
  int boxes = 0;
  int faces = 0;  // after culling and clipping
};

class WorldView {
 public:
  // Builds the triangles for a picture of that size; false (and nothing to draw) when no
  // perspective camera is live.
  bool Build(const Engine& engine, int width, int height);
  // The ground's triangles first (opaque, under everything), then the rest far to near.
  [[nodiscard]] const std::vector<SDL_Vertex>& Vertices() const noexcept { return vertices_; }
  [[nodiscard]] std::size_t GroundVertices() const noexcept { return groundCount_; }
  [[nodiscard]] Color Sky() const noexcept { return sky_; }
  // Below this row the picture is ground (filled in one go, then the darker tiles drawn on it);
  // the picture's height when the horizon is off the top, 0 when it is under the bottom.
  [[nodiscard]] float Horizon() const noexcept { return horizon_; }
  [[nodiscard]] static Color Ground() noexcept { return Color{0.52f, 0.66f, 0.37f, 1}; }
  [[nodiscard]] const WorldViewStats& Stats() const noexcept { return stats_; }
  // The camera the picture was taken with (for use at once), and where a world point lands.
  [[nodiscard]] bool Project(const Vec3& world, float& x, float& y) const;

  // The 3D camera a player would be looking through: the main one, else the deepest live
  // perspective camera. Null when none.
  [[nodiscard]] static Camera* ViewCamera(const Engine& engine);

 private:
  struct Face {
    float depth = 0;
    std::uint32_t first = 0;  // in points_
    std::uint8_t count = 0;
    SDL_Color color{};
  };
  void AddBox(const Vec3 corners[8], const Color& color);
  // Boxes in the frame of `t`, each part's centre and size scaled by `scale` about `origin`.
  void AddFigure(const Transform& t, const Vec3& origin, const Vec3& scale, const Part* parts, int count,
                 const Color& body, const Color& band);
  bool AddThing(const Collider& collider, const Vec3& centre, const Vec3& size);
  void AddPolygon(const Vec3* view, int count, const Color& color, float shade, bool sorted);
  // A flat band facing the camera from `head` to `tail` (world), tapering between the widths.
  void AddStreak(const Vec3& head, const Vec3& tail, float headWidth, float tailWidth, const Color& color);
  // A flat hexagon facing the camera about a view-space point.
  void AddBurst(const Vec3& view, float radius, const Color& color);
  // A cylinder or cone (world) of `kSides` faces round `axis` from `base`, `length` long: the
  // radius goes from `baseRadius` to `tipRadius` (0: a cone's point). `baseCap` false leaves the
  // base open, where it meets another part.
  void AddPrism(const Vec3& base, const Vec3& axis, float length, float baseRadius, float tipRadius, const Color& color,
                bool baseCap = true);
  void AddMarker(const Vec3& at, std::string_view sprite);
  void AddBlast(const Vec3& at, float radius);
  // The follow camera's picture taken from higher and further back (see above); false for any
  // other camera, seen as it is.
  bool FrameBehindPlayer(const Camera& camera, Vec3& eye, Quat& rotation) const;
  [[nodiscard]] Vec3 ToView(const Vec3& world) const;

  std::vector<SDL_Vertex> vertices_;
  std::vector<SDL_Vertex> ground_;
  std::vector<Face> faces_;
  std::vector<SDL_FPoint> points_;
  WorldViewStats stats_;
  std::size_t groundCount_ = 0;
  float horizon_ = 0;
  Color sky_{0.53f, 0.72f, 0.9f, 1};
  Vec3 cameraPosition_;
  Quat toView_;  // the camera's rotation, inverted
  Vec3 light_;   // in view space
  float focal_ = 1, centreX_ = 0, centreY_ = 0, near_ = 0.3f;
  bool glow_ = false;  // markers and fire: shaded lightly, lit from within
  float aimY_ = 0;     // the picture's middle row, where the camera's line of sight lands
};

}  // namespace zorv
