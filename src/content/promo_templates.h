#pragma once
// Cross-promotion content: the cards, the dialog template and the in-scene widgets.
#include <vector>

#include "promo/cross_promo_creater.h"

namespace zorv {

class Engine;
class GameObject;
class Log;
class Resources;

// The cards the build carries (data/Cross Promotions/Cards), in file order; a bad one is logged
// and left out.
[[nodiscard]] std::vector<CrossPromoCard> BuiltInCrossPromoCards(Log& log);
// "Cross Promotions/Cards/<file>" for each card and "Cross Promotions/Prefabs/ZorvCrossPromotions".
void RegisterCrossPromoTemplates(Resources& resources, Log& log);
// The manager beside the ad controller on its object, with the built-in cards.
void AddCrossPromoManager(GameObject& adControllerObject, Log& log);
// An image widget rotating through the manager's cards, under `parent`.
GameObject& AddCrossPromoWidget(Engine& e, GameObject* parent);

}  // namespace zorv
