#pragma once
// Reports how long the player has been in the game: a name-only event at 2 minutes of
// running time, then at every 5-minute mark up to `maxSessionThreshold`, each once per run.
// Its object survives scene loads; the running time counts from the start of the process.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/sequence.h"

namespace zorv {

enum class SessionTimeMethods : std::int32_t { TimedSequence = 0, PerFrame = 1 };

// Member names are the event names.
enum class SessionThreshold : std::int32_t {
  Session_2_Minutes = 0,
  Session_5_Minutes = 1,
  Session_10_Minutes = 2,
  Session_15_Minutes = 3,
  Session_20_Minutes = 4,
  Session_25_Minutes = 5,
  Session_30_Minutes = 6,
  Session_35_Minutes = 7,
  Session_40_Minutes = 8,
  Session_45_Minutes = 9,
  Session_50_Plus = 10,
};
// The member name, or the number in decimal for a state past the enumeration ("11").
[[nodiscard]] std::string SessionThresholdName(SessionThreshold state);

struct SessionThresholdProperity {
  std::int32_t SessionThreshold = 0;  // minutes
  zorv::SessionThreshold thresholdsState = zorv::SessionThreshold::Session_2_Minutes;
  bool isDone = false;
};

class ZorvSessionTimeManager : public Component {
 public:
  SessionTimeMethods sessionTimeMethod = SessionTimeMethods::TimedSequence;
  bool startSession = false;
  float sessionTime = 0;
  float sessionMinutes = 0;
  float sessionSeconds = 0;
  std::int32_t maxSessionThreshold = 50;
  std::vector<SessionThresholdProperity> sessionThresholds;
  std::int32_t currentThresholdIndex = 0;

  void setUpThresholds();
  void BeginSession();
  Sequence AnalyzeSession();
  void CalculateSession();
  void SendAnalytics(const std::string& eventName);

 private:
  void OnCreate() override;
  void OnUpdate() override;
};

}  // namespace zorv
