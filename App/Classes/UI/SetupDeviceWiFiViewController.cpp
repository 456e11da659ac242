/*
 * Keeps the Wi-Fi form in step with the network selected in the session and starts the set-up. The
 * selection screens it pushes share that session, so viewWillAppear reads the network afresh,
 * updates the rows and fields, and clears a password that belonged to another network;
 * viewDidAppear then chooses the field to focus. Taps arrive as named actions in performAction,
 * and text field and keyboard events arrive through the delegate methods and notification
 * observers. The set-up button passes the input to SetupWiFiForm::submit, then presents the
 * progress screen and starts the session's set-up. Keyboard observers are added in viewWillAppear
 * and dropped in viewDidDisappear.
 */
#include "App/Classes/UI/SetupDeviceWiFiViewController.h"

#include "App/Classes/App/SetupWiFiForm.h"
#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/LostHotspotConnectionViewController.h"
#include "App/Classes/UI/SetupDeviceFinishViewController.h"
#include "App/Classes/UI/SetupDeviceSelectNetworkAuthenticationViewController.h"
#include "App/Classes/UI/SetupDeviceSelectNetworkViewController.h"
#include "App/Classes/UI/SetupDeviceWiFiView.h"
#include "App/Classes/UI/SetupScreenSupport.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "ui-toolkit/dialogs/VELAlertView.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

// The controller must be owned by a shared_ptr, because loadView and later methods call
// shared_from_this.
std::shared_ptr<SetupDeviceWiFiViewController> SetupDeviceWiFiViewController::create(
    std::shared_ptr<SetupSession> session) {
  return std::make_shared<SetupDeviceWiFiViewController>(
      platform::PassKey<SetupDeviceWiFiViewController>(), std::move(session));
}

SetupDeviceWiFiViewController::SetupDeviceWiFiViewController(
    platform::PassKey<SetupDeviceWiFiViewController>, std::shared_ptr<SetupSession> session)
    : session_(std::move(session)) {
  title.set(AppLocalizedString("SETUP_WIFI_TITLE"));
  navigationItem.set(std::make_shared<platform::NavigationItem>());
}

// With no network chosen the form rules receive null. The answer is worked out on each call, so it
// follows changes to the selected network.
bool SetupDeviceWiFiViewController::shouldShowPasswordField() const {
  return SetupWiFiForm::shouldShowPasswordField(session_->selectedWiFiNetwork().get());
}

bool SetupDeviceWiFiViewController::shouldShowOtherNetworkFields() const {
  return SetupWiFiForm::shouldShowOtherNetworkFields(session_->selectedWiFiNetwork().get());
}

void SetupDeviceWiFiViewController::loadView() {
  wifiView_ = platform::View::make<SetupDeviceWiFiView>({}, session_->deviceName().value_or(""));
  wifiView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                 platform::AutoresizingFlexibleHeight);
  const auto self = shared_from_this();
  const auto touchUp = platform::ControlEventTouchUpInside;
  wifiView_->selectNetworkButton()->addTarget(self, std::string(kSelectNetworkAction), touchUp);
  wifiView_->otherNetworkSelectAuthTypeButton()->addTarget(self, std::string(kSelectAuthTypeAction),
                                                           touchUp);
  wifiView_->showPasswordCheckboxView()->addTarget(self, std::string(kShowPasswordAction), touchUp);
  // The delegate interface is a separate base class, so the pointer is first cast down to this
  // class and then up to the interface; a direct static cast between the two bases would not
  // compile.
  const auto fieldDelegate = std::static_pointer_cast<SetupDeviceWiFiViewController>(self);
  wifiView_->otherNetworkSSIDField()->setDelegate(
      std::static_pointer_cast<platform::TextFieldDelegate>(fieldDelegate));
  wifiView_->passwordField()->setDelegate(
      std::static_pointer_cast<platform::TextFieldDelegate>(fieldDelegate));
  setView(wifiView_);

  auto setupButton =
      AppPrimaryButtonView(AppLocalizedString("SET_UP_BUTTON"), self, std::string(kSetupAction));
  setupButton->setAccessibilityIdentifier(kSetupButtonIdentifier);
  navigationItem.get()->setRightBarButtonItem(
      std::make_shared<platform::BarButtonItem>(setupButton));
}

// Runs on first display and again on return from a selection screen, so it has to bring the whole
// form up to date and not assume a fresh view.
void SetupDeviceWiFiViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  const auto& device = session_->device();
  wifiView_->deviceMACAddressLabel()->setText(
      AppLocalizedFormat("MAC_ADDRESS_FMT_1", device ? device->macAddress() : std::nullopt));
  wifiView_->otherNetworkSSIDField()->resignFirstResponder();
  wifiView_->passwordField()->resignFirstResponder();
  // From here until viewDidDisappear, textFieldDidBeginEditing reacts to focus changes.
  observesFocus_ = true;

  wifiView_->setShowPasswordField(shouldShowPasswordField());
  wifiView_->setShowOtherNetworkFields(shouldShowOtherNetworkFields());

  const auto& network = session_->selectedWiFiNetwork();
  // Coming back with the same network keeps the typed password, while switching from one network
  // to a different one clears it. The first network chosen has nothing to compare with and leaves
  // the text alone. With no network selected the remembered one stays, so a later choice is still
  // compared with it.
  if (network) {
    if (passwordNetwork_ && !SetupWiFiForm::isSameNetwork(passwordNetwork_.get(), network.get()))
      wifiView_->passwordField()->setText("");
    passwordNetwork_ = network;
  }
  // This branch dereferences the network, so it relies on the form rules never asking for the
  // extra fields when none is selected.
  if (shouldShowOtherNetworkFields()) {
    wifiView_->setSelectedNetworkSSID(AppLocalizedString("SETUP_WIFI_OTHER_NETWORK"));
    wifiView_->otherNetworkSSIDField()->setText(network->ssid().value_or(""));
    // An open network gets its own wording; other types take their name from the authentication
    // screen.
    wifiView_->setSelectedAuthType(
        network->authType() == WPAAuthNoneOpen
            ? std::optional<std::string>(AppLocalizedString("SETUP_WIFI_NO_SECURITY"))
            : SetupDeviceSelectNetworkAuthenticationViewController::stringForSupportedAuthType(
                  network->authType()));
  } else {
    // Without a network this passes no value, which puts the row back to its prompt.
    wifiView_->setSelectedNetworkSSID(network ? network->ssid() : std::nullopt);
  }
  registerForKeyboardNotifications();
}

// Focus is decided here and not in viewWillAppear, after the session is running again and the
// hotspot has been checked.
void SetupDeviceWiFiViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  session_->resumeSession();
  session_->setDelegate(
      std::static_pointer_cast<SetupDeviceWiFiViewController>(shared_from_this()));

  const bool showOther = shouldShowOtherNetworkFields();
  const bool showPassword = shouldShowPasswordField();
  const auto& ssidField = wifiView_->otherNetworkSSIDField();
  const auto& passwordField = wifiView_->passwordField();
  // lostHotspot stands first so that the check runs on every appearance, even when there is no
  // field to focus.
  if (lostHotspot() || (!showOther && !showPassword)) {
    ssidField->resignFirstResponder();
    passwordField->resignFirstResponder();
    return;
  }
  // With both fields visible, a name that is already filled in sends the focus to the password; a
  // missing or empty name has to be typed first.
  if (showOther && showPassword) {
    const auto& ssid = session_->selectedWiFiNetwork()->ssid();
    if (ssid && !ssid->empty())
      focusPasswordField();
    else
      ssidField->becomeFirstResponder();
  } else if (showOther) {
    ssidField->becomeFirstResponder();
  } else {
    focusPasswordField();
  }
}

void SetupDeviceWiFiViewController::focusPasswordField() {
  // A password kept from before shows as bullets alone: selected, the next key typed replaces
  // it instead of adding to it unseen.
  const auto& field = wifiView_->passwordField();
  // If the field refuses focus there is nothing to select.
  if (!field->becomeFirstResponder()) return;
  // The range is counted in the field's own text units, so the length comes from textUnits() and
  // not from the byte length of text(). Eight units give the range {0, 8}.
  field->setSelectedRange({0, static_cast<std::int32_t>(field->textUnits().size())});
}

void SetupDeviceWiFiViewController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  session_->pauseSession();
}

// The observers are kept until the screen is gone, so a keyboard that hides during the transition
// still resets the scroll view's height.
void SetupDeviceWiFiViewController::viewDidDisappear(bool animated) {
  ViewController::viewDidDisappear(animated);
  observesFocus_ = false;
  unregisterForKeyboardNotifications();
}

// Callers treat true as a reason to stop: they then set no focus, push no screen and start no
// set-up.
bool SetupDeviceWiFiViewController::lostHotspot() {
  return LostHotspotConnectionViewController::presentInViewController(shared_from_this(), session_);
}

// The observers hold weak pointers so that a registered callback doesn't keep the controller
// alive; one that fires after the controller is gone does nothing. Each call adds two more
// observers, so it has to be paired with unregisterForKeyboardNotifications.
void SetupDeviceWiFiViewController::registerForKeyboardNotifications() {
  auto& center = platform::NotificationCenter::defaultCenter();
  std::weak_ptr<SetupDeviceWiFiViewController> weakSelf =
      std::static_pointer_cast<SetupDeviceWiFiViewController>(shared_from_this());
  keyboardObservers_.push_back(center.addObserver(platform::kKeyboardWillShowNotification,
                                                  [weakSelf](const platform::Notification& note) {
                                                    if (auto self = weakSelf.lock())
                                                      self->willShowKeyboard(note);
                                                  }));
  keyboardObservers_.push_back(center.addObserver(platform::kKeyboardWillHideNotification,
                                                  [weakSelf](const platform::Notification& note) {
                                                    if (auto self = weakSelf.lock())
                                                      self->willHideKeyboard(note);
                                                  }));
}

// Relies on a token ending its observation when it is destroyed.
void SetupDeviceWiFiViewController::unregisterForKeyboardNotifications() {
  keyboardObservers_.clear();
}

void SetupDeviceWiFiViewController::willShowKeyboard(const platform::Notification& notification) {
  const auto* endFrame =
      notification.userInfoValue<platform::Rect>(platform::kKeyboardFrameEndUserInfoKey);
  // A notification without an end frame leaves the current height unchanged.
  if (!endFrame) return;
  // The frame is converted first, because the form subtracts the keyboard height in its own
  // coordinates.
  const auto inView = wifiView_->convertRectFromView(*endFrame, nullptr);
  wifiView_->setKeyboardHeight(inView.height());
  // Must follow setKeyboardHeight: what counts as visible depends on the shortened scroll view.
  scrollSelectedTextViewToVisible();
}

void SetupDeviceWiFiViewController::willHideKeyboard(const platform::Notification&) {
  wifiView_->setKeyboardHeight(0);
}

// For the password the target is the checkbox beneath the field, so that it too is brought above
// the keyboard. Both frames are already in the scroll view's coordinates, as the controls are its
// direct subviews. With neither field focused nothing moves.
void SetupDeviceWiFiViewController::scrollSelectedTextViewToVisible() {
  const auto& scrollView = wifiView_->scrollView();
  if (wifiView_->passwordField()->isFirstResponder())
    scrollView->scrollRectToVisible(wifiView_->showPasswordCheckboxView()->frame(), true);
  else if (wifiView_->otherNetworkSSIDField()->isFirstResponder())
    scrollView->scrollRectToVisible(wifiView_->otherNetworkSSIDField()->frame(), true);
}

// Fields are told apart by address. The one gaining focus makes the other give it up, so at most
// one of the two is being edited; a field that is neither is ignored.
void SetupDeviceWiFiViewController::textFieldDidBeginEditing(platform::TextField& field) {
  if (!observesFocus_) return;
  if (&field == wifiView_->passwordField().get())
    wifiView_->otherNetworkSSIDField()->resignFirstResponder();
  else if (&field == wifiView_->otherNetworkSSIDField().get())
    wifiView_->passwordField()->resignFirstResponder();
  else
    return;
  scrollSelectedTextViewToVisible();
}

// Giving up focus closes the keyboard and ends editing, which for the name field leads to
// textFieldDidEndEditing and stores the name.
std::optional<bool> SetupDeviceWiFiViewController::textFieldShouldReturn(
    platform::TextField& field) {
  field.resignFirstResponder();
  return true;
}

// Writes the typed name into the session's network, so it is still there when viewWillAppear
// refills the field after a visit to the security-type screen. The password is not stored here;
// didTapSetup reads it from its field.
void SetupDeviceWiFiViewController::textFieldDidEndEditing(platform::TextField& field) {
  if (&field != wifiView_->otherNetworkSSIDField().get()) return;
  if (const auto& network = session_->selectedWiFiNetwork()) network->setSsid(field.text());
}

void SetupDeviceWiFiViewController::didTapShowPasswordCheckbox() {
  const auto& checkboxView = wifiView_->showPasswordCheckboxView();
  const auto& passwordField = wifiView_->passwordField();
  const bool checked = checkboxView->checkbox()->checked();
  // The checkbox state is read before it is toggled. Focus is given up when the password is about
  // to be hidden, or when there is text about to be revealed; an empty hidden field keeps its
  // focus so typing can go on.
  if (passwordField->isFirstResponder() && (checked || !passwordField->text().empty()))
    passwordField->resignFirstResponder();
  checkboxView->checkbox()->toggle();
  // Uses the state after the toggle: ticked means plain text, unticked means bullets.
  passwordField->setSecureTextEntry(!checkboxView->checkbox()->checked());
}

void SetupDeviceWiFiViewController::didTapSelectNetwork() {
  if (lostHotspot()) return;
  if (auto navigation = vel_navigationController(*this))
    navigation->pushViewController(SetupDeviceSelectNetworkViewController::create(session_), true);
}

void SetupDeviceWiFiViewController::didTapSelectAuthType() {
  if (lostHotspot()) return;
  if (auto navigation = vel_navigationController(*this))
    navigation->pushViewController(
        SetupDeviceSelectNetworkAuthenticationViewController::create(session_), true);
}

// Takes localization keys, not finished text. The dialog is given a weak pointer to this
// controller as its owner.
void SetupDeviceWiFiViewController::showError(const std::string& titleKey,
                                              const std::optional<std::string>& subtitleKey) {
  auto dialog = VELAlertView::errorDialog();
  dialog->setOwner(weak_from_this());
  dialog->setTitle(AppLocalizedString(titleKey));
  if (subtitleKey) dialog->setSubtitle(AppLocalizedString(*subtitleKey));
  dialog->show();
}

void SetupDeviceWiFiViewController::didTapSetup() {
  // A set-up under way keeps its progress screen, which hears how it ends: nothing else starts.
  if (session_->isSettingUpDevice() || lostHotspot()) return;
  std::string password = wifiView_->passwordField()->text();
  // The name is read straight from its field, so one still being edited is included even though
  // textFieldDidEndEditing has not yet stored it. The network pointer is null when none was
  // chosen, and submit turns that into an outcome like any other input.
  const auto outcome = SetupWiFiForm::submit(session_->selectedWiFiNetwork().get(),
                                             wifiView_->otherNetworkSSIDField()->text(), password,
                                             session_->pinnedPublicKey());
  // Handled apart from the other failures because it has a subtitle as well as a title.
  if (outcome == SetupWiFiForm::Outcome::kEncryptionFailed)
    return showError("SETUP_WIFI_PASSWORD_ENCRYPTION_ERROR_TITLE",
                     "SETUP_WIFI_PASSWORD_ENCRYPTION_ERROR_SUBTITLE");
  // An outcome without a title key counts as success and goes on to the set-up.
  if (const auto titleKey = SetupWiFiForm::errorTitleKey(outcome)) return showError(*titleKey);

  // The progress screen is presented before the set-up starts, so it is already in place to hear
  // the result, even one that comes at once.
  SetupDeviceFinishViewController::create(session_)->presentInViewController(shared_from_this());
  session_->setUpDevice();
}

// Has to name the same four actions as performAction, so that the targets added in loadView are
// accepted and then handled.
bool SetupDeviceWiFiViewController::canPerformAction(std::string_view action,
                                                     const platform::Responder* sender) const {
  return action == kSetupAction || action == kSelectNetworkAction ||
         action == kSelectAuthTypeAction || action == kShowPasswordAction ||
         ViewController::canPerformAction(action, sender);
}

void SetupDeviceWiFiViewController::performAction(std::string_view action,
                                                  platform::Responder* sender) {
  if (action == kSetupAction) return didTapSetup();
  if (action == kSelectNetworkAction) return didTapSelectNetwork();
  if (action == kSelectAuthTypeAction) return didTapSelectAuthType();
  if (action == kShowPasswordAction) return didTapShowPasswordCheckbox();
  ViewController::performAction(action, sender);
}
