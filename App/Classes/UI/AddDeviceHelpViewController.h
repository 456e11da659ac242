#pragma once

#include <memory>
#include <optional>

#include "App/Classes/UI/AddDeviceHelpView.h"
#include "platform/ui/ViewController.h"
#include "ui-toolkit/navigation/VELUIViewController.h"

// How to add a device: pushed from the device list on a phone, shown beside it on a tablet and
// opened by the start screen. It gives way to the set-up once the computer is on a device's
// hotspot, also when it already is as the help comes into view.
class AddDeviceHelpViewController : public platform::ViewController, public VELUIViewController {
 public:
  void loadView() override;
  void viewDidAppear(bool animated) override;
  std::optional<bool> extendsToTopEdge() const override { return false; }

  std::shared_ptr<AddDeviceHelpView> helpView();
};
