/*
 * Follows one switch through its possible sources: it reads false with no remote configuration or
 * with a value merely published, takes the active value once there is one, and obeys a connected
 * table instead.
 */
#include "ads/remote_switches.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/services/remote_config.h"

namespace zorv {
namespace {

TEST(RemoteSwitches, ReadTheActiveRemoteValuesUnlessATableIsConnected) {
  Engine engine;
  EXPECT_FALSE(RemoteSwitch("PlayButtonAd"));  // no remote configuration at all
  auto& remote = engine.services().Emplace<RemoteConfig>(engine.clock(), engine.log());
  remote.Publish("PlayButtonAd", "true");
  EXPECT_FALSE(RemoteSwitch("PlayButtonAd"));  // published, not fetched and activated
  remote.SetActiveValue("PlayButtonAd", "true");
  remote.SetActiveValue("LevelsButtonAd", "false");
  EXPECT_TRUE(RemoteSwitch("PlayButtonAd"));
  EXPECT_FALSE(RemoteSwitch("LevelsButtonAd"));
  EXPECT_FALSE(RemoteSwitch("HomeButtonAd"));

  // The returned bool tells whether the table knows the key. PlayButtonAd is unknown to it and
  // reads false although its active remote value is still "true", so there is no fallback.
  SetRemoteSwitchSource([](std::string_view key, bool& value) {
    value = key == "HomeButtonAd";
    return key == "HomeButtonAd";
  });
  EXPECT_TRUE(RemoteSwitch("HomeButtonAd"));
  EXPECT_FALSE(RemoteSwitch("PlayButtonAd"));
}

}  // namespace
}  // namespace zorv
