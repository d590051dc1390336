// The device profile: the document read whole or not at all, both platforms' rules, the
// reactions and the low-memory record.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "ad_policy/ad_constants.h"
#include "device/device_settings_manager.h"
#include "device/garbage_memory_manager.h"
#include "engine_fixture.h"
#include "platform/engine/managed_heap.h"
#include "platform/services/device_info.h"

namespace zorv {
namespace {

// Feeds settings documents to the device settings manager and compares the shared ad flags, the
// settings it keeps and the log with the expected outcome. The fixture registers a fake phone and
// one manager; a test describes the phone with Phone, passes text to GetJson and then reads
// AdConstants. Those flags are static and outlive a document, so tables that expect a fresh start
// reset them and clear the log for each row. The last test paces garbage collection on an engine
// of its own, outside the fixture.
constexpr AdsControl kOnlyBanners{true, true, true, false, false, false, false, false};
// Matches the limitadsettings record that Document writes: its two members are the sixth and
// seventh flags, and members a record leaves out count as false. kOnlyBanners mirrors
// lowEndDeviceSettings in the same way.
constexpr AdsControl kOnlyRewarded{false, false, false, false, false, true, true, false};
// The state after AdConstants::Reset, so finding it means no reaction touched the flags.
constexpr AdsControl kAllOn{true, true, true, true, true, true, true, true};

// A document with one entry per list; `entries` replaces the entries of `platformList`.
std::string Document(const std::string& platform, const std::string& platformList, const std::string& entries) {
  // The three records differ on purpose, so the resulting flags tell which one was applied: three
  // banner kinds for low end, two rewarded kinds for limiting, a single banner for low memory.
  return R"({"platform":")" + platform + R"(",")" + platformList + R"(":[)" + entries + R"(],
    "lowEndDeviceSettings":{"banner":true,"adaptiveBanner":true,"native":true},
    "limitadsettings":{"RewardedAd":true,"RewardedInterstitialAd":true},
    "lowMemorySettings":{"banner":true}})";
}

// One entry: thresholds and which reactions it carries.
std::string Entry(const std::string& os, int ram, int graphics, int battery, const std::string& reaction) {
  // The same reaction goes under RAM, graphics and battery, so the thresholds alone decide which
  // rule fires. Small thresholds such as 16 MB of graphics or 0 percent of battery keep those two
  // rules quiet. The battery threshold sits on the entry, beside the hardware object and not in
  // it.
  return R"({"os":")" + os + R"(","threshold_BatteryLevel":)" + std::to_string(battery) +
         R"(,"deviceHardware":{"threshold_SystemMemory":)" + std::to_string(ram) + R"(,"threshold_GraphicsMemory":)" +
         std::to_string(graphics) + R"(,"onLowMemorySettings":)" + reaction + R"(,"onlowGraphicsMemorySettings":)" +
         reaction + R"(,"onLowBatterySettings":)" + reaction + "}}";
}
// These are spliced into the document as raw JSON objects, so they must stay valid without
// surrounding quotes.
const std::string kLowEnd = R"({"lowEndDevice":true,"limitAds":false})";
const std::string kLimit = R"({"lowEndDevice":false,"limitAds":true})";
const std::string kBoth = R"({"lowEndDevice":true,"limitAds":true})";

class DeviceSettingsTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    // Has to be registered before GetJson runs: without it the device check stops at a guard.
    device = &engine.services().Emplace<DeviceInfo>();
    manager = &engine.CreateObject("RemoteDeviceSettings").AddComponent<DeviceSettingsManager>();
  }
  void Phone(std::string os, int ram, int graphics, float battery) {
    DeviceProfile p;
    // The search must come before the next line, which moves the string away and leaves os
    // unspecified.
    p.platform = os.find("iPhone") != std::string::npos ? DevicePlatform::Ios : DevicePlatform::Android;
    p.operatingSystem = std::move(os);
    p.systemMemory = ram;
    p.graphicsMemory = graphics;
    p.batteryLevel = battery;
    device->SetDevice(p);
  }
  [[nodiscard]] int LogCount(std::string_view text) const { return capture.TimesLogged(text); }
  [[nodiscard]] bool LogContains(std::string_view text) const { return capture.Logged(text); }

  // Borrowed pointers, filled in SetUp and not freed here. A test that clears the services must
  // not use device afterwards.
  DeviceInfo* device = nullptr;
  DeviceSettingsManager* manager = nullptr;
};

// RAM equals its threshold in both rows, 2048 against 2048, which counts as low on Android but not
// on iOS. Graphics (4096 against 512) and a full battery stay well clear, so RAM alone decides.
TEST_F(DeviceSettingsTest, AndroidFiresAtTheThresholdIosOnlyBelowIt) {
  struct Case {
    const char* platform;
    const char* list;
    const char* os;
    const char* osText;
    bool fires;
  } cases[] = {
      {"Android", "androidSettings", "Android_8_1", "Android OS 8.1.0 / API-27 (OPM1.171019.026)", true},
      {"Ios", "iosSettings", "IOS_14", "iPhone OS 14.4.2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.platform);
    AdConstants::Reset();
    logLines.clear();
    Phone(c.osText, 2048, 4096, 1.0f);
    manager->GetJson(Document(c.platform, c.list, Entry(c.os, 2048, 512, 20, kLimit)));
    EXPECT_EQ(AdConstants::limitAds, c.fires);
    EXPECT_EQ(AdConstants::CurrentAdsControl(), c.fires ? kOnlyRewarded : kAllOn);
    EXPECT_EQ(LogContains("Has low Ram than threshold"), c.fires);
  }
  // The log was cleared when the iOS row began, so the count covers that row alone. Version 14.4.2
  // is matched by its major number.
  EXPECT_EQ(LogCount("========== iPhone OS 14 Detected ============="), 1);
  // The matched entry is recorded even though none of its rules fired.
  ASSERT_TRUE(manager->currentIosDevice.has_value());
  EXPECT_EQ(manager->currentIosDevice->os, IOSOS::IOS_14);
}

TEST_F(DeviceSettingsTest, TheAnyEntriesAreTheFallbackOnly) {
  struct Case {
    const char* name;
    int specificRam;  // the 8.1 entry's threshold; the device has 3000 MB
    bool anyTested;
    AdsControl flags;
  } cases[] = {
      {"8.1 does not fire: Any does", 2048, true, kOnlyBanners},
      {"8.1 fires: Any is not tested", 4096, false, kOnlyRewarded},
  };
  // The phone has 3000 MB. Against 2048 the 8.1 entry stays quiet, so Any is tried and 3000 is
  // below its 8192. Against 4096 the 8.1 entry fires and Any is left out, although it would have
  // fired as well.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdConstants::Reset();
    logLines.clear();
    Phone("Android OS 8.1.0 / API-27", 3000, 4096, 1.0f);
    manager->GetJson(
        Document("Android", "androidSettings",
                 Entry("Android_8_1", c.specificRam, 16, 0, kLimit) + "," + Entry("Any", 8192, 16, 0, kLowEnd)));
    // Expected in both rows, because matching the version and firing a rule are separate steps.
    EXPECT_EQ(LogCount("========== Android OS 8.1 Detected ============="), 1);
    EXPECT_EQ(LogCount("========== Any Has low Ram than threshold ============="), c.anyTested ? 1 : 0);
    EXPECT_EQ(AdConstants::CurrentAdsControl(), c.flags);
    // Names the entry tested last, so it moves to Any when the fallback is used.
    EXPECT_EQ(manager->currentAndroidDevice->os, c.anyTested ? AndroidOS::Any : AndroidOS::Android_8_1);
  }
}

// The phone reports a fraction and the entry a percentage: 0.15 is 15 and fires against 20, while
// 0.25 is 25 and does not. Equality fires too. That row also guards the rounding, since 0.2f is
// slightly more than 0.2. A negative level counts as low.
TEST_F(DeviceSettingsTest, BatteryThresholdIsAPercentOfAFullBattery) {
  struct Case {
    float battery;
    int entryThreshold;
    bool fires;
  } cases[] = {{0.15f, 20, true}, {0.25f, 20, false}, {0.2f, 20, true},
               {-1.0f, 20, true}, {0.3f, 35, true},   {0.3f, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.battery) + " against " + std::to_string(c.entryThreshold));
    AdConstants::Reset();
    logLines.clear();
    // Ample RAM and graphics against thresholds of 1 leave the battery as the only rule that can
    // fire.
    Phone("Android OS 11", 8192, 4096, c.battery);
    // The hardware object's own battery threshold (10) is replaced by the entry's.
    manager->GetJson(
        R"({"platform":"Android","androidSettings":[{"os":"Android_11","threshold_BatteryLevel":)" +
        std::to_string(c.entryThreshold) +
        R"(,"deviceHardware":{"threshold_SystemMemory":1,"threshold_GraphicsMemory":1,"threshold_BatteryLevel":10,
                       "onLowBatterySettings":{"lowEndDevice":true,"limitAds":false}}}]})");
    EXPECT_EQ(AdConstants::isLowEndDevice, c.fires);
    EXPECT_EQ(LogCount("========== Android OS 11 Has low Battery than threshold ============="), c.fires ? 1 : 0);
  }
}

// With both marks set, the limiting record decides the flags and the low-end record does not show
// through.
TEST_F(DeviceSettingsTest, ReactionsLimitingWinsAndAnAbsentReactionAppliesNothing) {
  Phone("Android OS 10", 1024, 4096, 1.0f);
  manager->GetJson(Document("Android", "androidSettings", Entry("Android_10", 2048, 16, 0, kBoth)));
  EXPECT_TRUE(AdConstants::isLowEndDevice);
  EXPECT_TRUE(AdConstants::limitAds);
  EXPECT_EQ(AdConstants::CurrentAdsControl(), kOnlyRewarded);

  // Only the flags are reset. The log is kept, which is why the RAM line is counted twice below.
  AdConstants::Reset();
  // An empty lowEndDeviceSettings would switch every ad off if it were applied, so finding all of
  // them on shows that the fired rule applied nothing.
  manager->GetJson(R"({"platform":"Android","androidSettings":[{"os":"Android_10",
      "deviceHardware":{"threshold_SystemMemory":2048}}],"lowEndDeviceSettings":{}})");
  EXPECT_EQ(LogCount("========== Android OS 10 Has low Ram than threshold ============="), 2);
  EXPECT_FALSE(AdConstants::isLowEndDevice || AdConstants::limitAds);
  EXPECT_EQ(AdConstants::CurrentAdsControl(), kAllOn);
}

// A later rule that fires without a reaction must not undo what an earlier one set.
TEST_F(DeviceSettingsTest, ARuleWithoutAReactionAfterOneThatMarkedTheDeviceLowEndKeepsTheMark) {
  // Both rules fire on this phone: RAM 1024 is below 2048 and carries a reaction, graphics 4096 is
  // below 8192 and carries none.
  Phone("Android OS 10", 1024, 4096, 1.0f);
  manager->GetJson(R"({"platform":"Android","androidSettings":[{"os":"Android_10","deviceHardware":{
      "threshold_SystemMemory":2048,"onLowMemorySettings":{"lowEndDevice":true,"limitAds":false},
      "threshold_GraphicsMemory":8192}}],
      "lowEndDeviceSettings":{"banner":true,"adaptiveBanner":true,"native":true}})");
  // Asserted, because the checks below prove nothing unless the second rule really ran.
  ASSERT_EQ(LogCount("========== Android OS 10 Has low Graphics than threshold ============="), 1)
      << "the second rule fired";
  EXPECT_TRUE(AdConstants::isLowEndDevice);
  EXPECT_FALSE(AdConstants::limitAds);
  EXPECT_EQ(AdConstants::CurrentAdsControl(), kOnlyBanners);
}

TEST_F(DeviceSettingsTest, EntriesThatMatchNothingLeaveTheFlagsAlone) {
  struct Case {
    const char* name;
    std::string document;
  } cases[] = {
      {"no entries at all", R"({"platform":"Android"})"},
      {"empty list", R"({"platform":"Android","androidSettings":[]})"},
      {"an entry without os",
       R"({"platform":"Android","androidSettings":[{"deviceHardware":{"threshold_SystemMemory":99999}}]})"},
      {"another version", Document("Android", "androidSettings", Entry("Android_5_0", 99999, 99999, 100, kBoth))},
      {"ios list on android", Document("Android", "iosSettings", Entry("Any", 99999, 99999, 100, kBoth))},
  };
  // Low on everything, so an entry tested by mistake would fire and show in the flags.
  Phone("Android OS 12", 1024, 256, 0.01f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdConstants::Reset();
    logLines.clear();
    manager->GetJson(c.document);
    // These documents are valid and merely match nothing. A refusal would leave the flags alone
    // too, so it has to be ruled out separately.
    EXPECT_FALSE(LogContains("refused"));
    EXPECT_FALSE(AdConstants::isLowEndDevice || AdConstants::limitAds);
    EXPECT_EQ(AdConstants::CurrentAdsControl(), kAllOn);
  }
}

TEST_F(DeviceSettingsTest, ARefusedDocumentIsLoggedAndChangesNothing) {
  const std::string good = Document("Android", "androidSettings", Entry("Android_12", 512, 16, 0, kLimit));
  manager->GetJson(good);
  // A full copy, compared after each refusal to catch a document that was applied in part.
  const DeviceSettings before = manager->deviceSettings;
  ASSERT_EQ(before.androidSettings.size(), 1u);
  struct Case {
    std::string document;
    // A piece of the expected message, usually with the path to the offending member. The last row
    // nests 100000 arrays, which must end at the depth limit with a shortened path.
    const char* reason;
  } cases[] = {
      {"", "not valid JSON"},
      {"{\"platform\":\"Android\",", "not valid JSON"},
      {"[]", "expected an object"},
      {R"({"platform":"Windows"})", "platform: unknown value \"Windows\" (one of Android, Ios)"},
      {R"({"platform":0})", "platform: expected a string, found number"},
      {R"({"platfrom":"Android"})", "platfrom: unknown member"},
      {R"({"androidSettings":[{"os":"Android_13"}]})", "androidSettings[0].os: unknown value \"Android_13\""},
      {R"({"androidSettings":[{"os":"IOS_14"}]})", "androidSettings[0].os: unknown value \"IOS_14\""},
      {R"({"androidSettings":[{"os":"Any","deviceHardware":{"threshold_SystemMemory":"2048"}}]})",
       "androidSettings[0].deviceHardware.threshold_SystemMemory: expected an integer, found string"},
      {R"({"androidSettings":[{"os":"Any","deviceHardware":{"threshold_SystemMemory":2048.5}}]})",
       "expected an integer, found 2048.5"},
      {R"({"androidSettings":[{"os":"Any","threshold_BatteryLevel":99999999999}]})",
       "androidSettings[0].threshold_BatteryLevel: expected an integer from -2147483648 to 2147483647, found "
       "99999999999"},
      {R"({"androidSettings":[{"os":"Any","deviceHardware":{"onLowMemorySettings":{"lowEnd":true}}}]})",
       "onLowMemorySettings.lowEnd: unknown member"},
      {R"({"limitadsettings":{"banner":"yes"}})", "limitadsettings.banner: expected true or false"},
      {R"({"androidSettings":{}})", "androidSettings: expected an array"},
      {R"({"iosSettings":null})", "iosSettings: expected an array"},
      {R"({"androidSettings":[1]})", "androidSettings[0]: expected an object"},
      {R"({"androidSettings":)" + std::string(100000, '[') + std::string(100000, ']') + "}",
       "androidSettings[0][0][0][0][0][0][0][0][0][0][0]...: nested deeper than 64 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    logLines.clear();
    // Taken afresh instead of assumed, because the good document may already have changed the
    // flags.
    const AdsControl flags = AdConstants::CurrentAdsControl();
    manager->GetJson(c.document);
    // Both entry points must refuse the same text, and each logs one line, hence exactly two
    // below.
    manager->GetJsonText(c.document);
    EXPECT_EQ(manager->deviceSettings, before);
    EXPECT_EQ(AdConstants::CurrentAdsControl(), flags);
    ASSERT_EQ(logLines.size(), 2u);
    EXPECT_NE(logLines[0].find("device settings document refused, settings unchanged"), std::string::npos);
    EXPECT_NE(logLines[0].find(c.reason), std::string::npos) << logLines[0];
  }
}

TEST_F(DeviceSettingsTest, LowMemoryRecordAndItsGuards) {
  manager->GetJsonText(Document("Android", "androidSettings", Entry("Android_9_0", 1, 1, 0, kLimit)));
  EXPECT_EQ(LogCount("Device settings are: Android_9_0"), 1);
  manager->ApplyLowMemorySettings();
  // The record names only banner, so the other seven flags go off: it replaces the flags and is
  // not merged with them.
  EXPECT_EQ(AdConstants::CurrentAdsControl(), (AdsControl{true, false, false, false, false, false, false, false}));

  AdConstants::Reset();
  // A missing record differs from an empty one: applying it leaves every ad on.
  manager->GetJsonText(R"({"platform":"Ios"})");  // no Android entry to name, no low-memory record
  EXPECT_EQ(LogCount("Device settings are: (no Android entries)"), 1);
  manager->ApplyLowMemorySettings();
  EXPECT_EQ(AdConstants::CurrentAdsControl(), kAllOn);

  // An empty handle ends in a logged guard and leaves the flags as they were.
  DeviceSettingsManager::ApplyLowMemorySettings(Handle<DeviceSettingsManager>());
  EXPECT_TRUE(LogContains("Guard failed"));
  EXPECT_EQ(AdConstants::CurrentAdsControl(), kAllOn);
}

TEST_F(DeviceSettingsTest, SavedDocumentReadsBackToTheSameSettings) {
  DeviceSettings s;
  s.platform = DeviceType::Ios;
  // The hardware values are three pairs of threshold and reaction. The middle reaction is absent,
  // so the round trip must keep "none" apart from a reaction with both marks false.
  s.iosSettings.push_back(
      {IOSOS::IOS_12,
       {1500, DeviceLowMemorySettings{true, false}, 300, std::nullopt, 35, DeviceLowMemorySettings{false, true}}});
  s.iosSettings.push_back({IOSOS::Any, {}});
  // Unknown must be written in a form that the reader accepts again.
  s.androidSettings.push_back({AndroidOS::Unknown, {}});
  s.limitadsettings = kOnlyRewarded;
  const std::string text = manager->SaveJson(s);
  EXPECT_EQ(logLines.back(), "Json String: " + text + "\n ============= Json Ends here ==============");
  auto read = ReadDeviceSettings(text);
  // The result holds either the settings or the reason for refusal. The assertion prints that
  // reason and stops before the std::get below could throw.
  ASSERT_TRUE(std::holds_alternative<DeviceSettings>(read)) << std::get<std::string>(read);
  EXPECT_EQ(std::get<DeviceSettings>(read), s);
}

TEST_F(DeviceSettingsTest, WithoutDeviceInformationTheCheckIsSkipped) {
  engine.services().Clear();
  // This entry would fire on nearly any phone, so unchanged flags mean the check never ran.
  manager->GetJson(Document("Android", "androidSettings", Entry("Any", 99999, 99999, 100, kBoth)));
  EXPECT_TRUE(LogContains("Guard failed"));
  EXPECT_EQ(AdConstants::CurrentAdsControl(), kAllOn);
}

TEST(GarbageMemoryManagerTest, PacesCollectionsByHeapGrowth) {
  Engine engine;
  ManagedHeap& heap = engine.services().Emplace<ManagedHeap>();
  engine.CreateObject("GC").AddComponent<GarbageMemoryManager>();
  constexpr std::int64_t kMiB = 1024 * 1024;
  struct Case {
    std::int64_t used;
    // Running totals since the first frame, not counts per row.
    int quick, incremental;
  } frames[] = {
      {10 * kMiB, 0, 1},  // first frame: nothing collected yet, 10 MiB reaches the initial 0
      {5 * kMiB, 0, 1},   // fell: a collection happened, next at 13 MiB
      {12 * kMiB, 0, 1}, {13 * kMiB, 0, 2}, {200 * kMiB, 1, 2},  // above 128 MiB: a quick generation-0 collection
  };
  // Lets the component start before anything is measured. What this frame collects goes into base
  // and is subtracted later.
  engine.RunFrame();
  EXPECT_FALSE(heap.AutomaticCollection());
  const int base = heap.IncrementalCollections();
  for (const Case& c : frames) {
    SCOPED_TRACE(c.used);
    // Set before the frame, since the component reads the heap while the frame runs. After the
    // fall to 5 MiB the next step is due 8 MiB higher: 12 does nothing, 13 collects.
    heap.SetUsedBytes(c.used);
    engine.RunFrame();
    EXPECT_EQ(heap.Collections(), c.quick);
    EXPECT_EQ(heap.IncrementalCollections() - base, c.incremental);
  }
  EXPECT_EQ(heap.LastGeneration(), 0);
  EXPECT_EQ(heap.LastBudget(), 3u);
}

}  // namespace
}  // namespace zorv
