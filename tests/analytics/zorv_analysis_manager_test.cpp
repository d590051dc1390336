// The analytics gateway: routing by back-end, the game-version event, the failure guards and
// the per-format revenue buckets.
#include "analytics/zorv_analysis_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "analytics/revenue_bucket.h"
#include "analytics_fixture.h"
#include "platform/services/progress_store.h"

namespace zorv {
namespace {

using testing::AnalyticsFixture;

// The tests drive a real manager and read its effects in three places: the events that reached the
// app back-end, the events that reached the engine back-end, and the bucket texts in the engine's
// store.
class AnalysisManagerTest : public AnalyticsFixture {
 protected:
  // Each call adds a manager on a new object, while the store, the log and both back-ends stay
  // shared within the test, so a loop that checks events per case has to clear those records
  // itself. The flag is captured by value because the manager asks for it after Make has returned.
  ZorvAnalysisManager& Make(AnalyticsType type, bool paidEvents = true) {
    auto& m = engine.CreateObject("Analytics").AddComponent<ZorvAnalysisManager>();
    m.analyticsType = type;
    m.sendAdPaidEvents = [paidEvents] { return paidEvents; };
    return m;
  }
  static AdValue Micros(std::int64_t micros) { return {micros, "USD", AdValuePrecision::Precise}; }
  static AdResponseInfo Adapter() { return {"resp-1", "SandboxAdapter"}; }
  // The "(absent)" default tells a bucket that was never written from one that was reset to "0";
  // several tests depend on that difference.
  [[nodiscard]] std::string Bucket(const std::string& format) {
    return engine.store().GetString("tROAS" + format, "(absent)");
  }
  // The "value" parameter of every revenue event sent.
  [[nodiscard]] std::vector<double> RevenueSent() const {
    // The value has to be the first parameter and a double: at(0) and std::get throw otherwise,
    // which fails the test.
    std::vector<double> out;
    for (const auto& e : app->Sent())
      if (e.name == "paid_ad_impressions_new") out.push_back(std::get<double>(e.parameters.at(0).value));
    return out;
  }
};

TEST_F(AnalysisManagerTest, ThreeSmallImpressionsAreSentTogetherOnTheThird) {
  auto& m = Make(AnalyticsType::FIREBASE);
  // 4000 micros are 0.004, so the bucket reads 0.004, then 0.008; the third impression makes
  // 0.012, which reaches 0.01, so the sum is sent and the bucket goes back to "0".
  const char* expected[] = {"0.004", "0.008", "0"};
  for (const char* bucket : expected) {
    m.PaidAdAnalytics("REWARDED", Adapter(), Micros(4000));
    EXPECT_EQ(Bucket("REWARDED"), bucket);
  }
  // The doubles are compared exactly, so the sum may not carry a rounding error from adding
  // fractions.
  ASSERT_EQ(RevenueSent(), std::vector<double>{0.012});
  const auto& params = app->Sent().back().parameters;
  ASSERT_EQ(params.size(), 4u);
  EXPECT_EQ(params[1].name, "currency");
  EXPECT_EQ(std::get<std::string>(params[1].value), "USD");
  EXPECT_EQ(std::get<std::string>(params[2].value), "Precise");
  EXPECT_EQ(std::get<std::string>(params[3].value), "SandboxAdapter");
  // The impression is logged on each of the three calls, the 0.012 total once.
  EXPECT_EQ(LogCount("currentImpressionRevenue    0.004"), 3);
  EXPECT_EQ(LogCount("currentTroasCache    0.012"), 1);
}

TEST_F(AnalysisManagerTest, TheThresholdIsExactAndInclusive) {
  struct Case {
    const char* stored;
    std::int64_t micros;
    std::vector<double> sent;
    // The limit is 10000 micros and counts as reached: 0.009999 plus 1 micro is sent as 0.01,
    // while 9999 alone stays. The whole sum goes out, not just the part above the limit: 0.007
    // plus 25000 micros sends 0.032 and leaves "0".
    const char* after;
  } cases[] = {
      {"0", 10000, {0.01}, "0"},      {"0.009999", 1, {0.01}, "0"}, {"0", 9999, {}, "0.009999"},
      {"0.007", 25000, {0.032}, "0"}, {"0.003", 7000, {0.01}, "0"},
  };
  auto& m = Make(AnalyticsType::FIREBASE);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " + " + std::to_string(c.micros));
    // RevenueSent reads everything recorded since the last clear, so without this a case would
    // also see the events of the cases before it.
    app->ClearSent();
    m.setAdValue("STATIC", c.stored);
    m.PaidAdAnalytics("STATIC", Adapter(), Micros(c.micros));
    EXPECT_EQ(RevenueSent(), c.sent);
    EXPECT_EQ(Bucket("STATIC"), c.after);
  }
}

TEST_F(AnalysisManagerTest, BucketsAreIndependent) {
  auto& m = Make(AnalyticsType::FIREBASE);
  // Two times 6000 micros would make 0.012 and trigger a send if the formats shared one bucket.
  m.PaidAdAnalytics("BANNER", Adapter(), Micros(6000));
  m.PaidAdAnalytics("INTERSTITIAL", Adapter(), Micros(6000));
  EXPECT_TRUE(RevenueSent().empty());
  EXPECT_EQ(Bucket("BANNER"), "0.006");
  EXPECT_EQ(Bucket("INTERSTITIAL"), "0.006");
  // No NATIVE impression was made, and getAdValue still gives a readable "0" instead of an empty
  // text.
  EXPECT_EQ(m.getAdValue("NATIVE"), "0");
}

TEST_F(AnalysisManagerTest, BucketTextsFromAnyLocaleReadRightAndBadOnesCountAsZero) {
  struct Case {
    const char* stored;
    const char* after;  // after adding 1000 micros
    bool complains;
  } cases[] = {
      {"0.004", "0.005", false},  // invariant: never a thousand times too big
      {"0,004", "0.005", false},  // written by an older build in a comma-decimal locale
      {" 4e-3 ", "0.005", false}, {"abc", "0.001", true}, {"", "0.001", true}, {"0.0.1", "0.001", true},
  };
  auto& m = Make(AnalyticsType::FIREBASE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    logLines.clear();
    m.setAdValue("OPEN_AD", c.stored);
    // The amount is small enough to keep each sum under the limit, so the result stays readable in
    // the bucket: "0,004" is 4000 micros and becomes 0.005, while "abc" counts as 0 and becomes
    // 0.001.
    m.PaidAdAnalytics("OPEN_AD", Adapter(), Micros(1000));
    EXPECT_EQ(Bucket("OPEN_AD"), c.after);
    EXPECT_EQ(LogCount("not a number; counted as 0"), c.complains ? 1 : 0);
  }
}

TEST_F(AnalysisManagerTest, AFailedRevenueSendKeepsTheSumForLater) {
  auto& m = Make(AnalyticsType::FIREBASE);
  m.setAdValue("REWARDED", "0.008");
  // Only one send fails, and it has to be the revenue event: if PaidAdAnalytics sent anything else
  // first, that event would use up the failure.
  app->FailNext(1, "offline");
  m.PaidAdAnalytics("REWARDED", Adapter(), Micros(4000));
  EXPECT_TRUE(RevenueSent().empty());
  // The bucket is reset only after a successful send, so the failed 0.012 is stored in full.
  EXPECT_EQ(Bucket("REWARDED"), "0.012");
  EXPECT_EQ(LogCount("offline"), 1);
  // The kept 0.012 plus this 0.004 goes out as a single event of 0.016, so no impression is lost
  // or counted twice.
  m.PaidAdAnalytics("REWARDED", Adapter(), Micros(4000));
  EXPECT_EQ(RevenueSent(), std::vector<double>{0.016});
  EXPECT_EQ(Bucket("REWARDED"), "0");
}

TEST_F(AnalysisManagerTest, PaidEventsOffSendNothingAndTouchNoBucket) {
  // Nothing is cleared between the two back-ends, so the checks in the second round cover both.
  for (AnalyticsType type : {AnalyticsType::ENGINE, AnalyticsType::FIREBASE}) {
    SCOPED_TRACE(static_cast<int>(type));
    auto& m = Make(type, /*paidEvents=*/false);
    // 50000 micros are five times the limit. A bucket used by mistake would be sent and reset to
    // "0", which the "(absent)" check would still notice.
    m.PaidAdAnalytics("REWARDED", Adapter(), Micros(50000));
    m.sendAdPaidEvents = nullptr;  // no controller to ask: off as well
    m.PaidAdAnalytics("REWARDED", Adapter(), Micros(50000));
    EXPECT_TRUE(app->Sent().empty());
    EXPECT_TRUE(engineAnalytics->Sent().empty());
    EXPECT_EQ(Bucket("REWARDED"), "(absent)");
  }
}

// The two routing values that send nothing must not fill a bucket either: a later switch to the
// app back-end would otherwise report revenue those impressions never sent.
TEST_F(AnalysisManagerTest, PaidImpressionsOfTheRoutingsThatSendNothingTouchNoBucket) {
  // The number is how many "No analytics sent" lines the two calls below produce: NONE logs one
  // per call, FACEBOOK drops the event silently.
  const std::pair<AnalyticsType, int> cases[] = {{AnalyticsType::NONE, 2}, {AnalyticsType::FACEBOOK, 0}};
  for (const auto& [type, noAnalyticsLines] : cases) {
    SCOPED_TRACE(static_cast<int>(type));
    logLines.clear();
    auto& m = Make(type);
    m.PaidAdAnalytics("REWARDED", Adapter(), Micros(4000));
    m.PaidAdAnalytics("REWARDED", Adapter(), Micros(50000));  // over the threshold
    EXPECT_TRUE(app->Sent().empty());
    EXPECT_TRUE(engineAnalytics->Sent().empty());
    EXPECT_EQ(Bucket("REWARDED"), "(absent)");
    EXPECT_EQ(LogCount("No analytics sent"), noAnalyticsLines);
    // The routing is decided before the impression is logged, so even its revenue line is missing.
    EXPECT_EQ(LogCount("currentImpressionRevenue    0.004"), 0);
    engine.Destroy(m.gameObject());
    engine.RunFrame();
  }
}

TEST_F(AnalysisManagerTest, EngineBackEndGetsEveryImpressionAndNoBucket) {
  auto& m = Make(AnalyticsType::ENGINE);
  // 1234 micros are far below the bucket limit, yet the event leaves at once, with the amount as
  // whole micros in text form.
  m.PaidAdAnalytics("BANNER", Adapter(), Micros(1234));
  ASSERT_EQ(EngineNames(), std::vector<std::string>{"paid_ad_impressions"});
  const auto& v = engineAnalytics->Sent()[0].values;
  EXPECT_EQ(v.at("valueMicros"), "1234");
  EXPECT_EQ(v.at("currency"), "USD");
  EXPECT_EQ(v.at("precision"), "Precise");
  EXPECT_EQ(v.at("network"), "SandboxAdapter");
  EXPECT_EQ(Bucket("BANNER"), "(absent)");
}

TEST_F(AnalysisManagerTest, SwitchableEventsFollowTheBackEndTheOthersNever) {
  struct Case {
    AnalyticsType type;
    std::vector<std::string> app;
    std::vector<std::string> engine;
    int noAnalyticsLines;
  } cases[] = {
      {AnalyticsType::ENGINE,
       {"Game_Version", "Graphic_Memory", "PlayButton_in_MainMenu"},
       {"Ads_Analysis", "level_start", "Device_Settings", "Mini_Events", "Ads_States", "CrossPromotions"},
       0},
      {AnalyticsType::FIREBASE,
       {"Ads_Analysis", "Game_Version", "Levels", "Device_Settings", "Mini_Events", "Graphic_Memory",
        "PlayButton_in_MainMenu"},
       {"Ads_States", "CrossPromotions"},
       0},
      {AnalyticsType::NONE,
       {"Game_Version", "Graphic_Memory", "PlayButton_in_MainMenu"},
       {"Ads_States", "CrossPromotions"},
       4},
      {AnalyticsType::FACEBOOK,
       {"Game_Version", "Graphic_Memory", "PlayButton_in_MainMenu"},
       {"Ads_States", "CrossPromotions"},
       0},
  };
  // The expected names are in sending order. AdAnalysis sends its own event first and the version
  // event after it, which is why FIREBASE has Ads_Analysis before Game_Version. With NONE, the
  // first four calls log one line each, and the last four keep their fixed back-end whatever the
  // type.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    app->ClearSent();
    engineAnalytics->ClearSent();
    logLines.clear();
    auto& m = Make(c.type);
    m.AdAnalysis("BANNER");
    m.LevelStartAnalysis("3");
    m.DeviceSettings("LowMemory");
    m.miniEvents("tap");
    m.checkGraphicMemory("Pixel", "512");
    m.CustomEvent("PlayButton_in_MainMenu");
    m.AdStates("shown");
    m.CrossPromoAds("CP_REWARD", "closed");
    EXPECT_EQ(AppNames(), c.app);
    EXPECT_EQ(EngineNames(), c.engine);
    EXPECT_EQ(LogCount("No analytics sent"), c.noAnalyticsLines);
    // The next case gets a new manager, whose first AdAnalysis sends Game_Version again; reusing
    // this one would leave that name out of the later lists.
    engine.Destroy(m.gameObject());
    engine.RunFrame();
  }
}

TEST_F(AnalysisManagerTest, EventsCarryTheirParameters) {
  auto& m = Make(AnalyticsType::ENGINE);
  m.AdAnalysis("OPEN AD");
  m.LevelWinAnalysis("");
  m.CrossPromoAds("CP_WIDGET", "clicked");
  m.AddEngineEvent("Custom", {{"k", "v"}});
  // Only the four direct calls count here. The version event that AdAnalysis also triggers goes to
  // the app back-end, where it is the single entry checked below.
  ASSERT_EQ(engineAnalytics->Sent().size(), 4u);
  EXPECT_EQ(engineAnalytics->Sent()[0].values, (std::map<std::string, std::string>{{"2.3", "OPEN AD"}}));
  EXPECT_EQ(engineAnalytics->Sent()[1].name, "level_Win");
  EXPECT_EQ(engineAnalytics->Sent()[1].values.at("level_index"), "");
  // The two arguments are joined with an underscore into one value.
  EXPECT_EQ(engineAnalytics->Sent()[2].values.at("2.3"), "CP_WIDGET_clicked");
  EXPECT_EQ(engineAnalytics->Sent()[3].values.at("k"), "v");
  ASSERT_EQ(app->Sent().size(), 1u);
  EXPECT_EQ(std::get<std::string>(app->Sent()[0].parameters.at(0).value), "V_2.3");

  // The type is read on each call, so changing it on a live manager redirects the next event.
  // Game_Version has already gone out, which leaves exactly the two events below.
  m.analyticsType = AnalyticsType::FIREBASE;
  app->ClearSent();
  m.LevelLoseAnalysis("7");
  m.DeviceSettings("TrimMemory");
  ASSERT_EQ(app->Sent().size(), 2u);
  EXPECT_EQ(app->Sent()[0].parameters.at(0).name, "Lose");
  EXPECT_EQ(std::get<std::string>(app->Sent()[0].parameters.at(0).value), "7");
  EXPECT_EQ(app->Sent()[1].parameters.at(0).name, "Device_Type");
}

TEST_F(AnalysisManagerTest, GameVersionGoesOutOncePerRunAndAgainAfterAFailure) {
  auto& m = Make(AnalyticsType::FACEBOOK);
  // FACEBOOK drops the ad event itself, so the version event is the only app send and takes the
  // failure.
  app->FailNext(1);
  m.AdAnalysis("BANNER");
  EXPECT_TRUE(m.isFirstTime);
  // The first of these calls sends the version and clears isFirstTime; the other two must add
  // nothing.
  for (int i = 0; i < 3; ++i) m.AdAnalysis("INTERSTITIAL");
  EXPECT_EQ(AppNames(), std::vector<std::string>{"Game_Version"});
  EXPECT_FALSE(m.isFirstTime);
}

TEST_F(AnalysisManagerTest, HidingTheGameStopsTime) {
  auto& m = Make(AnalyticsType::ENGINE);
  // The argument says whether the game is visible, so false is the call that stops time.
  m.OnHideGame(false);
  EXPECT_EQ(engine.clock().TimeScale(), 0.0);
  m.OnHideGame(true);
  EXPECT_EQ(engine.clock().TimeScale(), 1.0);
}

TEST(RevenueBucketTest, TextsReadToWholeMicros) {
  struct Case {
    const char* text;
    // No value means the text was refused. Fractions of a micro are rounded to the nearest one:
    // 0.0000005 is half a micro and gives 1, 0.0000004 gives 0. Numbers too large for 64-bit
    // micros are refused rather than clamped.
    std::optional<std::int64_t> micros;
  } cases[] = {
      {"0", 0},
      {"0.004", 4000},
      {"-0.5", -500000},
      {"+1", 1000000},
      {"1e-2", 10000},
      {"4E-3", 4000},
      {"0.0000005", 1},
      {"0.0000004", 0},
      {".5", 500000},
      {"5.", 5000000},
      {"0,004", std::nullopt},
      {"1,000.5", std::nullopt},
      {"e5", std::nullopt},
      {"1e", std::nullopt},
      {"nan", std::nullopt},
      {"1e999", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"-", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(revenue::ParseInvariant(c.text), c.micros);
  }
  // Unlike ParseInvariant, ParseBucket takes a lone comma as the decimal sign. A comma together
  // with a point is still refused, as it could be a thousands separator.
  EXPECT_EQ(revenue::ParseBucket("0,004"), 4000);
  EXPECT_EQ(revenue::ParseBucket("1,000.5"), std::nullopt);
  EXPECT_EQ(revenue::MicrosToText(12000), "0.012");
  EXPECT_EQ(revenue::MicrosToText(-1500000), "-1.5");
  // The magnitude of INT64_MIN does not fit in a signed 64-bit number, so the formatter cannot
  // simply negate its input.
  EXPECT_EQ(revenue::MicrosToText(INT64_MIN), "-9223372036854.775808");
}

}  // namespace
}  // namespace zorv
