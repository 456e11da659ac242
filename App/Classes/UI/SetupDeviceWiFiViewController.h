/*
 * Declares the controller behind the Wi-Fi form, which is at once the session's delegate and the
 * delegate of both text fields. The network choice itself lives in the shared session; the members
 * here hold the form, the network its password belongs to, and the keyboard and focus tracking
 * that lasts while the screen is shown. Form rules and password handling are left to
 * SetupWiFiForm, and drawing to SetupDeviceWiFiView.
 */
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "App/Classes/App/SetupSession.h"
#include "platform/core/NotificationToken.h"
#include "platform/core/PassKey.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "ui-toolkit/navigation/VELUIViewController.h"

// A forward declaration is enough here, since the header just holds and returns a pointer to the
// view.
class SetupDeviceWiFiView;

// The Wi-Fi step of set-up: the user picks the home network (scanned, or typed in with its
// security type) and its password; the set-up button checks the password against the type's
// rules, encrypts it under the device's key and starts the session's set-up step behind the
// progress screen.
class SetupDeviceWiFiViewController : public platform::ViewController,
                                      public VELUIViewController,
                                      public SetupSessionDelegate,
                                      public platform::TextFieldDelegate {
 public:
  // loadView registers these strings as control actions and performAction compares against them,
  // so both sides must use the constants.
  static constexpr std::string_view kSetupAction = "didTapSetup:";
  static constexpr std::string_view kSelectNetworkAction = "didTapSelectNetwork:";
  static constexpr std::string_view kSelectAuthTypeAction = "didTapSelectAuthType:";
  static constexpr std::string_view kShowPasswordAction = "didTapShowPasswordCheckbox:";
  static constexpr const char* kSetupButtonIdentifier = "SetupWiFiSetUpButton";

  static std::shared_ptr<SetupDeviceWiFiViewController> create(
      std::shared_ptr<SetupSession> session);
  SetupDeviceWiFiViewController(platform::PassKey<SetupDeviceWiFiViewController>,
                                std::shared_ptr<SetupSession> session);

  // Null until loadView has run; the appearance methods, tap handlers and delegate callbacks
  // expect it to be set.
  const std::shared_ptr<SetupDeviceWiFiView>& wifiView() const { return wifiView_; }
  bool shouldShowPasswordField() const;
  bool shouldShowOtherNetworkFields() const;

  void didTapSetup();
  void didTapSelectNetwork();
  void didTapSelectAuthType();
  void didTapShowPasswordCheckbox();
  void scrollSelectedTextViewToVisible();
  // Call these as a pair: registering twice without unregistering would handle each keyboard event
  // twice.
  void registerForKeyboardNotifications();
  void unregisterForKeyboardNotifications();

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  std::optional<bool> extendsToTopEdge() const override { return false; }
  bool canPerformAction(std::string_view action, const platform::Responder* sender) const override;
  void performAction(std::string_view action, platform::Responder* sender) override;

  // Closes the keyboard when the Done key is pressed.
  std::optional<bool> textFieldShouldReturn(platform::TextField& field) override;
  void textFieldDidBeginEditing(platform::TextField& field) override;
  void textFieldDidEndEditing(platform::TextField& field) override;

 private:
  void willShowKeyboard(const platform::Notification& notification);
  void willHideKeyboard(const platform::Notification& notification);
  void showError(const std::string& titleKey, const std::optional<std::string>& subtitleKey = {});
  // Not a plain query: it may present the lost-connection screen over this one.
  bool lostHotspot();
  void focusPasswordField();

  // Shared with the screens pushed or presented from here, which is how their changes reach this
  // form.
  std::shared_ptr<SetupSession> session_;
  std::shared_ptr<SetupDeviceWiFiView> wifiView_;
  // The network the password field's text was typed for.
  std::shared_ptr<WiFiNetwork> passwordNetwork_;
  // Holding a token keeps its observer registered; emptying the list ends both.
  std::vector<platform::NotificationToken> keyboardObservers_;
  // True from viewWillAppear to viewDidDisappear; outside that span a field gaining focus is
  // ignored.
  bool observesFocus_ = false;
};
