#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "App/Classes/App/SetupSession.h"
#include "SetupLib/Source/AnalyticsLog.h"
#include "platform/ui/ViewController.h"

// Presented over the progress screen when the device only updates its software; "continue"
// leads to the finished set-up.
class SetupDeviceUpdateOnlyViewController : public platform::ViewController {
 public:
  static constexpr std::string_view kContinueAction = "didTapContinue:";
  static constexpr std::int32_t kUpdateOnlyEvent = 32;

  explicit SetupDeviceUpdateOnlyViewController(std::shared_ptr<SetupSession> session);

  void didTapContinue();

  void loadView() override;
  void viewDidAppear(bool animated) override;
  bool canPerformAction(std::string_view action, const platform::Responder* sender) const override;
  void performAction(std::string_view action, platform::Responder* sender) override;

 private:
  std::shared_ptr<SetupSession> session_;
  std::optional<plxl::PLXLEvent> updateOTAEvent_;
};
