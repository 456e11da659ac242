#pragma once

#include <memory>
#include <optional>
#include <string>

#include "App/Classes/UI/DeviceNameView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "ui-toolkit/navigation/VELUIViewController.h"

// The screen on which the user types a device's name. It checks and keeps the name but does
// nothing with it: the rename screen and the set-up name step override didTapDone().
class DeviceNameViewController : public platform::ViewController,
                                 public VELUIViewController,
                                 public platform::TextFieldDelegate {
 public:
  // The most UTF-16 code units a name may have.
  static constexpr std::size_t kMaxNameLength = 24;

  explicit DeviceNameViewController(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  std::shared_ptr<DeviceNameView> deviceNameView();

  // Keeps the field's text, its control characters (tabs among them) made spaces and trimmed of
  // spaces at both ends, as the name when it is 1 to 24 characters long; otherwise explains in
  // an error dialog and keeps the old name.
  bool saveCurrentNameIfValid();
  // What the done button and the keyboard's return key do; nothing here.
  virtual void didTapDone() {}

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  std::optional<bool> extendsToTopEdge() const override { return false; }

  // TextFieldDelegate: return acts as done and inserts nothing.
  std::optional<bool> textFieldShouldReturn(platform::TextField& field) override;

 private:
  std::string name_;
};
