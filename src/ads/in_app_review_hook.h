#pragma once
// What the rate dialog asks of the in-app review manager that sits on the ad controller's
// object. The manager lives above the ad layer, so it implements this and the controller only
// holds a handle to it.
namespace zorv {

class InAppReviewHook {
 public:
  virtual ~InAppReviewHook() = default;
  // Starts the review request (a short real-time wait; no store review of our own).
  virtual void showRateMenu() = 0;
};

}  // namespace zorv
