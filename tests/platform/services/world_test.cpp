/*
 * Checks that a world, a JSON description of device, network, websites and remote values, can be
 * read, written back and installed into an engine. Reading lays a document over an existing world,
 * so most tests load the built-in default first and apply a small document on top. A rejected
 * document must leave the world as it was, which the tests prove by comparing its JSON before and
 * after. The last test installs the services and then changes them through the commands that
 * scenarios use.
 */
#include "platform/services/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/services/analytics_backends.h"
#include "platform/services/main_thread_dispatcher.h"

namespace zorv {
namespace {

TEST(World, TheEmbeddedDefaultReadsAndScriptsTheProbeSites) {
  World world;
  std::string error;
  ASSERT_TRUE(ReadWorld(DefaultWorldText(), world, error)) << error;
  EXPECT_FALSE(world.realProbes);
  EXPECT_EQ(world.network, NetworkReachability::ViaLocalNetwork);
  EXPECT_GE(world.websites.size(), 2u);
  EXPECT_EQ(world.remote.published.at("Banner_Ad_Active"), "true");
  EXPECT_TRUE(world.ads.is_object());
}

// Nested(2, '[', ']') gives "[[]]". It suits single-character brackets only.
std::string Nested(int depth, char open, char close) { return std::string(depth, open) + std::string(depth, close); }

// NestedObjects(2) gives {"a":{"a":1}}. The innermost value is a number, so the text is valid JSON
// at any depth.
std::string NestedObjects(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += R"({"a":)";
  return text + "1" + std::string(depth, '}');
}

TEST(World, ABadDocumentNamesTheMemberAndChangesNothing) {
  struct Case {
    std::string doc;
    std::string member;  // expected in the error text
  };
  // Each expected text is a fragment searched for in the error, starting with the path of the
  // member at fault. Long paths are cut off with dots, so a very deep document still gives a short
  // message. Nested(65) is the smallest depth beyond the limit of 64.
  const Case cases[] = {
      {"{", "not valid JSON"},
      {"[]", "world: world: expected an object"},
      {R"({"netwrok": "wifi"})", "netwrok: unknown member"},
      {R"({"network": "5g"})", "network: unknown value \"5g\""},
      {R"({"probes": true})", "probes: expected a string"},
      {R"({"websites": {"https://a": {"status": 99}}})", "websites.https://a.status"},
      {R"({"websites": {"https://a": {"latency": -1}}})", "websites.https://a.latency"},
      {R"({"websites": {"https://a": {"sometimes": true}}})", "websites.https://a.sometimes: unknown member"},
      {R"({"remote": {"outcome": "maybe"}})", "remote.outcome: unknown value \"maybe\""},
      {R"({"remote": {"values": {"k": null}}})", "remote.values.k"},
      {R"({"device": {"systemMemory": 1.5}})", "device.systemMemory: expected an integer"},
      {R"({"device": {"systemMemory": 99999999999}})", "device.systemMemory"},
      {R"({"device": {"battery": 1.5}})", "device.battery"},
      {R"({"device": {"battery": "low"}})", "device.battery"},
      {R"({"device": {"platform": "android"}})", "device.platform"},
      {R"({"screen": {"width": 0}})", "screen.width"},
      {R"({"screen": {"safeArea": {"x": 10, "width": 1920}}})", "screen.safeArea: reaches outside"},
      {R"({"screen": {"orientation": "Sideways"}})", "screen.orientation"},
      {R"({"installedPackages": ["a", 2]})", "installedPackages[1]"},
      {R"({"packageQueryFails": "no"})", "packageQueryFails"},
      {R"({"ads": []})", "ads: expected an object"},
      // Any depth: the readers stop at 64 levels and name where.
      {R"({"remote": {"values": {"doc": )" + Nested(100000, '[', ']') + "}}}",
       "world: remote.values.doc[0][0][0][0][0][0][0][0][0]...: nested deeper than 64 levels"},
      {R"({"ads": {"units": )" + Nested(200000, '[', ']') + "}}",
       "world: ads.units[0][0][0][0][0][0][0][0][0][0]...: nested deeper than 64 levels"},
      {R"({"websites": )" + NestedObjects(70000) + "}", "world: websites.a.a.a.a.a.a.a.a.a.a.a...: nested deeper"},
      {Nested(65, '[', ']'), "world: [0][0][0][0][0][0][0][0][0][0][0][0]...: nested deeper than 64 levels"},
  };
  World base;
  std::string error;
  ASSERT_TRUE(ReadWorld(DefaultWorldText(), base, error));
  // Worlds are compared through their JSON form, here and in the round trip below.
  const nlohmann::json before = WorldToJson(base);
  for (const Case& c : cases) {
    // Shortened because some of these documents run to hundreds of thousands of characters.
    SCOPED_TRACE(c.doc.substr(0, 80));
    // Each case starts from a fresh copy filled with default values, so a member written before
    // the error was found would show up as a difference.
    World world = base;
    error.clear();
    EXPECT_FALSE(ReadWorld(c.doc, world, error));
    EXPECT_NE(error.find(c.member), std::string::npos) << error;
    EXPECT_EQ(WorldToJson(world), before);
  }
}

TEST(World, ADeepDocumentWithinTheLimitReads) {
  World base;
  std::string error;
  ASSERT_TRUE(ReadWorld(DefaultWorldText(), base, error));
  // A remote value is kept as its text.
  const std::string doc = Nested(60, '[', ']');
  // The 60 arrays lie inside three objects (the document, remote and values), which makes 63
  // levels and stays within the limit of 64.
  ASSERT_TRUE(ReadWorld(R"({"remote": {"values": {"doc": )" + doc + "}}}", base, error)) << error;
  EXPECT_EQ(base.remote.published.at("doc"), doc);
}

TEST(World, ADocumentReplacesOnlyTheMembersItGivesAndRoundTrips) {
  World world;
  std::string error;
  ASSERT_TRUE(ReadWorld(DefaultWorldText(), world, error));
  // Members merge at different depths. Giving remote.outcome keeps the published values and giving
  // device.battery keeps the memory size, but websites is replaced as a whole: the default has at
  // least two entries and one remains.
  ASSERT_TRUE(ReadWorld(R"({"network": "none", "remote": {"outcome": "failure-throttled"},
                            "device": {"battery": "unknown"},
                            "websites": {"https://x": {"never": true}},
                            "ads": {"interstitial": {"fill": false}}})",
                        world, error))
      << error;
  EXPECT_EQ(world.network, NetworkReachability::NotReachable);
  EXPECT_EQ(world.remote.outcome, RemoteFetchOutcome::FailureThrottled);
  EXPECT_EQ(world.remote.published.at("Banner_Ad_Active"), "true");  // kept
  // The word "unknown" is accepted in place of a number and is stored as -1.
  EXPECT_FLOAT_EQ(world.device.batteryLevel, -1);
  EXPECT_EQ(world.device.systemMemory, 4096);  // kept
  ASSERT_EQ(world.websites.size(), 1u);
  EXPECT_TRUE(world.websites.at("https://x").never);
  EXPECT_EQ(world.ads["interstitial"]["fill"], false);

  // Starts without the defaults, so whatever it holds after reading comes from the written text.
  // The written form must therefore be accepted by the reader, including the unknown battery and
  // the missing network.
  World again;
  ASSERT_TRUE(ReadWorld(WorldToJson(world).dump(), again, error)) << error;
  EXPECT_EQ(WorldToJson(again), WorldToJson(world));
}

TEST(World, InstallPutsEveryServiceInAndTheScenarioCommandsReachThem) {
  Engine engine;
  World world;
  std::string error;
  ASSERT_TRUE(ReadWorld(DefaultWorldText(), world, error));
  InstallWorld(engine, world);
  ServiceRegistry& s = engine.services();
  ASSERT_NE(s.Find<HttpClient>(), nullptr);
  ASSERT_NE(s.Find<MainThreadQueue>(), nullptr);
  ASSERT_NE(s.Find<RemoteConfig>(), nullptr);
  ASSERT_NE(s.Find<AppAnalyticsService>(), nullptr);
  ASSERT_NE(s.Find<EngineAnalyticsService>(), nullptr);
  ASSERT_NE(s.Find<DeviceInfo>(), nullptr);
  ASSERT_NE(s.Find<World>(), nullptr);

  HttpResult google;
  // The default world scripts this address, so the answer comes from the script within the second
  // run below.
  s.Find<HttpClient>()->Get("https://www.google.com", 7, [&](const HttpResult& r) { google = r; });
  engine.RunSeconds(1);
  EXPECT_TRUE(google.ok);

  // One call reaches three services: the device info, the HTTP client and the remote
  // configuration. The checks below go through them in turn.
  SetNetwork(engine, false);
  EXPECT_FALSE(s.Find<DeviceInfo>()->NetworkReachable());
  HttpResult offline;
  // Set to true first, so that false afterwards shows the callback ran and did not just leave the
  // initial value.
  offline.ok = true;
  s.Find<HttpClient>()->Get("https://www.google.com", 7, [&](const HttpResult& r) { offline = r; });
  // One frame is enough, because an offline request fails without waiting for the site's scripted
  // delay.
  engine.RunFrame();
  EXPECT_FALSE(offline.ok);
  // The remote configuration hears it too: a fetch while offline fails.
  RemoteConfig& remote = *s.Find<RemoteConfig>();
  bool fetched = false;
  ASSERT_FALSE(remote.FetchAsync(0, [&](const RemoteFetchTask&) { fetched = true; }).has_value());
  // Taken from the script instead of a fixed number, so a change of latency in the default world
  // does not break the test.
  engine.RunSeconds(remote.Script().latency + 0.1);
  ASSERT_TRUE(fetched);
  EXPECT_EQ(remote.Info().lastFetchStatus, LastFetchStatus::Failure);
  SetNetwork(engine, true);
  EXPECT_TRUE(s.Find<DeviceInfo>()->NetworkReachable());

  EXPECT_FALSE(s.Find<RemoteConfig>()->GetBool("PlayButtonAd"));  // nothing activated yet
  // Changes the active value directly, without a fetch or an activation, so it can be read at
  // once.
  SetRemoteValue(engine, "PlayButtonAd", "true");
  EXPECT_TRUE(s.Find<RemoteConfig>()->GetBool("PlayButtonAd"));
}

}  // namespace
}  // namespace zorv
