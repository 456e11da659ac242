#include "App/Classes/UI/DeviceNameViewController.h"

#include <algorithm>
#include <string_view>

#include "App/Classes/UI/AppResources.h"
#include "platform/text/Utf16.h"
#include "ui-toolkit/dialogs/VELAlertView.h"

namespace {

// The platform's white space without line breaks: tab and the space separators.
bool isWhitespace(char16_t unit) {
  return unit == u'\t' || unit == u' ' || unit == u'\u00A0' || unit == u'\u1680' ||
         (unit >= u'\u2000' && unit <= u'\u200A') || unit == u'\u202F' || unit == u'\u205F' ||
         unit == u'\u3000';
}

// The C0 and C1 controls, DEL among them.
bool isControlCharacter(char16_t unit) {
  return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F);
}

// A name reaches the device without control characters: each, a pasted tab say, is a space.
std::u16string trimmedDeviceName(std::u16string_view typed) {
  std::u16string text(typed);
  std::replace_if(text.begin(), text.end(), isControlCharacter, u' ');
  std::size_t start = 0;
  std::size_t end = text.size();
  while (start < end && isWhitespace(text[start])) ++start;
  while (end > start && isWhitespace(text[end - 1])) --end;
  return std::u16string(text.substr(start, end - start));
}

void showError(const std::string& titleKey, const std::string& subtitleKey) {
  const auto dialog = VELAlertView::errorDialog();
  dialog->setTitle(AppLocalizedString(titleKey));
  dialog->setSubtitle(AppLocalizedString(subtitleKey));
  dialog->show();
}

}  // namespace

std::shared_ptr<DeviceNameView> DeviceNameViewController::deviceNameView() {
  return std::static_pointer_cast<DeviceNameView>(view());
}

void DeviceNameViewController::loadView() {
  auto view = platform::View::make<DeviceNameView>();
  view->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                            platform::AutoresizingFlexibleHeight);
  view->nameField()->setPlaceholder(AppLocalizedString("DEVICE_NAME_FIELD_PLACEHOLDER"));
  const auto self = std::static_pointer_cast<DeviceNameViewController>(shared_from_this());
  view->nameField()->setDelegate(std::weak_ptr<platform::TextFieldDelegate>(self));
  setView(view);
}

void DeviceNameViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  title.set(AppLocalizedString("DEVICE_NAME_TITLE"));
}

void DeviceNameViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  // Uncovered again by a screen it presented (the Wi-Fi hotspot lost and found, a failed
  // rename's overlay), it keeps what the user typed.
  if (!presentedViewController()) deviceNameView()->nameField()->setText(name_);
}

void DeviceNameViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  deviceNameView()->nameField()->becomeFirstResponder();
}

bool DeviceNameViewController::saveCurrentNameIfValid() {
  const std::u16string name =
      trimmedDeviceName(platform::utf16FromUtf8(deviceNameView()->nameField()->text()));
  if (name.empty()) {
    showError("DEVICE_NAME_NO_NAME_ERROR_TITLE", "DEVICE_NAME_NO_NAME_ERROR_SUBTITLE");
    return false;
  }
  if (name.size() > kMaxNameLength) {
    showError("DEVICE_NAME_TOO_LONG_ERROR_TITLE", "DEVICE_NAME_TOO_LONG_ERROR_SUBTITLE");
    return false;
  }
  name_ = platform::utf8FromUtf16(name);
  return true;
}

std::optional<bool> DeviceNameViewController::textFieldShouldReturn(
    platform::TextField& /*field*/) {
  didTapDone();
  return false;
}
