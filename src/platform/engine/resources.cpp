/*
 * Keeps builders in a map sorted by path, which turns a folder listing into one walk over
 * neighbouring keys.
 */
#include "platform/engine/resources.h"

namespace zorv {

void Resources::Register(std::string path, Builder builder) { templates_[std::move(path)] = std::move(builder); }

bool Resources::Exists(std::string_view path) const { return templates_.find(path) != templates_.end(); }

const Resources::Builder* Resources::Find(std::string_view path) const {
  auto it = templates_.find(path);
  return it == templates_.end() ? nullptr : &it->second;
}

std::vector<std::string> Resources::LoadAll(std::string_view folder) const {
  std::string prefix(folder);
  // The slash keeps "Mode01" from matching "Mode010/level01"; an empty folder gets none and so
  // matches every path.
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  std::vector<std::string> out;
  for (auto it = templates_.lower_bound(prefix); it != templates_.end() && it->first.starts_with(prefix); ++it)
    out.push_back(it->first);
  return out;
}

}  // namespace zorv
