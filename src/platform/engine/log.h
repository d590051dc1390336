#pragma once
// Engine log: lines with a level go to listeners; components never print directly.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/listener_list.h"

namespace zorv {

enum class LogLevel { Info, Warning, Error };

[[nodiscard]] std::string_view LogLevelName(LogLevel level) noexcept;

class Log {
 public:
  using Listener = std::function<void(LogLevel, std::string_view)>;

  void Info(std::string_view text) { Write(LogLevel::Info, text); }
  void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  void Error(std::string_view text) { Write(LogLevel::Error, text); }
  void Write(LogLevel level, std::string_view text);

  // Returns an id for RemoveListener.
  std::size_t AddListener(Listener listener);
  void RemoveListener(std::size_t id);

 private:
  ListenerSlots<std::size_t, Listener> listeners_;
  std::size_t nextId_ = 1;
};

}  // namespace zorv
