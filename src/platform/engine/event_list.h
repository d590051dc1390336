#pragma once
// An ordered list of calls configured on an event (a button's click, a trigger's enter).
// Each call carries a label naming the operation and argument, e.g. "gotoLevelSelection(1)".
#include <functional>
#include <string>
#include <vector>

namespace zorv {

struct EventCall {
  std::string op;
  std::string arg;
  std::function<void()> fn;
  [[nodiscard]] std::string Label() const { return op + "(" + arg + ")"; }
};

class EventList {
 public:
  void Add(std::string op, std::string arg, std::function<void()> fn) {
    calls_.push_back({std::move(op), std::move(arg), std::move(fn)});
  }
  void Add(std::string op, std::function<void()> fn) { Add(std::move(op), {}, std::move(fn)); }
  void Clear() { calls_.clear(); }
  [[nodiscard]] const std::vector<EventCall>& Calls() const noexcept { return calls_; }
  [[nodiscard]] bool Empty() const noexcept { return calls_.empty(); }
  [[nodiscard]] bool Has(const std::string& op, const std::string& arg) const {
    for (const auto& c : calls_)
      if (c.op == op && c.arg == arg) return true;
    return false;
  }
  // Runs a copy of the list: a call may change the list it belongs to. A call that throws is
  // logged with its label and the next call still runs.
  void Invoke() const;

 private:
  std::vector<EventCall> calls_;
};

}  // namespace zorv
