#pragma once

#include <memory>
#include <string_view>

#include "App/Classes/App/SetupSession.h"
#include "App/Classes/UI/DeviceNameViewController.h"
#include "platform/core/PassKey.h"

// The name step of set-up: the device-name form that keeps the accepted name in the session
// and goes on to the Wi-Fi screen.
class SetupDeviceNameViewController : public DeviceNameViewController, public SetupSessionDelegate {
 public:
  static constexpr std::string_view kNextAction = "didTapNext:";
  static constexpr const char* kNextButtonIdentifier = "SetupNextButton";

  static std::shared_ptr<SetupDeviceNameViewController> create(
      std::shared_ptr<SetupSession> session);
  SetupDeviceNameViewController(platform::PassKey<SetupDeviceNameViewController>,
                                std::shared_ptr<SetupSession> session);

  void didTapDone() override;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  bool canPerformAction(std::string_view action, const platform::Responder* sender) const override;
  void performAction(std::string_view action, platform::Responder* sender) override;

 private:
  std::shared_ptr<SetupSession> session_;
};
