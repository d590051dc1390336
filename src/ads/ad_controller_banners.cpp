// The three banner kinds: the standard banner, the adaptive banner and the native (medium
// rectangle) banner. Each is one SDK view, made on its first request and afterwards only hidden
// and shown again; every change is mirrored to the background manager when there is one.
//
// Callbacks reach these handlers only through OnMain. Each view's callbacks carry the number its
// request gave it; a destroy or a failed load gives the kind a new number, so a callback still
// queued for a view that is gone is dropped and cannot clear the flag of the next request.
#include <memory>
#include <string>
#include <utility>

#include "ad_policy/ad_constants.h"
#include "ad_policy/ad_listeners.h"
#include "ads/ad_controller.h"
#include "ads/banner_bg_manager.h"
#include "ads/remote_switches.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"

namespace zorv {

// ---- set-up ------------------------------------------------------------------------

void AdController::SetUpBanners() {
  // The manager already on this game object is reused and one is added only when none is found, so
  // running the set-up again does not stack a second one. With the option off, the handle is not
  // set here, which is why the uses below test it first.
  if (showBannerBackground) {
    BannerBgManager* background = gameObject().GetComponent<BannerBgManager>();
    if (background == nullptr) background = &gameObject().AddComponent<BannerBgManager>();
    bannerBGScript = background->HandleAs<BannerBgManager>();
  }
  // The policy floor cannot reach up here: turning ads off or rating the game removes the
  // standard banner through this hook.
  Handle<AdController> self = self_;
  // The hook captures a handle instead of `this`. It lives in static state and can be called after
  // this controller has gone, in which case Get() yields null and the call does nothing.
  AdConstants::destroyStandardBanner = [self] {
    if (AdController* c = self.Get()) c->DestroyBannerAd(BannerAdTypes::BANNER);
  };
}

// The hook is shared static state, so it is cleared only by the controller for which IsInstance()
// holds. Another controller being torn down leaves the installed hook in place.
void AdController::TearDownBanners() noexcept {
  if (IsInstance()) AdConstants::destroyStandardBanner = nullptr;
}

// ---- bookkeeping -------------------------------------------------------------------

std::unique_ptr<BannerView>& AdController::ViewOf(BannerAdTypes type) noexcept {
  // BANNER has no case of its own and takes the default. The result is a reference to the owning
  // pointer, so callers can fill or reset the view through it. This mapping, RequestFlagOf and
  // BannerSerial must agree on every kind, or one kind's view would be paired with another's flag
  // or number.
  switch (type) {
    case BannerAdTypes::ADAPTIVE: return adaptiveBannerView;
    case BannerAdTypes::NATIVE: return nativeBannerView;
    default: return bannerView;
  }
}

bool& AdController::RequestFlagOf(BannerAdTypes type) noexcept {
  switch (type) {
    case BannerAdTypes::ADAPTIVE: return isAdaptiveBannerBeingRequested;
    case BannerAdTypes::NATIVE: return isNativeBannerAdBeingRequested;
    default: return isBannerAdBeingRequested;
  }
}

std::uint64_t& AdController::BannerSerial(BannerAdTypes type) noexcept {
  switch (type) {
    case BannerAdTypes::ADAPTIVE: return adaptiveBannerSerial_;
    case BannerAdTypes::NATIVE: return nativeBannerSerial_;
    default: return bannerSerial_;
  }
}

// Makes the view, stores it under its kind and wires its callbacks, but does not load it; the
// caller sizes the background, sets the request flag and then calls Load. Call it only when the
// kind has no view, because the assignment replaces the owning pointer without calling Destroy()
// on the old object. Null means there is no SDK or no view was made, and the request flag is then
// still untouched.
BannerView* AdController::CreateBanner(BannerAdTypes type, const std::string& unitId, AdSize size,
                                       AdPosition position) {
  AdsSdk* sdk = Sdk();
  if (sdk == nullptr) return nullptr;  // logged by Sdk()
  std::unique_ptr<BannerView>& view = ViewOf(type);
  view = sdk->CreateBannerView(unitId, size, position);
  ZORV_GUARD(view, nullptr);
  // The number is stored for the kind and captured by the callbacks below. If serials_ stands at
  // 4, this view gets 5; a failed load then moves the kind to 6, and an opening callback still
  // queued with 5 no longer matches.
  const std::uint64_t serial = BannerSerial(type) = ++serials_;

  using Handler = void (AdController::*)();
  using PaidHandler = void (AdController::*)(const PaidImpression&);
  // The standard banner's handlers are the starting values, and the branches below replace all
  // four for the other kinds. A new kind without a branch would report its events as the standard
  // banner's.
  Handler loaded = &AdController::Callback_BannerAdLoaded;
  Handler failed = &AdController::Callback_BannerAdLoadFailed;
  Handler opening = &AdController::Callback_BannerAdOpening;
  PaidHandler paid = &AdController::Callback_BannerAdPaidEvent;
  if (type == BannerAdTypes::ADAPTIVE) {
    loaded = &AdController::Callback_AdaptiveBannerAdLoaded;
    failed = &AdController::Callback_AdaptiveBannerAdLoadFailed;
    opening = &AdController::Callback_AdaptiveBannerAdOpening;
    paid = &AdController::Callback_AdaptiveBannerAdPaidEvent;
  } else if (type == BannerAdTypes::NATIVE) {
    loaded = &AdController::Callback_NativeBannerAdLoaded;
    failed = &AdController::Callback_NativeBannerAdLoadFailed;
    opening = &AdController::Callback_NativeBannerAdOpening;
    paid = &AdController::Callback_NativeBannerAdPaidEvent;
  }
  // The comparison runs when the queued call is carried out, not when the SDK raises the event, so
  // a destroy that happens in between is noticed.
  view->OnLoaded(OnMain([type, serial, loaded](AdController& c) {
    if (c.BannerSerial(type) == serial) (c.*loaded)();
  }));
  view->OnFailedToLoad(OnMainWith<AdError>([type, serial, failed](AdController& c, const AdError&) {
    if (c.BannerSerial(type) == serial) (c.*failed)();
  }));
  view->OnOpening(OnMain([type, serial, opening](AdController& c) {
    if (c.BannerSerial(type) == serial) (c.*opening)();
  }));
  // A paid report carries its own view's information: it counts even if that view is gone.
  if (sendAdPaidEvents)
    view->OnPaid(OnMainWith<PaidImpression>([paid](AdController& c, const PaidImpression& p) { (c.*paid)(p); }));
  // Ownership stays with the controller; the pointer is good only until the kind is forgotten.
  return view.get();
}

// Works with no view present as well: the flag is still cleared and the number still moves on.
// Destroy() comes before the reset because the SDK object has to be told while it still exists.
// The background is left to the caller.
void AdController::ForgetBanner(BannerAdTypes type) {
  std::unique_ptr<BannerView>& view = ViewOf(type);
  if (view) view->Destroy();
  view.reset();
  // Whatever load the view had in flight ended with it.
  RequestFlagOf(type) = false;
  BannerSerial(type) = ++serials_;
}

void AdController::RemoveBannerBackground(BannerAdTypes type) {
  if (!bannerBGScript) return;
  switch (type) {
    case BannerAdTypes::BANNER: bannerBGScript->DestroyBannerBG(); return;
    case BannerAdTypes::ADAPTIVE: bannerBGScript->DestroyAdaptiveBannerBG(); return;
    case BannerAdTypes::NATIVE: bannerBGScript->DestroyNativeG(); return;
  }
}

// ---- the screens' operations ------------------------------------------------------------

void AdController::ShowBannerAd() {
  // The remote switch is consulted here and in showNativeBannerAd only. Calling the overload that
  // takes a type goes past it.
  if (RemoteSwitch("Banner_Ad_Active")) ShowBannerAd(BannerAdTypes::BANNER);
}

void AdController::showNativeBannerAd() {
  if (RemoteSwitch("BigBanner_Ad_Active")) ShowBannerAd(BannerAdTypes::NATIVE);
}

// Ends in one of three ways: a request when ads are allowed and the internet status is good, a
// placeholder background when only the reachability test passes, or nothing. With ads on,
// GetInternetStatus() false and isInternetReachable() true, no view is requested and the
// default-sized background appears.
void AdController::ShowBannerAd(BannerAdTypes type) {
  const bool adsOn = AdConstants::shouldDisplayAds();
  if (adsOn && AdConstants::GetInternetStatus()) {
    switch (type) {
      case BannerAdTypes::BANNER: RequestBannerAd(); return;
      case BannerAdTypes::ADAPTIVE: RequestAdaptiveBannerAd(); return;
      case BannerAdTypes::NATIVE: RequestNativeBannerAd(); return;
    }
    return;
  }
  // A network that the check has not confirmed yet: the placeholder keeps the layout.
  if (!adsOn || !AdConstants::isInternetReachable() || !bannerBGScript) return;
  switch (type) {
    case BannerAdTypes::BANNER: bannerBGScript->SetDefaultBannerSize(); return;
    case BannerAdTypes::ADAPTIVE: bannerBGScript->SetDefaultAdaptiveBannerSize(); return;
    case BannerAdTypes::NATIVE: bannerBGScript->SetDefaultNativeSize(); return;
  }
}

// The view and its request flag are kept, so a load in flight carries on and a later request can
// show the same view again. The background goes even when there is no view, since a placeholder
// may be up without one.
void AdController::HideBannerAd(BannerAdTypes type) {
  if (std::unique_ptr<BannerView>& view = ViewOf(type)) view->Hide();
  RemoveBannerBackground(type);
}

// Unlike hiding, this gives up the view, so the next request has to create and load a new one.
void AdController::DestroyBannerAd(BannerAdTypes type) {
  ForgetBanner(type);
  RemoveBannerBackground(type);
}

// This and the two methods below hide the view alone and leave the background up, where
// HideBannerAd takes both away.
void AdController::HideAdmobBannerAd() {
  if (bannerView) bannerView->Hide();
}

void AdController::HideAdmobAdaptiveBannerAd() {
  if (adaptiveBannerView) adaptiveBannerView->Hide();
}

void AdController::HideAdmobNativeAd() {
  if (nativeBannerView) nativeBannerView->Hide();
}

// ---- requests ---------------------------------------------------------------------------

namespace {

// A view hidden while it loads and asked for again: it shows itself once the ad arrives.
void ShowWhenLoaded(const std::unique_ptr<BannerView>& view, bool loading) {
  // The loading test matters because requests are also refused for an empty unit id or a kind
  // switched off. In those cases an existing view stays as it is.
  if (view && loading) view->Show();
}

}  // namespace

// A request is refused, answered by the existing view, or starts a load. The three request methods
// share this shape but differ in details, such as the order of sizing and showing.
void AdController::RequestBannerAd() {
  // True only when a manager exists, so the branches that test it may use the handle without
  // checking again.
  const bool sized = AdConstants::isInternetReachable() && bannerBGScript;
  if (ANDROID_Banner.empty() || isBannerAdBeingRequested || !AdConstants::showBannerAd) {
    ShowWhenLoaded(bannerView, isBannerAdBeingRequested);
    if (bannerBGScript) bannerBGScript->SetDefaultBannerSize();
    return;
  }
  if (showLogs) log().Info("------ REQUESTING BANNER AD -------");
  // Past the check above no load is in flight, so an existing view is shown again without a new
  // load. Listeners get the same success event a fresh load would raise, since no loaded callback
  // will follow.
  if (bannerView) {
    if (sized) bannerBGScript->SetBannerSize(*bannerView);
    bannerView->Show();
    AdListeners::BannerAdLoadingSuccessful();
    return;
  }
  BannerView* view = CreateBanner(BannerAdTypes::BANNER, ANDROID_Banner,
                                  HasSmartbanner ? AdSize::Smart() : AdSize::Standard(), banner_Position);
  if (view == nullptr) return;
  if (sized) bannerBGScript->SetBannerSize(*view);
  // Set before Load so that no completion can come ahead of it; set afterwards, it could stay true
  // with nothing loading and block later requests.
  isBannerAdBeingRequested = true;
  // A new view shows itself once it has loaded.
  view->Load(AdRequest{});
}

// Uses the same unit id as the standard banner, so an empty ANDROID_Banner turns both kinds off.
// The view, flag and number are separate, and the two can load at the same time.
void AdController::RequestAdaptiveBannerAd() {
  const bool sized = AdConstants::isInternetReachable() && bannerBGScript;
  if (ANDROID_Banner.empty() || isAdaptiveBannerBeingRequested || !AdConstants::showAdaptiveBannerAd) {
    ShowWhenLoaded(adaptiveBannerView, isAdaptiveBannerBeingRequested);
    if (sized) bannerBGScript->SetDefaultAdaptiveBannerSize();
    return;
  }
  if (showLogs) log().Info("------ REQUESTING ADAPTIVE BANNER AD -------");
  if (adaptiveBannerView) {
    adaptiveBannerView->Show();
    if (sized) bannerBGScript->SetAdaptivBannerSize(*adaptiveBannerView);
    AdListeners::AdaptiveBannerAdLoadingSuccessful();
    return;
  }
  // The width is worked out for landscape whatever the device's current orientation.
  BannerView* view = CreateBanner(BannerAdTypes::ADAPTIVE, ANDROID_Banner,
                                  AdSize::AnchoredAdaptive(ScreenOrientation::LandscapeLeft), adaptiveBannerPosition);
  if (view == nullptr) return;
  if (sized) bannerBGScript->SetAdaptivBannerSize(*view);
  isAdaptiveBannerBeingRequested = true;
  view->Load(AdRequest{});
}

// Both arguments are ignored: the size is the medium rectangle and the position comes from
// nativebannerPosition.
void AdController::RequestNativeBannerAd(float /*width*/, AdPosition /*adaptivBanner_Pos*/) {
  const bool sized = AdConstants::isInternetReachable() && bannerBGScript;
  if (ANDROID_NativeBanner.empty() || isNativeBannerAdBeingRequested || !AdConstants::showNativeBannerAd) {
    ShowWhenLoaded(nativeBannerView, isNativeBannerAdBeingRequested);
    if (sized) bannerBGScript->SetDefaultNativeSize();
    return;
  }
  if (showLogs) log().Info("------ REQUESTING NATIVE BANNER AD -------");
  if (nativeBannerView) {
    if (sized) bannerBGScript->SetNativeSize(*nativeBannerView);
    nativeBannerView->Show();
    AdListeners::NativeBannerShow();
    return;
  }
  BannerView* view =
      CreateBanner(BannerAdTypes::NATIVE, ANDROID_NativeBanner, AdSize::MediumRectangle(), nativebannerPosition);
  if (view == nullptr) return;
  if (sized) bannerBGScript->SetNativeSize(*view);
  isNativeBannerAdBeingRequested = true;
  view->Load(AdRequest{});
}

// ---- callbacks --------------------------------------------------------------------------

void AdController::Callback_BannerAdLoaded() {
  if (showLogs) log().Info("------ BANNER AD LOADED -------");
  if (ZorvAnalysisManager* analytics = Analytics()) analytics->AdAnalysis("BANNER");
  // Cleared before the listeners run, so one that requests the banner again finds a finished view
  // and not a load in progress.
  isBannerAdBeingRequested = false;
  AdListeners::BannerAdLoadingSuccessful();
}

void AdController::Callback_BannerAdLoadFailed() {
  if (showLogs) log().Info("------ LOAD FAILED BANNER AD -------");
  // Forgetting comes first so that a listener asking for the banner again creates a new view. The
  // background is not removed here.
  ForgetBanner(BannerAdTypes::BANNER);
  AdListeners::BannerLoadingFailed();
}

void AdController::Callback_BannerAdOpening() {
  if (showLogs) log().Info("------ SHOWING BANNER AD -------");
  // Loading has normally cleared the flag already; clearing it twice does no harm.
  isBannerAdBeingRequested = false;
  if (ZorvAnalysisManager* analytics = Analytics()) analytics->AdAnalysis("BANNER");
}

void AdController::Callback_BannerAdPaidEvent(const PaidImpression& paid) {
  log().Info("------ PAID EVENT BannerAd -------");
  ReportPaid("BANNER", paid);
}

void AdController::Callback_AdaptiveBannerAdLoaded() {
  if (showLogs) log().Info("------ ADAPTIVE BANNER AD LOADED -------");
  if (ZorvAnalysisManager* analytics = Analytics()) analytics->AdAnalysis("ADAPTIVE_BANNER");
  isAdaptiveBannerBeingRequested = false;
  AdListeners::AdaptiveBannerAdLoadingSuccessful();
}

void AdController::Callback_AdaptiveBannerAdLoadFailed() {
  if (showLogs) log().Info("------ LOAD FAILED ADAPTIVE BANNER AD -------");
  // Only the adaptive kind's view, flag and number change, so a standard banner loading under the
  // same unit id is unaffected.
  ForgetBanner(BannerAdTypes::ADAPTIVE);
  AdListeners::AdaptiveBannerLoadingFailed();
}

void AdController::Callback_AdaptiveBannerAdOpening() {
  if (showLogs) log().Info("------ SHOWING ADAPTIVE BANNER AD -------");
  if (ZorvAnalysisManager* analytics = Analytics()) analytics->AdAnalysis("ADAPTIVE_BANNER");
  isAdaptiveBannerBeingRequested = false;
}

void AdController::Callback_AdaptiveBannerAdPaidEvent(const PaidImpression& paid) {
  log().Info("------ PAID EVENT Adaptive BannerAd -------");
  // Revenue is reported as "ADAPTIVE" while the analytics calls above use "ADAPTIVE_BANNER"; the
  // two labels are separate and do not match.
  ReportPaid("ADAPTIVE", paid);
}

void AdController::Callback_NativeBannerAdLoaded() {
  if (showLogs) log().Info("------ NATIVE BANNER AD LOADED -------");
  if (ZorvAnalysisManager* analytics = Analytics()) analytics->AdAnalysis("NATIVE_BANNER");
  isNativeBannerAdBeingRequested = false;
  // The same event is raised when a finished view is shown again, so listeners cannot tell a first
  // load from a reuse.
  AdListeners::NativeBannerShow();
}

void AdController::Callback_NativeBannerAdLoadFailed() {
  if (showLogs) log().Info("------ LOAD FAILED NATIVE BANNER AD -------");
  ForgetBanner(BannerAdTypes::NATIVE);
  AdListeners::NativeBannerLoadingFailed();
}

// Analytics hears of the native kind on load only; opening just logs and clears the flag.
void AdController::Callback_NativeBannerAdOpening() {
  if (showLogs) log().Info("------ SHOWING NATIVE BANNER AD -------");
  isNativeBannerAdBeingRequested = false;
}

void AdController::Callback_NativeBannerAdPaidEvent(const PaidImpression& paid) {
  ReportPaid("NATIVE", paid);
  log().Info("------ PAID EVENT NATIVE BANNER -------");
}

}  // namespace zorv
