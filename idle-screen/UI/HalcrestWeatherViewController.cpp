/*
 * Shows the weather settings as a table and writes each edit straight back. The constructor copies
 * the stored settings into members, the table callbacks build rows from those members, and every
 * edit changes the members first, then the table, or the table after the save for an added place,
 * with saveSettings copying all members into the shared settings object and handing it to
 * HalcrestManager. Rows and sections are counted from locations_ and sectionCount_, so these must
 * be current before the table is told of an insertion or deletion. New places arrive by
 * notification between push and pop, while removal waits for a confirmation dialog.
 */
#include "idle-screen/UI/HalcrestWeatherViewController.h"

#include <set>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "idle-screen/HalcrestManager.h"
#include "idle-screen/UI/HalcrestSettingsResources.h"
#include "idle-screen/UI/HalcrestWeatherLocationSearchViewController.h"
#include "idle-screen/UserSettingsLookup.h"
#include "platform/core/Assert.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Switch.h"
#include "ui-toolkit/dialogs/VELAlertView.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

namespace {

// One reuse identifier per kind of row. The two switch rows need their own, because a switch's
// handler is bound when its cell is made and would otherwise turn up in the wrong row.
constexpr const char* kWeatherToggleCell = "WeatherToggleCell";
constexpr const char* kLocationCell = "LocationCell";
constexpr const char* kAddLocationCell = "AddLocation";
constexpr const char* kTemperatureCell = "TemperatureFormatPreference";
constexpr const char* kDeviceLocationCell = "KestrelboxLocation";
// The weather switch's section plus the three that didChangeWeatherSwitchValue inserts or deletes;
// the two places have to agree.
constexpr int kSectionsWithWeather = 4;

// The lookup result is dereferenced unchecked, so with the last argument true it has to yield an
// entry even for an id that was not stored before.
bool isEnabledAddingIfMissing(halcrest::UserSettings& settings, int32_t settingId) {
  return halcrest::settingWithSettingId(settings, settingId, true)->enabled();
}

// The style only applies to a newly made cell. A reused one keeps what its last row set, so
// callers must set everything that varies between rows.
std::shared_ptr<platform::TableViewCell> dequeueCell(platform::TableView& tableView,
                                                     const char* identifier,
                                                     platform::TableViewCellStyle style) {
  if (auto cell = tableView.dequeueReusableCellWithIdentifier(identifier)) return cell;
  return platform::View::make<platform::TableViewCell>({}, style, identifier);
}

}  // namespace

HalcrestWeatherViewController::HalcrestWeatherViewController(
    Settings settings, halcrest::UserSettingMetadata settingMetadata)
    : settings_(std::move(settings)), settingMetadata_(std::move(settingMetadata)) {
  // Done here so that the counts are right before the table first asks. It can already save, so
  // making the controller may write settings.
  initializeDataModel();
}

HalcrestWeatherViewController::~HalcrestWeatherViewController() = default;

void HalcrestWeatherViewController::initializeDataModel() {
  auto& settings = *settings_;
  const auto& stored =
      halcrest::settingWithSettingId(settings, halcrest::WeatherLocationsId, true)->location();
  // A copy, not a reference: saveSettings clears the stored list and refills it from locations_.
  locations_.assign(stored.begin(), stored.end());
  // The unit is stored as two flags. Fahrenheit is checked second and wins if both are on; with
  // neither on, the member keeps its value, which is Celsius in a new controller.
  if (isEnabledAddingIfMissing(settings, halcrest::WeatherFormatCId)) temperatureFormat_ = kCelsius;
  if (isEnabledAddingIfMissing(settings, halcrest::WeatherFormatFId))
    temperatureFormat_ = kFahrenheit;
  weatherEnabled_ = isEnabledAddingIfMissing(settings, halcrest::WeatherId);
  sectionCount_ = weatherEnabled_ ? kSectionsWithWeather : 1;
  useKestrelboxLocation_ = true;
  // A device-location setting never stored reads as off like one stored off: both are shown,
  // and stored, on.
  if (!isEnabledAddingIfMissing(settings, halcrest::WeatherDeviceLocationId)) saveSettings();
}

void HalcrestWeatherViewController::saveSettings() {
  auto& settings = *settings_;
  halcrest::setEnabledForSettingId(settings, weatherEnabled_, halcrest::WeatherId);
  auto* places = halcrest::settingWithSettingId(settings, halcrest::WeatherLocationsId, true);
  // Without clearing, the list would be appended to itself: two stored places and three in
  // locations_ would give five.
  places->clear_location();
  for (const auto& location : locations_) *places->add_location() = location;
  halcrest::setEnabledForSettingId(settings, useKestrelboxLocation_,
                                   halcrest::WeatherDeviceLocationId);
  // Exactly one of the two flags ends up on for either unit: with kFahrenheit the Celsius flag is
  // stored false and the Fahrenheit flag true.
  halcrest::setEnabledForSettingId(settings, temperatureFormat_ == kCelsius,
                                   halcrest::WeatherFormatCId);
  halcrest::setEnabledForSettingId(settings, temperatureFormat_ == kFahrenheit,
                                   halcrest::WeatherFormatFId);
  // Comes after all the setters so that the manager receives the complete set, not a partly
  // updated one.
  HalcrestManager::sharedInstance()->saveSettings(settings);
}

void HalcrestWeatherViewController::loadView() {
  HalcrestSettingsBaseViewController::loadView();
  hideLeadingSectionSpacing();
  title.set(AppLocalizedString("HALCREST_OPTION_WEATHER"));
}

bool HalcrestWeatherViewController::controllerDidPush(bool /*animated*/) {
  // The handler holds the controller weakly, so the registration does not keep it alive. The token
  // is kept in a member because controllerWillPop ends the observation through it.
  locationObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      kWeatherLocationAdded,
      [weak = weakSelf<HalcrestWeatherViewController>()](const platform::Notification& note) {
        if (const auto self = weak.lock()) self->didAddWeatherLocation(note);
      });
  return true;
}

bool HalcrestWeatherViewController::controllerWillPop(bool /*animated*/) {
  locationObserver_.reset();
  return true;
}

void HalcrestWeatherViewController::didAddWeatherLocation(
    const platform::Notification& notification) {
  // The new place travels as the notification's sender; a sender of another type gives null and is
  // ignored.
  const auto* location = notification.senderAs<halcrest::Location>();
  if (!location) return;
  std::int32_t row = 0;
  {
    // Covers the duplicate check and the append as one step. The scope ends before the save and
    // the table insertion, so neither runs with the mutex held.
    const std::lock_guard lock(locationsLock_);
    for (const auto& listed : locations_) {
      // Places are compared by name alone: a second one with the same name is dropped, whatever
      // its other fields hold, and nothing is saved.
      if (listed.locationname() == location->locationname()) return;
    }
    locations_.push_back(*location);
    // The new place is the last one: with two places listed before, the size is now three and the
    // row is 2, which pushes the add row down to 3.
    row = static_cast<std::int32_t>(locations_.size()) - 1;
  }
  saveSettings();
  // The places' rows are only there while weather is on.
  if (weatherEnabled_ && isViewLoaded()) {
    // The place is already in locations_, so numberOfRowsInSection reports the count the table
    // expects after one insertion.
    tableView()->insertRowsAtIndexPaths({{kLocationsSection, row}},
                                        platform::TableViewRowAnimation::Bottom);
  }
}

// Makes a switch that calls the given member function when its value changes. The weak pointer
// avoids a cycle, since the switch sits in a cell of this controller's own table. The cast in the
// handler holds because it is attached only to the Switch made here.
std::shared_ptr<platform::Switch> HalcrestWeatherViewController::makeSwitch(
    void (HalcrestWeatherViewController::*action)(platform::Switch&)) {
  auto toggle = platform::View::make<platform::Switch>({{0, 0}, platform::Switch::kSize});
  toggle->addHandler(
      [weak = weakSelf<HalcrestWeatherViewController>(), action](platform::Control& sender) {
        if (const auto self = weak.lock())
          ((*self).*action)(static_cast<platform::Switch&>(sender));
      },
      platform::ControlEventValueChanged);
  return toggle;
}

void HalcrestWeatherViewController::didChangeWeatherSwitchValue(platform::Switch& sender) {
  // An event that brings no new value must stop here, or the three sections would be inserted or
  // deleted a second time.
  if (sender.isOn() == weatherEnabled_) return;
  weatherEnabled_ = sender.isOn();
  sectionCount_ = weatherEnabled_ ? kSectionsWithWeather : 1;
  auto& table = *tableView();
  const std::set<std::int32_t> weatherSections{kLocationsSection, kTemperatureSection,
                                               kDeviceLocationSection};
  // The changes are batched so that the table compares its sections with sectionCount_ only at the
  // end: switching on goes from 1 to 1 + 3 = 4, switching off from 4 to 4 - 3 = 1. sectionCount_
  // is therefore set before the batch.
  table.beginUpdates();
  // Reloaded because its footer, the hint to enable weather, is present only while weather is off.
  table.reloadSections({kWeatherSection}, platform::TableViewRowAnimation::None);
  if (weatherEnabled_) {
    table.insertSections(weatherSections, platform::TableViewRowAnimation::Bottom);
  } else {
    table.deleteSections(weatherSections, platform::TableViewRowAnimation::Top);
  }
  table.endUpdates();
  saveSettings();
}

// Unlike the weather switch, this one needs no table update: no row count, header or footer
// depends on its value.
void HalcrestWeatherViewController::didChangeKestrelboxLocationSwitchValue(
    platform::Switch& sender) {
  if (sender.isOn() == useKestrelboxLocation_) return;
  useKestrelboxLocation_ = sender.isOn();
  saveSettings();
}

void HalcrestWeatherViewController::removeLocationAtIndex(std::int32_t index) {
  const auto count = static_cast<std::int32_t>(locations_.size());
  PLATFORM_ASSERT(index >= 0 && index < count,
                  platform::format("Index out of bounds row:%d; Total locations:%d", index, count));
  // The dialog's action keeps only the row index and a weak pointer, so the controller may go away
  // while the question is open. removeLocation checks the index again when the answer comes.
  auto dialog = VELAlertView::confirmationDialog(
      VELModalView::Action([weak = weakSelf<HalcrestWeatherViewController>(), index] {
        if (const auto self = weak.lock()) self->removeLocation(index);
      }),
      AppLocalizedString("HALCREST_CONFIRM_WEATHER_REMOVE_LOCATION"), std::string(), true);
  dialog->setTitle(AppLocalizedFormat("HALCREST_CONFIRM_WEATHER_REMOVE_LOCATION_TITLE_FORMAT",
                                      locations_[static_cast<size_t>(index)].locationname()));
  dialog->show();
}

void HalcrestWeatherViewController::removeLocation(std::int32_t index) {
  // The list may have changed while the dialog was up.
  if (index >= static_cast<std::int32_t>(locations_.size())) return;
  // Erased before the table is told: with three places the section had four rows, and it must
  // report three by the time one row is deleted.
  locations_.erase(locations_.begin() + index);
  tableView()->deleteRowsAtIndexPaths({{kLocationsSection, index}},
                                      platform::TableViewRowAnimation::Automatic);
  saveSettings();
}

void HalcrestWeatherViewController::presentLocationSearch() {
  // The search gets the same settings object, not a copy, so both controllers work on one state.
  auto search =
      std::make_shared<HalcrestWeatherLocationSearchViewController>(settings_, settingMetadata_);
  // Presented from the navigation controller if there is one, otherwise from this controller
  // itself.
  if (const auto navigation = navigationController()) {
    navigation->presentViewController(search, true);
  } else {
    presentViewController(search, true);
  }
}

// The format doubles as the row number in its section. Both rows are reloaded because the
// checkmark leaves one as it appears on the other.
void HalcrestWeatherViewController::chooseTemperatureFormat(int format) {
  temperatureFormat_ = format;
  tableView()->reloadRowsAtIndexPaths(
      {{kTemperatureSection, kCelsius}, {kTemperatureSection, kFahrenheit}},
      platform::TableViewRowAnimation::None);
  saveSettings();
}

// Table.

std::optional<std::int32_t> HalcrestWeatherViewController::numberOfSectionsInTableView(
    platform::TableView& /*tableView*/) {
  return sectionCount_;
}

std::int32_t HalcrestWeatherViewController::numberOfRowsInSection(
    platform::TableView& /*tableView*/, std::int32_t section) {
  switch (section) {
    case kLocationsSection:
      // One extra row for adding a place: an empty list gives 1 row, three places give 4.
      return static_cast<std::int32_t>(locations_.size()) + 1;
    case kTemperatureSection:
      return 2;
    // The weather switch and the device-location switch have one row each.
    default:
      return 1;
  }
}

std::shared_ptr<platform::TableViewCell> HalcrestWeatherViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  switch (indexPath.section) {
    case kWeatherSection:
      return weatherSwitchCellForTableView(tableView);
    case kLocationsSection:
      // Rows 0 to size - 1 are places and the row at size is the add row. didSelectRowAtIndexPath
      // splits them the same way, so the two tests must change together.
      if (indexPath.row < static_cast<std::int32_t>(locations_.size()))
        return locationCellForTableView(tableView, indexPath.row);
      return addLocationCellForTableView(tableView);
    case kTemperatureSection:
      return temperaturePreferenceCellForTableView(tableView, indexPath.row);
    default:
      return kestrelboxLocationCellForTableView(tableView);
  }
}

std::shared_ptr<platform::TableViewCell>
HalcrestWeatherViewController::weatherSwitchCellForTableView(platform::TableView& tableView) {
  auto cell = tableView.dequeueReusableCellWithIdentifier(kWeatherToggleCell);
  if (!cell) {
    cell = platform::View::make<platform::TableViewCell>({}, platform::TableViewCellStyle::Value1,
                                                         kWeatherToggleCell);
    // The switch is made with the cell, so its handler is attached once and not again on each
    // reuse.
    cell->setAccessoryView(makeSwitch(&HalcrestWeatherViewController::didChangeWeatherSwitchValue));
  }
  // The value is set on every call, for reused cells too. The cast relies on this identifier being
  // used only for cells made here, whose accessory is a Switch.
  std::static_pointer_cast<platform::Switch>(cell->accessoryView())->setOn(weatherEnabled_);
  cell->textLabel()->setText(AppLocalizedString("HALCREST_OPTION_WEATHER"));
  return cell;
}

std::shared_ptr<platform::TableViewCell> HalcrestWeatherViewController::locationCellForTableView(
    platform::TableView& tableView, std::int32_t index) {
  auto cell = dequeueCell(tableView, kLocationCell, platform::TableViewCellStyle::Default);
  cell->textLabel()->setText(locations_[static_cast<size_t>(index)].locationname());
  // Only a picture: the removal is started by selecting the row.
  cell->setAccessoryView(halcrestSettingsImageView("remove_icon"));
  return cell;
}

std::shared_ptr<platform::TableViewCell> HalcrestWeatherViewController::addLocationCellForTableView(
    platform::TableView& tableView) {
  auto cell = dequeueCell(tableView, kAddLocationCell, platform::TableViewCellStyle::Default);
  cell->textLabel()->setText(AppLocalizedString("HALCREST_WEATHER_ADD_LOCATION"));
  // The accent colour cannot leak into the place rows, which never set a text colour, because they
  // use another identifier.
  cell->textLabel()->setTextColor(AppAccentColor());
  return cell;
}

std::shared_ptr<platform::TableViewCell>
HalcrestWeatherViewController::temperaturePreferenceCellForTableView(platform::TableView& tableView,
                                                                     int format) {
  auto cell = dequeueCell(tableView, kTemperatureCell, platform::TableViewCellStyle::Value1);
  cell->textLabel()->setText(
      AppLocalizedString(format == kCelsius ? "HALCREST_WEATHER_TEMPERATURE_FORMAT_CELSIUS"
                                            : "HALCREST_WEATHER_TEMPERATURE_FORMAT_FARHENHEIT"));
  const bool chosen = format == temperatureFormat_;
  // Both outcomes are written out, since the two temperature rows share an identifier: a reused
  // cell may still carry the other row's checkmark and accent colour. The null accessory and the
  // black text clear them.
  cell->setAccessoryView(chosen ? halcrestSettingsImageView("list_checkmark") : nullptr);
  cell->textLabel()->setTextColor(chosen ? AppAccentColor() : platform::Color::black());
  return cell;
}

std::shared_ptr<platform::TableViewCell>
HalcrestWeatherViewController::kestrelboxLocationCellForTableView(platform::TableView& tableView) {
  auto cell = tableView.dequeueReusableCellWithIdentifier(kDeviceLocationCell);
  if (!cell) {
    cell = platform::View::make<platform::TableViewCell>({}, platform::TableViewCellStyle::Value1,
                                                         kDeviceLocationCell);
    // Bound to the device-location handler when the cell is made, the same pattern as the weather
    // switch's cell.
    cell->setAccessoryView(
        makeSwitch(&HalcrestWeatherViewController::didChangeKestrelboxLocationSwitchValue));
  }
  std::static_pointer_cast<platform::Switch>(cell->accessoryView())->setOn(useKestrelboxLocation_);
  cell->textLabel()->setText(AppLocalizedString("HALCREST_WEATHER_USE_KESTRELBOX_LOCATIONS"));
  return cell;
}

std::optional<std::string> HalcrestWeatherViewController::titleForHeaderInSection(
    platform::TableView& /*tableView*/, std::int32_t section) {
  switch (section) {
    case kLocationsSection:
      return AppLocalizedString("HALCREST_WEATHER_LOCATION_HEADER");
    case kTemperatureSection:
      return AppLocalizedString("HALCREST_WEATHER_TEMPERATURE_FORMAT_PREFERENCE_HEADER");
    default:
      return std::nullopt;
  }
}

std::optional<std::string> HalcrestWeatherViewController::titleForFooterInSection(
    platform::TableView& /*tableView*/, std::int32_t section) {
  // Depends on weatherEnabled_, so that section has to be reloaded when the switch changes.
  if (section == kWeatherSection && !weatherEnabled_)
    return AppLocalizedString("HALCREST_WEATHER_ENABLE");
  if (section == kDeviceLocationSection)
    return AppLocalizedString("HALCREST_WEATHER_USE_KESTRELBOX_LOCATIONS_FOOTER");
  return std::nullopt;
}

bool HalcrestWeatherViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                            platform::IndexPath indexPath) {
  // Deselected first, so a row does not stay highlighted under the dialog or the search. For the
  // two switch rows this is all a tap does; their switches report changes themselves.
  tableView.deselectRowAtIndexPath(indexPath, true);
  if (indexPath.section == kLocationsSection) {
    if (indexPath.row < static_cast<std::int32_t>(locations_.size())) {
      removeLocationAtIndex(indexPath.row);
    } else {
      presentLocationSearch();
    }
  } else if (indexPath.section == kTemperatureSection) {
    // Row 0 is kCelsius and row 1 kFahrenheit, so the row passes directly as the format.
    chooseTemperatureFormat(indexPath.row);
  }
  return true;
}
