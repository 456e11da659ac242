#pragma once

#include <memory>
#include <optional>

#include "App/Classes/UI/ConnectDeviceHelpView.h"
#include "platform/ui/ViewController.h"
#include "ui-toolkit/navigation/VELUIViewController.h"

// The help page on connecting a device, pushed by the start screen.
class ConnectDeviceHelpViewController : public platform::ViewController,
                                        public VELUIViewController {
 public:
  // The maker's help centre for the product.
  static constexpr const char* kHelpCenterURL = "http://support.veltra.com/kestrelbox";

  void loadView() override;
  std::optional<bool> extendsToTopEdge() const override { return false; }

  // Opens the help centre in the system browser.
  void didTapHelpCenter();

  std::shared_ptr<ConnectDeviceHelpView> helpView();
};
