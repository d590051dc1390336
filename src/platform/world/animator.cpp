/*
 * Records the requested state and the parameters in maps, where a name that was never set reads as
 * false or zero.
 */
#include "platform/world/animator.h"

namespace zorv {

namespace {
template <class Map>
auto Lookup(const Map& map, std::string_view name, typename Map::mapped_type fallback) {
  // The maps compare with std::less<>, so a string_view is looked up without building a
  // std::string.
  auto it = map.find(name);
  return it == map.end() ? fallback : it->second;
}
}  // namespace

void Animator::Play(std::string_view stateName) {
  current_ = std::string(stateName);
  ++playCount_;
}

bool Animator::GetBool(std::string_view name) const { return Lookup(bools_, name, false); }
float Animator::GetFloat(std::string_view name) const { return Lookup(floats_, name, 0.0f); }
int Animator::GetInteger(std::string_view name) const { return Lookup(ints_, name, 0); }
bool Animator::IsTriggerSet(std::string_view name) const { return Lookup(triggers_, name, false); }

void Animator::OnEnable() {
  // A state requested earlier wins, also when the component is enabled again; entering the default
  // does not raise the play count.
  if (current_.empty() && !defaultState.empty()) current_ = defaultState;
}

}  // namespace zorv
