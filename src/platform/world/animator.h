#pragma once
// A state-machine animator stand-in: nothing is animated headless, but the state asked for
// and the parameters set are kept, so behaviour and tests can see them. Switching the
// component off and on (SetEnabled) is how hints and doors are started and stopped.
#include <map>
#include <string>
#include <string_view>

#include "platform/engine/component.h"

namespace zorv {

class Animator final : public Component {
 public:
  std::string defaultState;  // entered when enabled while no state has been asked for
  float speed = 1.0f;

  // Enters a state (again, from its start, when it is the current one).
  void Play(std::string_view stateName);
  [[nodiscard]] const std::string& CurrentState() const noexcept { return current_; }
  [[nodiscard]] bool IsInState(std::string_view stateName) const noexcept { return current_ == stateName; }
  // Plays asked so far, all states together.
  [[nodiscard]] int PlayCount() const noexcept { return playCount_; }

  void SetBool(std::string_view name, bool value) { bools_[std::string(name)] = value; }
  [[nodiscard]] bool GetBool(std::string_view name) const;
  void SetFloat(std::string_view name, float value) { floats_[std::string(name)] = value; }
  [[nodiscard]] float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value) { ints_[std::string(name)] = value; }
  [[nodiscard]] int GetInteger(std::string_view name) const;
  // A trigger stays set until reset (no transitions consume it here).
  void SetTrigger(std::string_view name) { triggers_[std::string(name)] = true; }
  void ResetTrigger(std::string_view name) { triggers_.erase(std::string(name)); }
  [[nodiscard]] bool IsTriggerSet(std::string_view name) const;

 private:
  void OnEnable() override;

  std::string current_;
  int playCount_ = 0;
  std::map<std::string, bool, std::less<>> bools_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, int, std::less<>> ints_;
  std::map<std::string, bool, std::less<>> triggers_;
};

}  // namespace zorv
