// The cards the build carries, read from the resources' card folder, and bad card documents.
#include <gtest/gtest.h>

#include "promo_fixture.h"

namespace zorv::testing {
namespace {

using PromoCardsTest = PromoFixture;

// The fixture has already put Alpha, Beta and Gamma in the list, and fetching appends to it, so
// the list is cleared first. Without that the comparison below would see six titles instead of
// three.
TEST_F(PromoCardsTest, FetchAppendsTheBuiltInCardsInLoadOrder) {
  manager->crossPromos.clear();
  manager->FetchCrossPromos();
  std::vector<std::string> titles, bundles;
  for (const CrossPromoCard& c : manager->GetCrossPromotions()) {
    ASSERT_TRUE(c);
    titles.push_back(c->game_Title);
    bundles.push_back(c->bundle_Id);
    // This is an assertion because the next statement reads through the icon, and a card without
    // one has to end the test here.
    ASSERT_TRUE(c->sprite_Icon && c->sprite_Promo);
    // Four values per pixel: an icon of 2 by 3 would have to hold 2 * 3 * 4 = 24 of them.
    EXPECT_EQ(c->sprite_Icon->rgba.size(),
              static_cast<std::size_t>(c->sprite_Icon->width * c->sprite_Icon->height * 4));
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Sky Rush", "Truck Hill Climb", "City Hero Rescue"}));
  EXPECT_EQ(bundles,
            (std::vector<std::string>{"com.zorvgames.skyrush", "com.zorvgames.truckhill", "com.zorvgames.cityhero"}));
}

TEST_F(PromoCardsTest, TheDialogShowsTheCardAndItsPromoPictureWhenItHasNoBackground) {
  manager->crossPromos.clear();
  manager->FetchCrossPromos();
  struct Case {
    const char* title;
    const char* background;
    const char* picture;
  };
  // Successive shows take successive cards, so the cases stand in load order. The first card has a
  // background and shows two different pictures; the second has none, so its promo picture appears
  // in both places.
  const Case cases[] = {{"Sky Rush", "skyrush_bg", "skyrush_promo"},
                        {"Truck Hill Climb", "truckhill_promo", "truckhill_promo"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ASSERT_TRUE(manager->ShowCrossPromotion(false));
    EXPECT_EQ(PartAs<Text>("txt_Title")->text, c.title);
    EXPECT_EQ(DialogView()->crossPromoBG->sprite, c.background);
    EXPECT_EQ(PartAs<Image>("img_BG")->sprite, c.picture);
    EXPECT_FALSE(DialogView()->bundleId.empty());
    EXPECT_FALSE(DialogView()->appID.empty());
    manager->DestroyCrossPromotion();
    // The dialog parts are looked up by object name, so the closed dialog gets a frame to go
    // before the next card is shown.
    engine.RunFrame();
  }
}

TEST(CrossPromoCard, ABadDocumentNamesItsMember) {
  struct Case {
    std::string text;
    std::string error;
  };
  // Each error is the path of the member, a colon and the reason; "card" stands for the document
  // itself. A picture of 1 by 1 needs 1 * 1 * 4 bytes, so 8 hex digits, and "ff" has 2. The zero
  // width comes with an empty rgba, which is the right length for no pixels, so it is the range
  // check that has to refuse it. The 100000 brackets must end in an error at the depth limit, with
  // the path cut short.
  const Case cases[] = {
      {R"({"bundle_Id":"com.a"})", "game_Title: missing"},
      {R"({"game_Title":"A","sprite_Icon":)" + std::string(100000, '[') + std::string(100000, ']') + "}",
       "sprite_Icon[0][0][0][0][0][0][0][0][0][0][0]...: nested deeper than 64 levels"},
      {R"({"game_Title":"A","sprite_Icon":{"name":"i","width":1,"height":1,"rgba":"ff"}})",
       "sprite_Icon.rgba: expected 8 hex digits, found 2"},
      {R"({"game_Title":"A","sprite_Promo":{"name":"p","width":1,"height":1,"rgba":"ff00zz00"}})",
       "sprite_Promo.rgba: expected hex digits, found zz"},
      {R"({"game_Title":"A","sprite_BG":{"name":"b","width":0,"height":1,"rgba":""}})",
       "sprite_BG.width: expected an integer from 1 to 256, found 0"},
      {"[1]", "card: expected an object, found array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_EQ(CrossPromoCreater::FromJson(c.text, error), nullptr);
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace zorv::testing
