#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "App/Classes/App/SetupSession.h"
#include "SetupLib/Source/AnalyticsLog.h"
#include "platform/core/PassKey.h"
#include "platform/ui/ViewController.h"
#include "ui-toolkit/navigation/VELUIViewController.h"

// Shows the 4-character code of the device's public key beside a picture of the TV, for the
// user to compare with the code on the TV.
class SetupDeviceVerifyCodeViewController : public platform::ViewController,
                                            public VELUIViewController,
                                            public SetupSessionDelegate {
 public:
  static constexpr std::string_view kNextAction = "didTapNext:";
  static constexpr std::string_view kWrongCodeAction = "didTapWrongCode:";
  static constexpr const char* kNextButtonIdentifier = "SetupNextButton";
  static constexpr std::int32_t kCodeVerificationEvent = 57;

  static std::shared_ptr<SetupDeviceVerifyCodeViewController> create(
      std::shared_ptr<SetupSession> session);
  SetupDeviceVerifyCodeViewController(platform::PassKey<SetupDeviceVerifyCodeViewController>,
                                      std::shared_ptr<SetupSession> session);

  // The code of the public key in the device's certificate; the device must have been verified.
  static std::string deviceCode(const SetupPlixDevice& device);

  void didTapNext();
  void didTapWrongCode();

  void loadView() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  std::optional<bool> extendsToTopEdge() const override { return false; }
  bool canPerformAction(std::string_view action, const platform::Responder* sender) const override;
  void performAction(std::string_view action, platform::Responder* sender) override;

 private:
  void completeEvent(std::int64_t value);

  std::shared_ptr<SetupSession> session_;
  std::optional<plxl::PLXLEvent> devicePINVerificationEvent_;
};
