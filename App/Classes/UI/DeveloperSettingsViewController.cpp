/*
 * Lists the environments in a table and ticks the one stored in the user defaults. The row index
 * serves as the environment number throughout: it picks the name, is compared with the stored
 * value and goes to the manager. A tap passes the number to the manager, stores it, reloads the
 * table so that the tick moves, and closes the screen.
 */
#include "App/Classes/UI/DeveloperSettingsViewController.h"

#include <array>

#include "App/Classes/UI/AppResources.h"
#include "idle-screen/HalcrestManager.h"
#include "platform/core/Assert.h"
#include "platform/core/Format.h"
#include "platform/ui/ImageView.h"

namespace {

// Row index = environment number.
constexpr std::array<const char*, 4> kEnvironmentNames{"Dogfood", "Staging", "Developer",
                                                       "Production"};

// Accepts rows 0 to 3. Both table callbacks call it before they use the row, as an index or as a
// number to store.
void assertEnvironmentRow(std::int32_t row) {
  PLATFORM_ASSERT(row >= 0 && row < static_cast<std::int32_t>(kEnvironmentNames.size()),
                  platform::format("Invalid row for environment section: %d", row));
}

}  // namespace

std::shared_ptr<DeveloperSettingsViewController> DeveloperSettingsViewController::create(
    std::shared_ptr<platform::UserDefaults> defaults) {
  // Only create replaces null; code that calls the constructor directly has to pass real defaults.
  return std::make_shared<DeveloperSettingsViewController>(
      defaults ? std::move(defaults) : platform::UserDefaults::standard());
}

DeveloperSettingsViewController::DeveloperSettingsViewController(
    std::shared_ptr<platform::UserDefaults> defaults)
    : PlainTableViewController(platform::TableViewStyle::Grouped), defaults_(std::move(defaults)) {}

void DeveloperSettingsViewController::loadView() {
  PlainTableViewController::loadView();
  title.set(std::string("Select an environment"));
}

std::int32_t DeveloperSettingsViewController::numberOfRowsInSection(platform::TableView&,
                                                                    std::int32_t) {
  // The section is ignored, as the table is meant to have a single list.
  return static_cast<std::int32_t>(kEnvironmentNames.size());
}

std::shared_ptr<platform::TableViewCell> DeveloperSettingsViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  assertEnvironmentRow(indexPath.row);
  auto cell = tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier);
  if (!cell) {
    cell = platform::View::make<platform::TableViewCell>({}, platform::TableViewCellStyle::Default,
                                                         kReuseIdentifier);
  }
  cell->textLabel()->setText(kEnvironmentNames[static_cast<std::size_t>(indexPath.row)]);
  std::shared_ptr<platform::ImageView> checkmark;
  if (defaults_->integerForKey(kEnvironmentKey) == indexPath.row) {
    checkmark = platform::View::make<platform::ImageView>();
    checkmark->setImage(AppImageNamed("list_checkmark"));
    checkmark->sizeToFit();
  }
  // Set on each pass, even to null: a reused cell may still carry the tick of the row it showed
  // before.
  cell->setAccessoryView(checkmark);
  return cell;
}

bool DeveloperSettingsViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                              platform::IndexPath indexPath) {
  assertEnvironmentRow(indexPath.row);
  tableView.deselectRowAtIndexPath(indexPath, true);
  // Without a manager the choice is still stored and ticked.
  if (const auto manager = HalcrestManager::sharedInstance())
    manager->setEnvironment(indexPath.row);
  // The manager only keeps the choice in memory; stored here, the check mark shows it.
  defaults_->setInteger(kEnvironmentKey, indexPath.row);
  // Comes after the store, because the cells read the choice from the defaults as they are filled.
  tableView.reloadData();
  // The screen is closed by whoever presented it; if nobody did, it stays.
  if (const auto presenting = presentingViewController()) presenting->dismissViewController(true);
  return true;
}
