#pragma once
// Weak references between objects and components: a handle reads empty once its target
// has been destroyed, so nothing dangles across objects.
#include <cassert>
#include <memory>
#include <type_traits>

namespace zorv {

struct LifeToken {
  bool alive = true;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}  // NOLINT: reads as "no reference"
  Handle(T* target, std::shared_ptr<const LifeToken> life) : target_(target), life_(std::move(life)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Handle(const Handle<U>& other) : target_(other.Raw()), life_(other.Life()) {}  // NOLINT

  [[nodiscard]] explicit operator bool() const noexcept { return target_ && life_ && life_->alive; }
  [[nodiscard]] T* Get() const noexcept { return *this ? target_ : nullptr; }
  T* operator->() const noexcept {
    assert(*this && "dereferencing an empty handle");
    return Get();
  }
  T& operator*() const noexcept { return *Get(); }
  void Reset() noexcept {
    target_ = nullptr;
    life_.reset();
  }
  template <class U>
  [[nodiscard]] Handle<U> As() const {
    U* u = dynamic_cast<U*>(Get());
    return u ? Handle<U>(u, life_) : Handle<U>();
  }
  [[nodiscard]] bool operator==(const Handle& o) const noexcept { return Get() == o.Get(); }

  // For conversions between handle types; not for general use.
  [[nodiscard]] T* Raw() const noexcept { return target_; }
  [[nodiscard]] const std::shared_ptr<const LifeToken>& Life() const noexcept { return life_; }

 private:
  T* target_ = nullptr;
  std::shared_ptr<const LifeToken> life_;
};

}  // namespace zorv
