#pragma once
// Contacts, line tests and rigid-body motion for the objects of one engine.
//
// Each physics step (run by the engine after the fixed-step hooks): rigid bodies move, then
// the overlaps of every enabled collider on an active object are found (sort and sweep on x,
// or a uniform grid over x-z for many 3D shapes, then exact shape tests) and reported to the
// components of BOTH objects: enter on the first step of an overlap, stay on each later step,
// exit on the first step without it. Exits come first, then enters and stays. An exit is also
// reported at the next step after a collider is disabled or its object deactivated or
// destroyed: only live components hear it (so usually just the other side), and the `other`
// of an exit reads empty once that object is destroyed.
// A pair is a trigger contact when either collider is a trigger, else a collision; 3D and 2D
// shapes never meet, nor do colliders of one object or of one rigid body and its children.
// Touching without overlap is no contact. There is no collision response.
//
// Queries (line tests, overlap tests) use each collider's world shape as of the first query
// of the current frame, the last physics step, or the collider's enabling, whichever is latest.
// In a frame with a physics step its first query makes again only the shapes of colliders
// whose objects (or those above them) moved, or that were enabled, since the last query (all
// of them when most moved): shape fields, trigger flags and layers changed in place after the
// step may count only from the next frame. After moving objects between two queries of one
// frame, or to have such changes seen at once, call SyncTransforms().
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/math.h"
#include "platform/world/collider.h"

namespace zorv {

class Engine;
class GameObject;
class Rigidbody;

inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;

// Whether a query reports trigger colliders.
enum class TriggerQuery : std::uint8_t { UseGlobal, Ignore, Collide };

// The first collider a line met. Handles read empty once their target is destroyed; the tag
// is the object's tag at the time of the test.
struct RaycastHit {
  Handle<Collider> collider;
  Handle<GameObject> gameObject;
  std::string tag;
  Vec3 point;
  Vec3 normal;
  float distance = 0;
  [[nodiscard]] bool CompareTag(std::string_view t) const noexcept { return tag == t; }
};

class Physics {
 public:
  // The engine's physics, made on first use and run by the engine every fixed step.
  [[nodiscard]] static Physics& Of(Engine& engine);

  explicit Physics(Engine& engine);  // use Of()
  ~Physics();
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  Vec3 gravity{0, -9.81f, 0};
  bool queriesHitTriggers = true;  // what TriggerQuery::UseGlobal means

  // First collider met on the way from `from` to `to`. A collider that contains the start
  // point is not reported. On a miss `hit` is reset.
  [[nodiscard]] bool Linecast(const Vec3& from, const Vec3& to, RaycastHit& hit, std::uint32_t layerMask = kAllLayers,
                              TriggerQuery triggers = TriggerQuery::UseGlobal);
  [[nodiscard]] bool Linecast(const Vec3& from, const Vec3& to, std::uint32_t layerMask = kAllLayers,
                              TriggerQuery triggers = TriggerQuery::UseGlobal);
  // As Linecast from origin along direction (need not be unit length) for maxDistance; an
  // endless ray (infinity) looks 10^7 units far.
  [[nodiscard]] bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                             std::uint32_t layerMask = kAllLayers, TriggerQuery triggers = TriggerQuery::UseGlobal);
  // 3D colliders overlapping the sphere, in the order they were enabled. For use at once:
  // the pointers are not to be kept past the current frame.
  [[nodiscard]] std::vector<Collider*> OverlapSphere(const Vec3& center, float radius,
                                                     std::uint32_t layerMask = kAllLayers,
                                                     TriggerQuery triggers = TriggerQuery::UseGlobal);

  // Colliders on layers a and b stop (or start again) meeting each other.
  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  [[nodiscard]] bool GetIgnoreLayerCollision(int a, int b) const;

  // Re-reads every collider's transform and shape fields for the queries.
  void SyncTransforms();
  // One physics step now; the engine calls it every fixed step.
  void Simulate();

  [[nodiscard]] std::size_t ColliderCount() const noexcept { return liveCount_; }
  // Pairs overlapping at the last step.
  [[nodiscard]] std::size_t ContactCount() const noexcept { return pairs_.size(); }

 private:
  friend class Collider;
  friend class Rigidbody;

  struct Body {
    Handle<Collider> collider;
    Handle<GameObject> object;
    const void* owner = nullptr;  // identity of the object or rigid body the collider belongs to
    std::uint32_t id = 0;         // unique per enabling, so a re-enabled collider is a new partner
    ColliderShape shape = ColliderShape::Sphere;
    bool live = false;
    bool trigger = false;
    std::uint8_t layer = 0;
    std::uint32_t layerBit = 1;
    // World shape: centre, box axes and half sizes, radius, and bounds.
    Vec3 center;
    Vec3 axis[3];
    Vec3 half;
    float radius = 0;
    Vec3 lo, hi;
    // What the world shape was made from: the local poses up the object's tree (as the
    // transforms' change counts) and the shape's own fields. The same inputs give the same
    // shape, so it is not made again.
    static constexpr int kSeenDepth = 4;
    struct SeenPose {
      const GameObject* object = nullptr;
      std::uint32_t version = 0;
    };
    SeenPose seen[kSeenDepth];
    float seenFields[6] = {};
    int seenDepth = 0;  // 0: nothing kept (new, or a tree too deep to keep)
  };
  struct Pair {
    std::uint64_t key = 0;
    Handle<GameObject> a, b;
    Vec3 point;
    std::uint8_t base = 0;   // offset of the pair's kind in ContactEvent
    std::uint8_t phase = 0;  // 0 enter, 1 stay, 2 exit
  };
  // Bounds of a live 3D collider, as the queries' first test reads them.
  struct QueryBox {
    Vec3 lo;
    std::uint32_t layerBit;
    Vec3 hi;
    std::uint32_t slot;  // top bit: a trigger
  };
  struct Found {
    std::uint64_t key;
    std::uint32_t a, b;
    Vec3 point;
  };

  void Add(Collider& c);
  void Remove(Collider& c);
  void AddBody(Rigidbody& r);
  void RemoveBody(Rigidbody& r);

  bool Shape(Body& b);                                // false when the collider is gone
  void Reshape(std::uint32_t slot);                   // a live body's shape; a gone one is retired
  [[gnu::noinline]] void Retire(std::uint32_t slot);  // a body whose collider went without disabling
  void RefreshShapes();                               // every live body's shape from its transform and fields
  void ReshapeMoved();                                // only those whose transforms moved, or that were enabled, since
  void DropMoved();                                   // the moved list emptied: every shape is current
  void ReshapeBelow(const GameObject& o);
  void WatchAbove(const GameObject& o);
  static bool Unchanged(const Body& b, const GameObject& object, const float (&fields)[6]);
  static void Remember(Body& b, const GameObject& object, const float (&fields)[6]);
  void RefreshOwners();
  void EnsureSynced();
  void Resync();  // EnsureSynced's work when something changed
  void RebuildQueryBoxes();
  void RefreshQueryBoxes();
  // The first collider along a unit direction within len.
  bool Cast(const Vec3& origin, const Vec3& d, float len, RaycastHit& hit, std::uint32_t layerMask,
            TriggerQuery triggers);
  // Fills the record from the nearest hit (none when found is null).
  static bool Report(const Body* found, const Vec3& origin, const Vec3& d, float best, const Vec3& normal,
                     RaycastHit& hit);
  // Live slots of the list in order of their bounds' low x, dead ones dropped.
  template <class Bounds>
  void SortByX(std::vector<std::uint32_t>& order, const std::vector<Bounds>& bounds);
  // The pair a, b (a first in x order) found when their shapes meet.
  void Test(std::uint32_t a, std::uint32_t b);
  // Candidates by a sweep along x (2D shapes, and a few hundred 3D ones) or a uniform grid
  // over x-z (more 3D ones).
  template <class Bounds>
  void Sweep(const std::vector<std::uint32_t>& order, const std::vector<Bounds>& bounds, bool flat);
  void GridPairs(const std::vector<std::uint32_t>& order);
  [[nodiscard]] bool Meets(const Body& a, const Body& b) const;
  void Deliver(const Pair& p, std::uint8_t phase);

  Engine& engine_;
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
  std::vector<Body> bodies_;
  std::vector<std::uint32_t> freeSlots_, removed_, order3_, order2_;
  std::vector<Handle<Rigidbody>> rigidbodies_;
  std::vector<GameObject*> moved_;    // taken from the engine, kept for its room
  std::vector<std::uint32_t> fresh_;  // slots enabled since the shapes were last made
  std::vector<Pair> pairs_, nextPairs_, exits_;
  std::vector<Found> found_;
  // A uniform grid over x-z of the live 3D colliders' bounds, rebuilt when a query finds
  // them changed; colliders much larger than usual (ground, long walls) are listed apart
  // and tested by every query.
  std::vector<QueryBox> queryBoxes_, wideBoxes_;
  // A cell keeps copies of its boxes' bounds, four side by side, so that a line tests a
  // cell's boxes together, in memory of their own. An empty lane has no layer bit.
  struct alignas(64) BoxGroup {
    float lo[3][4];  // [axis][lane]
    float hi[3][4];
    std::uint32_t layerBit[4];
    std::uint32_t slot[4];  // top bit: a trigger
  };
  struct Cell {
    std::vector<BoxGroup> groups;
    std::uint32_t count = 0;  // lanes in use, from the first
  };
  std::vector<Cell> cells_;
  Cell wide_;                         // the wide boxes with finite bounds
  std::vector<QueryBox> looseBoxes_;  // and those without: each query tests them exactly
  void FileWide();
  struct CellRange {
    int ax, bx, az, bz;
    bool operator==(const CellRange&) const = default;
  };
  [[nodiscard]] CellRange CellsOf(const QueryBox& q) const;
  void File(std::uint32_t box, const CellRange& r);
  void Unfile(std::uint32_t box, const CellRange& r);
  void Refile(std::uint32_t box, const CellRange& r);  // the box's copies made current in its cells
  std::vector<CellRange> cellRanges_;                  // the cells each of queryBoxes_ was filed in
  // The pair search's grid, made anew each step: its bodies, then each cell's copies of them
  // laid out cell after cell.
  struct GridBody {
    Vec3 lo, hi;
    std::uint32_t slot, rank;  // rank: place in x order
    int cellX, cellZ;          // the first cell of its range
  };
  std::vector<GridBody> pairAll_, pairGrid_, pairWide_, pairEntries_;
  std::vector<CellRange> pairRanges_;
  std::vector<std::uint32_t> pairCellStart_, pairCellFill_;
  std::vector<float> widths_;
  // Each slot's bounds and liveness as the step's shapes left them, side by side: the sort and
  // the pair search read them in x order, which is all over the (much larger) bodies. Kept
  // only past a few hundred bodies; fewer stay in the cache as they are.
  struct SlotBounds {
    Vec3 lo, hi;
    bool live = false;
  };
  std::vector<SlotBounds> slotBounds_;
  bool compactBounds_ = false;
  float gridX_ = 0, gridZ_ = 0, cellSize_ = 1, inverseCell_ = 1, wideLimit_ = 0;
  int cellsX_ = 0, cellsZ_ = 0;
  std::uint32_t collisionMask_[32];
  std::uint64_t syncedFrame_ = ~std::uint64_t{0};
  std::uint64_t steppedFrame_ = ~std::uint64_t{0};
  std::size_t liveCount_ = 0;
  std::uint32_t nextId_ = 1;
  bool ownersDirty_ = false;
  bool queryStructureDirty_ = true;  // colliders came or went: the grid is built anew
  bool queryShapesDirty_ = false;    // they moved: the grid is kept while each stays in its cells
  bool stepping_ = false;
};

}  // namespace zorv
