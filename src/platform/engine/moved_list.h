#pragma once
// The objects whose watched transforms moved since the list was last taken (see
// Transform::Watch), so that physics reshapes only those. A transform lists itself once per
// epoch and clears its entry when it goes; taking the list starts a new epoch.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorv {

class GameObject;

class MovedList {
 public:
  // Null for those destroyed since.
  void Take(std::vector<GameObject*>& out) {
    out.swap(moved_);
    moved_.clear();
    ++epoch_;
  }
  // No object counts as listed from here on.
  void Forget() noexcept {
    moved_.clear();
    ++epoch_;
  }
  [[nodiscard]] const std::uint64_t* Epoch() const noexcept { return &epoch_; }
  [[nodiscard]] std::size_t Count() const noexcept { return moved_.size(); }
  std::uint32_t List(GameObject& o) {
    moved_.push_back(&o);
    return static_cast<std::uint32_t>(moved_.size() - 1);
  }
  void Unlist(std::uint32_t at) noexcept {
    if (at < moved_.size()) moved_[at] = nullptr;
  }

 private:
  std::vector<GameObject*> moved_;
  std::uint64_t epoch_ = 1;
};

}  // namespace zorv
