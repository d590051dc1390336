/*
 * Checks the running time against an ascending list of minute marks and sends an event as each is
 * reached. Either a one-second sequence or the frame update calls CalculateSession, depending on
 * sessionTimeMethod. currentThresholdIndex points at the next mark to reach, and startSession is
 * the shared switch that stops both drivers once the list is used up.
 */
#include "analytics/zorv_session_time_manager.h"

#include <cmath>
#include <exception>

#include "platform/engine/engine.h"
#include "platform/services/analytics_backends.h"

namespace zorv {

std::string SessionThresholdName(SessionThreshold state) {
  switch (state) {
    case SessionThreshold::Session_2_Minutes: return "Session_2_Minutes";
    case SessionThreshold::Session_5_Minutes: return "Session_5_Minutes";
    case SessionThreshold::Session_10_Minutes: return "Session_10_Minutes";
    case SessionThreshold::Session_15_Minutes: return "Session_15_Minutes";
    case SessionThreshold::Session_20_Minutes: return "Session_20_Minutes";
    case SessionThreshold::Session_25_Minutes: return "Session_25_Minutes";
    case SessionThreshold::Session_30_Minutes: return "Session_30_Minutes";
    case SessionThreshold::Session_35_Minutes: return "Session_35_Minutes";
    case SessionThreshold::Session_40_Minutes: return "Session_40_Minutes";
    case SessionThreshold::Session_45_Minutes: return "Session_45_Minutes";
    case SessionThreshold::Session_50_Plus: return "Session_50_Plus";
  }
  // Reached when maxSessionThreshold goes beyond 50: a limit of 55 adds a mark with state 11,
  // whose event name is "11".
  return std::to_string(static_cast<std::int32_t>(state));
}

void ZorvSessionTimeManager::OnCreate() {
  engine().DontDestroyOnLoad(gameObject());
  // The marks must exist before the session begins, because CalculateSession takes an empty list
  // as finished and stops the session.
  setUpThresholds();
  BeginSession();
}

void ZorvSessionTimeManager::setUpThresholds() {
  sessionThresholds.clear();
  std::int32_t state = 0;
  // The 2-minute mark is added by hand since the loop takes only multiples of 5. States are
  // numbered in the order of adding, so with the default limit of 50 minutes they run from 0 to 10
  // and match the enumeration.
  sessionThresholds.push_back({2, static_cast<SessionThreshold>(state++), false});
  for (std::int32_t minutes = 2; minutes <= maxSessionThreshold; ++minutes)
    if (minutes % 5 == 0) sessionThresholds.push_back({minutes, static_cast<SessionThreshold>(state++), false});
}

void ZorvSessionTimeManager::BeginSession() {
  startSession = true;
  if (sessionTimeMethod == SessionTimeMethods::TimedSequence) StartSequence(AnalyzeSession());
}

Sequence ZorvSessionTimeManager::AnalyzeSession() {
  while (true) {
    co_await WaitRealtime(1.0);
    // The flag is read after the wait, so a stopped session ends its sequence at the next tick,
    // without another calculation.
    if (!startSession) co_return;
    CalculateSession();
  }
}

void ZorvSessionTimeManager::OnUpdate() {
  if (startSession && sessionTimeMethod == SessionTimeMethods::PerFrame) CalculateSession();
}

void ZorvSessionTimeManager::CalculateSession() {
  // A clock of 135.7 seconds is cut to 135, which gives 2 minutes and 15 seconds.
  const double seconds = std::floor(engine().clock().RealTime());
  sessionTime = static_cast<float>(seconds);
  sessionMinutes = static_cast<float>(std::floor(seconds / 60.0));
  sessionSeconds = static_cast<float>(seconds - std::floor(seconds / 60.0) * 60.0);

  // Runs on the call after the last mark was passed; lowering the flag ends the timed sequence and
  // makes OnUpdate skip.
  if (currentThresholdIndex < 0 || static_cast<std::size_t>(currentThresholdIndex) >= sessionThresholds.size()) {
    startSession = false;
    return;
  }
  SessionThresholdProperity& mark = sessionThresholds[static_cast<std::size_t>(currentThresholdIndex)];
  // At most one mark is handled per call. If the clock jumps from 1 to 11 minutes, the 2, 5 and 10
  // minute events go out on three successive calls.
  if (sessionMinutes >= static_cast<float>(mark.SessionThreshold)) {
    mark.isDone = true;
    SendAnalytics(SessionThresholdName(mark.thresholdsState));
    // The index moves on even when the send failed, since SendAnalytics only logs the failure. A
    // lost event is not sent again.
    ++currentThresholdIndex;
  }
}

void ZorvSessionTimeManager::SendAnalytics(const std::string& eventName) {
  try {
    AppAnalyticsService& app = engine().services().GetOrCreate<AppAnalyticsService>();
    if (!app.LogEvent(eventName)) log().Warning(app.LastError());
  } catch (const std::exception& e) {
    log().Warning(e.what());
  }
}

}  // namespace zorv
