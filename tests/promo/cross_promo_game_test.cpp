// The whole game on an ad network that fills nothing: the interstitial the play button asks for
// is not there, and the promotion dialog stands in for it.
#include <gtest/gtest.h>

#include <string>

#include "content/game_content.h"
#include "platform/engine/engine.h"
#include "platform/services/analytics_backends.h"
#include "platform/services/world.h"
#include "platform/world/ui.h"
#include "promo/cross_promo_manager.h"
#include "promo/rotation.h"

namespace zorv {
namespace {

TEST(CrossPromoInTheGame, WithNoFillThePlayButtonsInterstitialBecomesTheDialog) {
  Engine engine;
  World world;
  std::string error;
  ASSERT_TRUE(ReadWorld(DefaultWorldText(), world, error)) << error;
  world.ads["default"]["fill"] = 0.0;
  for (auto& [unit, config] : world.ads["units"].items()) config["fill"] = 0.0;
  InstallWorld(engine, world);
  RegisterGameContent(engine);
  engine.LoadScene(0);
  for (int i = 0; i < 60 * 60 && engine.ActiveSceneName() != "MainMenu"; ++i) engine.RunFrame();
  ASSERT_EQ(engine.ActiveSceneName(), "MainMenu");
  engine.RunSeconds(1);
  ASSERT_EQ(engine.FindObject("ZorvCrossPromotions"), nullptr);

  // The menu's image widget moves the shared index too: the card due is the one the index names.
  ASSERT_TRUE(CrossPromoManager::instance);
  const auto& cards = CrossPromoManager::instance->crossPromos;
  ASSERT_EQ(cards.size(), 3u);
  const CrossPromoCard due = cards[IndexInRotation(CrossPromoManager::seq_CrossPromo, cards.size())];
  GameObject* play = engine.FindObject("PlayBtn");
  ASSERT_NE(play, nullptr);
  ASSERT_TRUE(play->GetComponent<Button>()->Press());
  engine.RunFrame();

  GameObject* dialog = engine.FindObject("ZorvCrossPromotions");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->FindDescendant("txt_Title")->GetComponent<Text>()->text, due->game_Title);
  EXPECT_FALSE(dialog->FindDescendant("rewardedTimer")->ActiveInHierarchy());
  bool reported = false;
  for (const auto& e : engine.services().GetOrCreate<AppAnalyticsService>().Sent())
    if (e.name == "Ads_Analysis" && std::get<std::string>(e.parameters.at(0).value) == "CP_INTERSTITIAL")
      reported = true;
  EXPECT_TRUE(reported);

  ASSERT_TRUE(dialog->FindDescendant("btn_Get")->GetComponent<Button>()->Press());
  EXPECT_EQ(engine.application().OpenedUrls().back(), "market://details?id=" + due->bundle_Id);
  ASSERT_TRUE(dialog->FindDescendant("btn_Cross")->GetComponent<Button>()->Press());
  engine.RunFrame();
  EXPECT_EQ(engine.FindObject("ZorvCrossPromotions"), nullptr);
}

}  // namespace
}  // namespace zorv
