#include "ads/ad_controller.h"

#include "device/connection_manager.h"

namespace zorv {

void AdController::OnCreate() {
  if (!ClaimInstance(Active_DontdestroyOnLoad)) return;
  self_ = HandleAs<AdController>();
  mainQueue_ = &engine().services().GetOrCreate<MainThreadQueue>();
}

void AdController::OnEnable() {
  SubscribeRewardDelivery();  // the rewarded flow's own subscribers of the reward lists
}
void AdController::OnStart() {}
void AdController::OnDisable() {
  UnsubscribeRewardDelivery();  // the rewarded flow's
}
void AdController::OnDestroy() { ReleaseInstance(); }

void AdController::CheckMyInternet() {
  using namespace ZorvInternetAvailability;
  Network::IsAvailable([](ConnectionResult result) {
    Engine* engine = Engine::Current();
    if (engine == nullptr) return;
    engine->log().Info(result == ConnectionResult::Working ? "Internet Available" : "Internet Not Available");
  });
}

}  // namespace zorv
