/*
 * Drives a one-section table in which a displayed position is first mapped to a Row, and that Row
 * then picks the label, the detail text and the screen to open. The mapping is needed because the
 * time format row is left out when showTimeFormat() is false, so a position and its Row can
 * differ. Detail texts are read from device_ as cells are filled, and refresh() reloads the table
 * when the screen appears, when another device is set and when a device update arrives. Screens
 * for tapped rows and the feedback screen all go through push().
 */
#include "App/Classes/UI/SettingsDeviceViewController.h"

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/SettingsDeviceNameViewController.h"
#include "App/Classes/UI/SettingsFeedbackViewController.h"
#include "App/Classes/UI/SettingsGeneralViewController.h"
#include "App/Classes/UI/SettingsLocaleViewController.h"
#include "App/Classes/UI/SettingsTimeFormat.h"
#include "internal/AppUISupport.h"
#include "platform/core/Assert.h"
#include "platform/core/Format.h"
#include "platform/ui/ImageView.h"
#include "ui-toolkit/common/VELIdiom.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

namespace {

// Counts the Row values with time format included, so it has to grow with the enum. Code that
// leaves that row out takes one off.
constexpr std::int32_t kRowCount = 6;
constexpr long kTimeFormatNotReported = -1;

// The switch has no default case, so a compiler can warn when a new Row has no label key.
const char* deviceSettingLabelKey(SettingsDeviceViewController::Row row) {
  switch (row) {
    case SettingsDeviceViewController::kRowName:
      return "DEVICE_SETTINGS_NAME";
    case SettingsDeviceViewController::kRowNetwork:
      return "DEVICE_SETTINGS_NETWORK";
    case SettingsDeviceViewController::kRowTimeZone:
      return "DEVICE_SETTINGS_TIME_ZONE";
    case SettingsDeviceViewController::kRowLocale:
      return "DEVICE_SETTINGS_LOCALE";
    case SettingsDeviceViewController::kRowTimeFormat:
      return "DEVICE_SETTINGS_TIME_FORMAT";
    case SettingsDeviceViewController::kRowGeneral:
      return "DEVICE_SETTINGS_GENERAL";
  }
  return "";
}

// Runs only for a cell that was just created. A reused cell keeps this arrow, these colours and
// these fonts, so whatever differs between rows has to be set in cellForRowAtIndexPath instead.
void styleNewCell(platform::TableViewCell& cell) {
  auto arrow = platform::View::make<platform::ImageView>();
  arrow->setImage(AppImageNamed("list_arrow"));
  arrow->sizeToFit();
  cell.setAccessoryView(arrow);
  cell.textLabel()->setTextColor(platform::Color::black());
  cell.detailTextLabel()->setTextColor(AppAccentColor());
  if (VELIsPadIdiom()) {
    // A lookup by name can come back empty, and the label then keeps the font it already has.
    if (auto font = platform::Font::withName("Helvetica Neue", 17))
      cell.textLabel()->setFont(*font);
    if (auto font = platform::Font::withName("HelveticaNeue-Light", 17))
      cell.detailTextLabel()->setFont(*font);
  } else {
    cell.textLabel()->setFont(platform::Font::systemFont(16));
    cell.detailTextLabel()->setFont(platform::Font::systemFont(15));
  }
}

}  // namespace

std::shared_ptr<SettingsDeviceViewController> SettingsDeviceViewController::create(
    std::shared_ptr<SetupPlixDevice> device, std::shared_ptr<const DeviceScreenContext> context) {
  return std::make_shared<SettingsDeviceViewController>(std::move(device), std::move(context));
}

SettingsDeviceViewController::SettingsDeviceViewController(
    std::shared_ptr<SetupPlixDevice> device, std::shared_ptr<const DeviceScreenContext> context)
    : PlainTableViewController(platform::TableViewStyle::Plain),
      device_(std::move(device)),
      context_(std::move(context)) {}

bool SettingsDeviceViewController::showTimeFormat() const {
  return DeviceSupportsTimeFormatSetting(*device_);
}

void SettingsDeviceViewController::viewDidLoad() {
  PlainTableViewController::viewDidLoad();
  tableView()->setBackgroundColor(AppBackgroundColor());
  footerView_ = platform::View::make<SettingsDeviceFooterButtonView>();
  footerView_->setFrame({{0, 0}, footerView_->sizeThatFits(tableView()->bounds().size)});
  // This screen owns the footer and so its button; a handler holding a strong pointer back would
  // form a cycle and keep both alive. With the weak pointer, a tap after the screen is gone does
  // nothing. shared_from_this() needs a screen already owned by a shared_ptr, as create() makes
  // it.
  std::weak_ptr<platform::ViewController> weakSelf = shared_from_this();
  footerView_->feedbackButton()->addHandler(
      [weakSelf](platform::Control&) {
        if (const auto self =
                std::static_pointer_cast<SettingsDeviceViewController>(weakSelf.lock())) {
          self->didTapFeedback();
        }
      },
      platform::ControlEventTouchUpInside);
  // Held in a member so that the listener stays with the screen; its updates take the same path as
  // setDevice().
  deviceUpdates_ = app_ui::followDeviceUpdates(*this, &SettingsDeviceViewController::refresh);
}

void SettingsDeviceViewController::viewWillAppear(bool animated) {
  PlainTableViewController::viewWillAppear(animated);
  refresh();
}

void SettingsDeviceViewController::setDevice(std::shared_ptr<SetupPlixDevice> device) {
  device_ = std::move(device);
  refresh();
}

// Works before the view is loaded: the title is set either way, and the reload is skipped while
// there is no table. A reload also asks for the row count again, so the time format row can come
// or go with the device.
void SettingsDeviceViewController::refresh() {
  title.set(device_->friendlyName());
  if (tableView()) tableView()->reloadData();
}

void SettingsDeviceViewController::didTapFeedback() {
  push(SettingsFeedbackViewController::create(device_));
}

std::int32_t SettingsDeviceViewController::numberOfRowsInSection(platform::TableView&,
                                                                 std::int32_t section) {
  PLATFORM_ASSERT(section == 0,
                  platform::format("Unknown section %ld", static_cast<long>(section)));
  return showTimeFormat() ? kRowCount : kRowCount - 1;
}

SettingsDeviceViewController::Row SettingsDeviceViewController::rowForDisplayedRow(
    std::int32_t row) const {
  // Has to match the count given by numberOfRowsInSection, or a row the table displays would fail
  // the check below.
  const std::int32_t rows = showTimeFormat() ? kRowCount : kRowCount - 1;
  PLATFORM_ASSERT(row >= 0 && row < rows,
                  platform::format("Unknown row %ld", static_cast<long>(row)));
  // Without the time format row, positions from 4 on stand for the next Row: position 4 becomes 5,
  // kRowGeneral, while 0 to 3 stay as they are. With it, position and Row are equal.
  if (!showTimeFormat() && row >= kRowTimeFormat) ++row;
  return static_cast<Row>(row);
}

// A missing name, network, time zone or locale gives an empty detail. The general row still shows
// its format text, filled with an empty build version if there is none.
std::string SettingsDeviceViewController::detailText(Row row) const {
  switch (row) {
    case kRowName:
      return device_->friendlyName().value_or("");
    case kRowNetwork:
      return device_->ssid().value_or("");
    case kRowTimeZone:
      return device_->timeZone() ? device_->timeZone()->displayName().value_or("") : "";
    case kRowLocale:
      return device_->locale() ? device_->locale()->displayNameInApplicationLocale().value_or("")
                               : "";
    case kRowTimeFormat: {
      const long format = device_->timeFormat();
      // An unreported format, -1, is looked up as 0; other values are passed on unchanged.
      return PLXLocalizedStringForTimeFormat(format == kTimeFormatNotReported ? 0 : format)
          .value_or("");
    }
    case kRowGeneral:
      return AppLocalizedFormat("DEVICE_SETTINGS_BUILD_NUMBER_FMT_1",
                                device_->buildVersion().value_or(""));
  }
  return "";
}

std::shared_ptr<platform::TableViewCell> SettingsDeviceViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  PLATFORM_ASSERT(indexPath.section == 0,
                  platform::format("Unknown section %ld", static_cast<long>(indexPath.section)));
  auto cell = tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier);
  if (!cell) {
    cell = platform::View::make<platform::TableViewCell>({}, platform::TableViewCellStyle::Value1,
                                                         kReuseIdentifier);
    styleNewCell(*cell);
  }
  const Row row = rowForDisplayedRow(indexPath.row);
  // Both texts are set for new and reused cells alike, since a reused cell still holds those of
  // the row it last showed.
  cell->textLabel()->setText(AppLocalizedString(deviceSettingLabelKey(row)));
  cell->detailTextLabel()->setText(detailText(row));
  return cell;
}

std::optional<float> SettingsDeviceViewController::heightForFooterInSection(platform::TableView&,
                                                                            std::int32_t) {
  // The height is 0 until viewDidLoad has built the footer; after that it is the one fitted there
  // to the table's size.
  return footerView_ ? footerView_->frame().size.height : 0;
}

std::optional<std::shared_ptr<platform::View>> SettingsDeviceViewController::viewForFooterInSection(
    platform::TableView&, std::int32_t) {
  return std::shared_ptr<platform::View>(footerView_);
}

bool SettingsDeviceViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                           platform::IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  push(screenForRow(rowForDisplayedRow(indexPath.row)));
  return true;
}

// Gives null when the context has no maker for the Wi-Fi, time zone or time format screen. The tap
// then opens nothing, though didSelectRowAtIndexPath still returns true.
std::shared_ptr<platform::ViewController> SettingsDeviceViewController::screenForRow(Row row) {
  const auto make = [this](const DeviceScreenContext::DeviceScreenMaker& maker) {
    return maker ? maker(device_) : nullptr;
  };
  switch (row) {
    case kRowName:
      return SettingsDeviceNameViewController::create(device_);
    case kRowNetwork:
      return make(context_->wifiSettings);
    case kRowTimeZone:
      return make(context_->timeZoneSettings);
    case kRowLocale:
      return SettingsLocaleViewController::create(device_);
    case kRowTimeFormat:
      return make(context_->timeFormatSettings);
    case kRowGeneral:
      return SettingsGeneralViewController::create(device_);
  }
  return nullptr;
}

// Accepts the null that screenForRow may return, and also does nothing while this screen is not
// inside a navigation controller.
void SettingsDeviceViewController::push(
    const std::shared_ptr<platform::ViewController>& controller) {
  if (!controller) return;
  if (const auto navigation = vel_navigationController(*this))
    navigation->pushViewController(controller, true);
}
