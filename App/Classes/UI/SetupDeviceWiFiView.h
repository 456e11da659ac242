/*
 * Declares a passive form: it keeps display state and subviews but makes no decisions about
 * networks or passwords. Its owner sets the section flags and row texts, reads the typed text
 * through the subview accessors, and attaches its own targets and delegates to them. Changes to
 * the flags become visible when layoutSubviews next runs.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Classes/UI/CheckboxView.h"
#include "App/Classes/UI/FakeListRowButton.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

// The Wi-Fi set-up form: the explanation, the network row, for a network typed in by hand its
// name field and security-type row, the password field with its show-password checkbox, and
// the device's MAC address, separated by dividers in a scroll view that shrinks above the
// keyboard.
class SetupDeviceWiFiView : public platform::View {
 public:
  // Assigned as accessibility identifiers in didSetUp, so whatever looks these controls up from
  // outside depends on the exact strings.
  static constexpr const char* kSelectNetworkIdentifier = "SetupWiFiSelectNetwork";
  static constexpr const char* kSelectAuthTypeIdentifier = "SetupWiFiSelectAuthType";
  static constexpr const char* kSSIDFieldIdentifier = "SetupWiFiSSIDField";
  static constexpr const char* kPasswordFieldIdentifier = "SetupWiFiPasswordField";
  static constexpr const char* kShowPasswordIdentifier = "SetupWiFiShowPassword";

  // The name is put into the explanation text once, during set-up; there is no way to change it
  // afterwards.
  explicit SetupDeviceWiFiView(std::string deviceName);

  // Passing no value brings back the prompt text.
  void setSelectedNetworkSSID(const std::optional<std::string>& ssid);
  void setSelectedAuthType(const std::optional<std::string>& authType);
  void setShowPasswordField(bool show);
  // Stores the flag without asking for a layout pass; setShowPasswordField does ask for one, and
  // the controller calls the two together.
  void setShowOtherNetworkFields(bool show) { showOtherNetworkFields_ = show; }
  bool showPasswordField() const { return showPasswordField_; }
  bool showOtherNetworkFields() const { return showOtherNetworkFields_; }
  float keyboardHeight() const { return keyboardHeight_; }
  // Takes the height the keyboard covers, in this view's coordinates, or 0 once it is gone.
  void setKeyboardHeight(float height);

  // The divider at the index, shown; the index one past the last makes a new one.
  std::shared_ptr<platform::View> getDivider(std::size_t index);
  // Hides without removing, so getDivider can reuse the same views later. An index at or past the
  // end does nothing.
  void hideDividersFromIndex(std::size_t index);
  const std::vector<std::shared_ptr<platform::View>>& dividerViews() const { return dividerViews_; }

  const std::shared_ptr<FakeListRowButton>& selectNetworkButton() const {
    return selectNetworkButton_;
  }
  const std::shared_ptr<FakeListRowButton>& otherNetworkSelectAuthTypeButton() const {
    return otherNetworkSelectAuthTypeButton_;
  }
  const std::shared_ptr<platform::TextView>& explanationTextView() const {
    return explanationTextView_;
  }
  const std::shared_ptr<platform::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<platform::TextField>& otherNetworkSSIDField() const {
    return otherNetworkSSIDField_;
  }
  const std::shared_ptr<platform::TextField>& passwordField() const { return passwordField_; }
  const std::shared_ptr<CheckboxView>& showPasswordCheckboxView() const {
    return showPasswordCheckboxView_;
  }
  const std::shared_ptr<platform::Label>& deviceMACAddressLabel() const {
    return deviceMACAddressLabel_;
  }

  void layoutSubviews() override;

 protected:
  void didSetUp() override;

 private:
  std::string deviceName_;
  float keyboardHeight_ = 0;
  // The subview pointers are null until didSetUp has run, and the row setters, setKeyboardHeight
  // and layoutSubviews dereference them.
  std::shared_ptr<FakeListRowButton> selectNetworkButton_;
  std::shared_ptr<FakeListRowButton> otherNetworkSelectAuthTypeButton_;
  std::shared_ptr<platform::TextView> explanationTextView_;
  // Grows but never shrinks; the order is top to bottom as laid out in the latest pass, with
  // hidden leftovers at the end.
  std::vector<std::shared_ptr<platform::View>> dividerViews_;
  // With both flags off the form consists of the explanation, the network row and the MAC address.
  bool showOtherNetworkFields_ = false;
  bool showPasswordField_ = false;
  std::shared_ptr<platform::ScrollView> scrollView_;
  std::shared_ptr<platform::TextField> otherNetworkSSIDField_;
  std::shared_ptr<platform::TextField> passwordField_;
  std::shared_ptr<CheckboxView> showPasswordCheckboxView_;
  std::shared_ptr<platform::Label> deviceMACAddressLabel_;
};
