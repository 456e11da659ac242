/*
 * Declares a view that only presents: it holds no device and attaches no actions. Its owner writes
 * the value labels and connects the check boxes, links and buttons through the accessors. Those
 * return the stored pointers by const reference, so a caller can change a control but not put
 * another in its place.
 */
#pragma once

#include <memory>
#include <string>

#include "App/Classes/UI/CheckboxView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "ui-toolkit/common/VELButton.h"

// The general page of a device's settings: build, country, MAC and IP address, the two opt-in
// check boxes, the two licence links and the offers, reboot and reset buttons, stacked in one
// centred column. The country rows show only while there is a country code.
class SettingsGeneralView : public platform::ScrollView {
 public:
  // Separates the rows, the groups and the action buttons, and is also the space above the first
  // row and below the last button.
  static constexpr float kSpacing = 20;
  // Much smaller than kSpacing, so that a value reads as belonging to the title above it.
  static constexpr float kValueGap = 3;
  // The total for left and right, not for each side: a centred column ends up with 8 at either
  // edge when the view is no wider than the narrow content width.
  static constexpr float kSideMargins = 16;
  // A lower limit only; a link whose title needs more height gets more.
  static constexpr float kMinimumLinkHeight = 44;

  // Fills the pointers below; until it has run, the accessors return null.
  void setUp(const platform::Rect& frame) override;
  // Besides setting frames it decides whether the country rows are hidden, so a new country code
  // takes effect only with a layout pass.
  void layoutSubviews() override;

  const std::shared_ptr<platform::Label>& buildVersionTitleLabel() const {
    return buildVersionTitleLabel_;
  }
  const std::shared_ptr<platform::Label>& buildVersionLabel() const { return buildVersionLabel_; }
  const std::shared_ptr<platform::Label>& countryCodeTitleLabel() const {
    return countryCodeTitleLabel_;
  }
  // Its text doubles as the switch for the country rows: an empty one hides both this label and
  // its title.
  const std::shared_ptr<platform::Label>& countryCodeLabel() const { return countryCodeLabel_; }
  const std::shared_ptr<platform::Label>& macAddressTitleLabel() const {
    return macAddressTitleLabel_;
  }
  const std::shared_ptr<platform::Label>& macAddressLabel() const { return macAddressLabel_; }
  const std::shared_ptr<platform::Label>& ipAddressTitleLabel() const {
    return ipAddressTitleLabel_;
  }
  const std::shared_ptr<platform::Label>& ipAddressLabel() const { return ipAddressLabel_; }
  const std::shared_ptr<CheckboxView>& sendCrashReportsCheckboxView() const {
    return sendCrashReportsCheckboxView_;
  }
  const std::shared_ptr<CheckboxView>& sendDeviceIDCheckboxView() const {
    return sendDeviceIDCheckboxView_;
  }
  const std::shared_ptr<platform::Button>& openSourceLicensesButton() const {
    return openSourceLicensesButton_;
  }
  const std::shared_ptr<platform::Button>& otherLicensesButton() const {
    return otherLicensesButton_;
  }
  const std::shared_ptr<VELButton>& checkForOffersButton() const { return checkForOffersButton_; }
  const std::shared_ptr<VELButton>& rebootButton() const { return rebootButton_; }
  const std::shared_ptr<VELButton>& resetButton() const { return resetButton_; }

 private:
  // The key names a localized string, which is looked up once when the control is made.
  std::shared_ptr<platform::Label> makeTitleLabel(const std::string& key);
  std::shared_ptr<platform::Label> makeValueLabel();
  std::shared_ptr<CheckboxView> makeCheckbox(const std::string& key);
  std::shared_ptr<platform::Button> makeLink(const std::string& key);
  std::shared_ptr<VELButton> makeActionButton(std::shared_ptr<VELButton> button,
                                              const std::string& key);

  // Shared with the scroll view, which also holds these controls as subviews.
  std::shared_ptr<platform::Label> buildVersionTitleLabel_;
  std::shared_ptr<platform::Label> buildVersionLabel_;
  std::shared_ptr<platform::Label> countryCodeTitleLabel_;
  std::shared_ptr<platform::Label> countryCodeLabel_;
  std::shared_ptr<platform::Label> macAddressTitleLabel_;
  std::shared_ptr<platform::Label> macAddressLabel_;
  std::shared_ptr<platform::Label> ipAddressTitleLabel_;
  std::shared_ptr<platform::Label> ipAddressLabel_;
  std::shared_ptr<CheckboxView> sendCrashReportsCheckboxView_;
  std::shared_ptr<CheckboxView> sendDeviceIDCheckboxView_;
  std::shared_ptr<platform::Button> openSourceLicensesButton_;
  std::shared_ptr<platform::Button> otherLicensesButton_;
  std::shared_ptr<VELButton> checkForOffersButton_;
  std::shared_ptr<VELButton> rebootButton_;
  std::shared_ptr<VELButton> resetButton_;
};
