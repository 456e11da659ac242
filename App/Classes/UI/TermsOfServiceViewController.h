#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "SetupLib/Source/AnalyticsLog.h"
#include "platform/ui/ViewController.h"
#include "ui-toolkit/navigation/VELUIViewController.h"

class TermsOfServiceView;
class VELUINavigationController;

// The screen of the terms-of-service state: accepting stores "AgreedToTermsOfService" and
// moves the app on; declining explains that the app needs the terms accepted.
class TermsOfServiceViewController : public platform::ViewController, public VELUIViewController {
 public:
  static constexpr std::int32_t kDecisionEvent = 5;
  static constexpr std::string_view kAcceptAction = "didTapAccept:";
  static constexpr std::string_view kDeclineAction = "didTapDecline:";

  // A toolkit navigation controller with a new terms screen as root.
  static std::shared_ptr<VELUINavigationController> controllerWithNavigationBar();
  static bool hasAgreedToTermsOfService();

  TermsOfServiceViewController();

  const std::shared_ptr<TermsOfServiceView>& termsView() const { return termsView_; }
  void didTapAccept();
  void didTapDecline();

  void loadView() override;
  std::optional<bool> extendsToTopEdge() const override { return false; }
  bool canPerformAction(std::string_view action, const platform::Responder* sender) const override;
  void performAction(std::string_view action, platform::Responder* sender) override;

 private:
  void startEvent();

  std::shared_ptr<TermsOfServiceView> termsView_;
  std::optional<plxl::PLXLEvent> termsOfServiceEvent_;
};
