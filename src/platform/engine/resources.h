#pragma once
// Templates registered by path ("Mode01/level01") and copied into the scene with Instantiate.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

class GameObject;

class Resources {
 public:
  // Fills a freshly created object (named after the last path segment) with the template.
  using Builder = std::function<void(GameObject&)>;

  void Register(std::string path, Builder builder);
  [[nodiscard]] bool Exists(std::string_view path) const;
  [[nodiscard]] const Builder* Find(std::string_view path) const;
  // Every registered path inside a folder ("Mode01" finds "Mode01/level01" ...), sorted.
  [[nodiscard]] std::vector<std::string> LoadAll(std::string_view folder) const;
  [[nodiscard]] std::size_t UnloadCount() const noexcept { return unloads_; }

 private:
  friend class Engine;
  std::map<std::string, Builder, std::less<>> templates_;
  std::size_t unloads_ = 0;
};

}  // namespace zorv
