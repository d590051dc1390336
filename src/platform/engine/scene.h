#pragma once
// A loaded scene: its name, its position in the build list and its root objects.
#include <memory>
#include <string>
#include <vector>

namespace zorv {

class GameObject;

class Scene {
 public:
  Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
  [[nodiscard]] const std::string& Name() const noexcept { return name_; }
  [[nodiscard]] int BuildIndex() const noexcept { return buildIndex_; }
  [[nodiscard]] const std::vector<std::unique_ptr<GameObject>>& Roots() const noexcept { return roots_; }

 private:
  friend class Engine;
  friend class GameObject;
  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<GameObject>> roots_;
};

// A background load. Progress stops at 0.9 until activation is allowed.
struct SceneLoad {
  std::string name;
  int buildIndex = -1;
  float progress = 0;
  bool allowSceneActivation = true;
  bool isDone = false;
  int framesLeft = 1;
  bool background = false;
};

}  // namespace zorv
