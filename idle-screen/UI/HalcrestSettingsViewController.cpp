/*
 * Shows one level of the settings tree as a table and saves each change as it is made. The root
 * loads settings and tree from the manager; a nested level gets both from the screen that pushed
 * it and edits the same settings object. initializeData turns the node's children into sections_,
 * from which the table methods answer. A node that is itself a toggle gets a switch as first
 * section, and the other sections show only while that switch is on. In the state without linked
 * devices, an empty view replaces the rows.
 */
#include "idle-screen/UI/HalcrestSettingsViewController.h"

#include <algorithm>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/BannerHeaderView.h"
#include "App/Classes/UI/SpinnerView.h"
#include "idle-screen/HalcrestManager.h"
#include "idle-screen/UI/HalcrestEmptyView.h"
#include "idle-screen/UI/HalcrestMultipleSelectDeviceViewController.h"
#include "idle-screen/UI/HalcrestPhotosViewController.h"
#include "idle-screen/UI/HalcrestSelectDevicesViewController.h"
#include "idle-screen/UI/HalcrestSettingsResources.h"
#include "idle-screen/UI/HalcrestSettingsTableViewCell.h"
#include "idle-screen/UserSettingsLookup.h"
#include "platform/core/Assert.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Switch.h"
#include "ui-toolkit/dialogs/VELAlertView.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

namespace {

// Each kind of cell has its own identifier because switches and arrows are fitted only when a cell
// is made: a shared identifier could hand a row a cell with the wrong accessory.
constexpr const char* kHeaderCell = "HeaderCell";
constexpr const char* kOptionCell = "OptionCell";
constexpr const char* kRadioCell = "RadioCell";
constexpr const char* kSettingToggleCell = "ToggleCell";

// A setting that is missing from the settings counts as off.
bool isEnabledIfPresent(const halcrest::UserSettings& settings, int32_t settingId) {
  const auto* setting = halcrest::settingWithSettingId(settings, settingId);
  return setting && setting->enabled();
}

// Both the cell choice and the row height ask this before they look at the radio type, so a radio
// node with children is shown as a row that opens a screen.
bool leadsToAnotherScreen(const halcrest::UserSettingMetadata& metadata) {
  return metadata.type() == halcrest::SettingType_DevicePicker || metadata.children_size() > 0;
}

// The first node of the tree with the setting id, depth first.
const halcrest::UserSettingMetadata* findNode(const halcrest::UserSettingMetadata& tree,
                                              int32_t settingId) {
  // An unset id reads as the field's default value, so without the has_ check a search for that
  // value would match nodes that have no id.
  if (tree.has_settingid() && tree.settingid() == settingId) return &tree;
  for (const auto& child : tree.children()) {
    if (const auto* found = findNode(child, settingId)) return found;
  }
  return nullptr;
}

}  // namespace

// The view is not loaded yet, so setState only stores the state here, and loadView applies it
// later.
HalcrestSettingsViewController::HalcrestSettingsViewController(int state) : isRoot_(true) {
  setState(state);
}

// Sharing the settings pointer, not a copy of the settings, is what lets a change made here show
// on the screens below. With both values given, loadOptions has nothing to fetch.
HalcrestSettingsViewController::HalcrestSettingsViewController(Settings settings,
                                                               Metadata settingMetadata)
    : settings_(std::move(settings)), settingMetadata_(std::move(settingMetadata)) {}

HalcrestSettingsViewController::~HalcrestSettingsViewController() = default;

void HalcrestSettingsViewController::setState(int state) {
  PLATFORM_ASSERT(state == kStateNormal || state == kStateNoLinkedDevice,
                  platform::format("Invalid state for HalcrestSettingsViewController: %d", state));
  if (state == state_) return;
  state_ = state;
  // Before the view exists the state is only kept, since applying it would load the view too
  // early.
  if (isViewLoaded()) applyState();
}

void HalcrestSettingsViewController::applyState() {
  auto& table = *tableView();
  // The empty view is the table's header view, and numberOfSectionsInTableView gives 0 in this
  // state, so it stands alone.
  if (state_ == kStateNoLinkedDevice) {
    emptyView_ = HalcrestEmptyView::create(HalcrestEmptyView::kStateNoLinkedDevices);
    emptyView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                    platform::AutoresizingFlexibleHeight);
    emptyView_->setFrame(view()->bounds());
    // The controller owns the empty view and with it the handler, so a strong capture would be a
    // cycle that keeps the controller alive.
    emptyView_->primaryButton()->addHandler(
        [weak = weakSelf<HalcrestSettingsViewController>()](platform::Control&) {
          if (const auto self = weak.lock()) self->presentSelectDevicesController();
        },
        platform::ControlEventTouchUpInside);
    table.setTableHeaderView(emptyView_);
  } else {
    emptyView_.reset();
    table.setTableHeaderView(nullptr);
  }
  table.setScrollEnabled(state_ == kStateNormal);
  // The section count depends on state_, so the table must ask for it again.
  table.reloadData();
}

void HalcrestSettingsViewController::loadView() {
  HalcrestSettingsBaseViewController::loadView();
  if (settingMetadata_) title.set(settingMetadata_->title());
  updateBanner();
  // A new table already fits the normal state. applyState can call tableView() here because the
  // base class has set the view by now.
  if (state_ != kStateNormal) applyState();
}

// Makes the banner once and afterwards only changes its text. Until the root has loaded its
// metadata, the text is empty.
void HalcrestSettingsViewController::updateBanner() {
  const auto text = settingMetadata_ ? settingMetadata_->description() : std::string();
  if (!headerView_) {
    headerView_ = platform::View::make<BannerHeaderView>({}, text);
  } else {
    headerView_->setText(text);
  }
}

void HalcrestSettingsViewController::viewWillAppear(bool animated) {
  HalcrestSettingsBaseViewController::viewWillAppear(animated);
  // Runs at each appearance: with settings and metadata at hand it only rebuilds the sections,
  // which picks up edits made on a screen pushed from here.
  loadOptions();
  settingsObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      kHalcrestSettingsChanged,
      [weak = weakSelf<HalcrestSettingsViewController>()](const platform::Notification& note) {
        if (const auto self = weak.lock()) self->didChangeSettings(note);
      });
}

void HalcrestSettingsViewController::viewDidDisappear(bool animated) {
  HalcrestSettingsBaseViewController::viewDidDisappear(animated);
  // The observer is held only from viewWillAppear to here; changes posted in between reach
  // didChangeSettings, and later edits are picked up by the next appearance.
  settingsObserver_.reset();
}

void HalcrestSettingsViewController::loadOptions() {
  // A nested level has both from its constructor, and the root has them after its first successful
  // load, so the manager is asked only while one is missing.
  if (settings_ && settingMetadata_) {
    initializeData();
    return;
  }
  startSpinner();
  HalcrestManager::sharedInstance()->loadSettingsWithCompletionHandler(
      [weak = weakSelf<HalcrestSettingsViewController>()](
          const std::optional<halcrest::UserSettings>& settings,
          const std::optional<Metadata>& metadata, const std::optional<platform::Error>& error) {
        const auto self = weak.lock();
        if (!self) return;
        // Stopped before the outcome is looked at, so that the spinner goes away on failure as
        // well.
        self->stopSpinner();
        // All three must be in order: a missing value without an error is treated as a failure
        // too.
        if (error || !settings || !metadata) {
          self->showLoadingError();
          return;
        }
        // This object is the one that screens pushed from here will share.
        self->settings_ = std::make_shared<halcrest::UserSettings>(*settings);
        self->settingMetadata_ = *metadata;
        self->initializeData();
      });
}

// Without settings there is nothing to show, so the choice is to leave the screen or to load
// again. Both actions hold the controller weakly, as the alert may outlive it.
void HalcrestSettingsViewController::showLoadingError() {
  auto alert = VELAlertView::errorDialogWithDefaultAcknowledgeAction(false);
  alert->setTitle(AppLocalizedString("HALCREST_SETTINGS_LOADING_ERROR"));
  alert->setTarget(shared_from_this());
  const auto weak = weakSelf<HalcrestSettingsViewController>();
  alert->addTitle(AppLocalizedString("HALCREST_CANCEL_BUTTON"), VELModalView::Action([weak] {
                    const auto self = weak.lock();
                    if (!self) return;
                    if (const auto navigation = self->navigationController())
                      navigation->popViewController(true);
                  }));
  alert->addTitle(AppLocalizedString("HALCREST_RETRY_BUTTON"), VELModalView::Action([weak] {
                    if (const auto self = weak.lock()) self->loadOptions();
                  }));
  alert->setKeyRoles({VELAlertView::KeyRole::Cancel, VELAlertView::KeyRole::TryAgain});
  alert->show();
}

void HalcrestSettingsViewController::startSpinner() {
  // Stops an earlier spinner first, so that a second load does not leave one running that no
  // member points to.
  halcrestStopSpinner(spinner_);
  spinner_ = halcrestStartSpinnerInView(*tableView());
}

void HalcrestSettingsViewController::stopSpinner() {
  halcrestStopSpinner(spinner_);
}

// Rebuilds sections_ from the current node and reloads the table. Needs settings_ and
// settingMetadata_ to be set. Running it again is harmless, as the sections are cleared first.
void HalcrestSettingsViewController::initializeData() {
  const auto& node = *settingMetadata_;
  title.set(node.title());
  updateBanner();
  sections_.clear();
  hasTopLevelToggleSetting_ = node.type() == halcrest::SettingType_Toggle;
  if (hasTopLevelToggleSetting_) {
    hideLeadingSectionSpacing();
    // The node itself becomes the only row of section 0, ahead of its children;
    // changeTopLevelSetting counts on the dependent sections starting at 1.
    sections_.emplace_back(node, false);
    // A reload never turns the switch off.
    topLevelSettingEnabled_ =
        topLevelSettingEnabled_ || isEnabledIfPresent(*settings_, node.settingid());
  }
  // Neighbouring plain children share a section, while each radio list has its own. Children A, B,
  // list R with options r1 and r2, then C give three sections: A and B; r1 and r2 under R's title;
  // C.
  std::optional<HalcrestSettingsSectionData> current;
  bool currentIsRadioList = false;
  for (const auto& child : node.children()) {
    const bool isRadioList = child.type() == halcrest::SettingType_RadioList;
    if (isRadioList) {
      if (current) sections_.push_back(std::move(*current));
      // The optional still holds the moved-from section at this point; emplace replaces it with a
      // new one.
      current.emplace(child, true);
    } else if (!current) {
      current.emplace(child, false);
    } else {
      // A plain child after a radio list must not join the list's options, so the list is closed
      // and an untitled section begun.
      if (currentIsRadioList) {
        sections_.push_back(std::move(*current));
        current.emplace();
      }
      current->row.push_back(child);
    }
    currentIsRadioList = isRadioList;
  }
  // The loop stores a section only when the next one begins, so the last one is still waiting
  // here.
  if (current && !current->row.empty()) sections_.push_back(std::move(*current));
  tableView()->reloadData();
}

void HalcrestSettingsViewController::didChangeSettings(const platform::Notification& notification) {
  const auto* settings =
      notification.userInfoValue<halcrest::UserSettings>(kHalcrestSettingsChangedKey);
  const auto* metadata = notification.userInfoValue<Metadata>(kHalcrestSettingMetadataChangedKey);
  // A notification that lacks either value changes nothing, so settings and tree are replaced
  // together or not at all.
  if (!settings || !metadata) return;
  // In place, so that every settings screen keeps editing the same object.
  if (settings_) {
    *settings_ = *settings;
  } else {
    settings_ = std::make_shared<halcrest::UserSettings>(*settings);
  }
  // The notification carries the whole tree: a nested level takes its node from it, found by
  // setting id, and keeps the one it has when the tree holds none.
  if (isRoot_ || !settingMetadata_) {
    settingMetadata_ = *metadata;
  } else if (const auto* node = settingMetadata_->has_settingid()
                                    ? findNode(*metadata, settingMetadata_->settingid())
                                    : nullptr) {
    // The node lies in the notification's tree, not in settingMetadata_, so the assignment does
    // not overwrite its own source.
    settingMetadata_ = *node;
  }
  initializeData();
}

// Table.

std::optional<std::int32_t> HalcrestSettingsViewController::numberOfSectionsInTableView(
    platform::TableView& /*tableView*/) {
  if (state_ == kStateNoLinkedDevice) return 0;
  // While the top-level switch is off only its own section is shown. sections_ keeps the others,
  // so they can come back without a rebuild.
  if (hasTopLevelToggleSetting_ && !topLevelSettingEnabled_) return 1;
  return static_cast<std::int32_t>(sections_.size());
}

std::int32_t HalcrestSettingsViewController::numberOfRowsInSection(
    platform::TableView& /*tableView*/, std::int32_t section) {
  return static_cast<std::int32_t>(sections_[static_cast<size_t>(section)].row.size());
}

// The indexes are not checked, so the path must come from a table that is in step with sections_.
// The reference is valid only until initializeData clears the sections.
const halcrest::UserSettingMetadata& HalcrestSettingsViewController::metadataAt(
    platform::IndexPath indexPath) const {
  return sections_[static_cast<size_t>(indexPath.section)].row[static_cast<size_t>(indexPath.row)];
}

std::shared_ptr<platform::TableViewCell> HalcrestSettingsViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  // The order of these tests matters: the switch section comes first, then rows that open a
  // screen, then radio options. What remains gets a switch.
  if (isHeaderSection(indexPath.section)) return headerSwitchCellForTableView(tableView);
  const auto& metadata = metadataAt(indexPath);
  if (leadsToAnotherScreen(metadata)) return detailCellForTableView(tableView, metadata);
  if (metadata.type() == halcrest::SettingType_Radio)
    return radioCellForTableView(tableView, metadata);
  return switchCellForTableView(tableView, metadata);
}

// All switches share one handler, which finds the row by the switch's position, so a reused cell
// needs no new handler. The weak capture keeps a switch from holding the controller alive.
std::shared_ptr<platform::Switch> HalcrestSettingsViewController::makeSwitch() {
  auto toggle = platform::View::make<platform::Switch>({{0, 0}, platform::Switch::kSize});
  toggle->addHandler(
      [weak = weakSelf<HalcrestSettingsViewController>()](platform::Control& sender) {
        if (const auto self = weak.lock())
          self->didChangeSwitchValue(static_cast<platform::Switch&>(sender));
      },
      platform::ControlEventValueChanged);
  return toggle;
}

std::shared_ptr<platform::TableViewCell>
HalcrestSettingsViewController::headerSwitchCellForTableView(platform::TableView& tableView) {
  auto cell = tableView.dequeueReusableCellWithIdentifier(kHeaderCell);
  if (!cell) {
    cell = platform::View::make<platform::TableViewCell>({}, platform::TableViewCellStyle::Value1,
                                                         kHeaderCell);
    cell->setAccessoryView(makeSwitch());
    cell->textLabel()->setText(settingMetadata_->title());
  }
  // Set on each request, not only for a new cell. The cast relies on cells of this identifier
  // having been given a switch when made.
  std::static_pointer_cast<platform::Switch>(cell->accessoryView())->setOn(topLevelSettingEnabled_);
  return cell;
}

std::shared_ptr<platform::TableViewCell> HalcrestSettingsViewController::switchCellForTableView(
    platform::TableView& tableView, const Metadata& metadata) {
  auto cell = std::dynamic_pointer_cast<HalcrestSettingsTableViewCell>(
      tableView.dequeueReusableCellWithIdentifier(kSettingToggleCell));
  if (!cell) {
    cell = platform::View::make<HalcrestSettingsTableViewCell>(
        {}, platform::TableViewCellStyle::Value1, kSettingToggleCell);
    cell->setAccessoryView(makeSwitch());
  }
  // Title, description and switch are set each time, since a reused cell still shows the row it
  // served before.
  std::static_pointer_cast<platform::Switch>(cell->accessoryView())
      ->setOn(isEnabledIfPresent(*settings_, metadata.settingid()));
  cell->textLabel()->setText(metadata.title());
  cell->descriptionLabel()->setText(metadata.description());
  return cell;
}

std::shared_ptr<platform::TableViewCell> HalcrestSettingsViewController::detailCellForTableView(
    platform::TableView& tableView, const Metadata& metadata) {
  auto cell = std::dynamic_pointer_cast<HalcrestSettingsTableViewCell>(
      tableView.dequeueReusableCellWithIdentifier(kOptionCell));
  if (!cell) {
    cell = platform::View::make<HalcrestSettingsTableViewCell>(
        {}, platform::TableViewCellStyle::Value1, kOptionCell);
    cell->setAccessoryView(halcrestSettingsImageView("list_arrow"));
  }
  cell->textLabel()->setText(metadata.title());
  cell->descriptionLabel()->setText(metadata.description());
  // Stays empty for rows that are not toggles, and is still written to the label, to remove an on
  // or off text left in a reused cell.
  std::string detail;
  if (metadata.has_type() && metadata.type() == halcrest::SettingType_Toggle) {
    const auto* setting = halcrest::settingWithSettingId(*settings_, metadata.settingid(), true);
    detail = AppLocalizedString(setting->has_enabled() && setting->enabled()
                                    ? "HALCREST_OPTION_STATE_ON"
                                    : "HALCREST_OPTION_STATE_OFF");
  }
  cell->detailTextLabel()->setText(detail);
  return cell;
}

std::shared_ptr<platform::TableViewCell> HalcrestSettingsViewController::radioCellForTableView(
    platform::TableView& tableView, const Metadata& metadata) {
  auto cell = tableView.dequeueReusableCellWithIdentifier(kRadioCell);
  if (!cell) {
    cell = platform::View::make<platform::TableViewCell>({}, platform::TableViewCellStyle::Value1,
                                                         kRadioCell);
  }
  cell->textLabel()->setText(metadata.title());
  const bool chosen = isEnabledIfPresent(*settings_, metadata.settingid());
  // Checkmark and colour are written for unchosen options too: chooseRadioOption reloads the
  // option that was just turned off, and its cell may be a reused one.
  cell->setAccessoryView(chosen ? halcrestSettingsImageView("list_checkmark") : nullptr);
  cell->textLabel()->setTextColor(chosen ? AppAccentColor() : platform::Color::black());
  return cell;
}

std::optional<std::string> HalcrestSettingsViewController::titleForHeaderInSection(
    platform::TableView& /*tableView*/, std::int32_t section) {
  if (isHeaderSection(section)) return std::nullopt;
  const auto& metadata = sections_[static_cast<size_t>(section)].metadata;
  // Only sections made from a radio list carry metadata, so sections of plain rows have no title.
  if (!metadata) return std::nullopt;
  return metadata->title();
}

std::optional<std::string> HalcrestSettingsViewController::titleForFooterInSection(
    platform::TableView& /*tableView*/, std::int32_t section) {
  // A toggle node has no banner, so its description appears as a footer while the switch is off.
  // changeTopLevelSetting reloads section 0 to show or hide it.
  if (isHeaderSection(section) && !topLevelSettingEnabled_) return settingMetadata_->description();
  return std::nullopt;
}

std::optional<std::shared_ptr<platform::View>>
HalcrestSettingsViewController::viewForHeaderInSection(platform::TableView& /*tableView*/,
                                                       std::int32_t section) {
  // One banner, so it heads the first section only; the others keep their titles.
  if (hasTopLevelToggleSetting_ || section != 0) return std::nullopt;
  return headerView_;
}

std::optional<float> HalcrestSettingsViewController::heightForHeaderInSection(
    platform::TableView& tableView, std::int32_t section) {
  if (hasTopLevelToggleSetting_) return statusBarOffsetHeaderHeight();
  if (section != 0) return std::nullopt;
  if (!headerView_) return kBannerSpacing;
  // The banner is measured at the table's present width, as its text wraps, and the spacing is
  // added below that height.
  return headerView_->sizeThatFits({tableView.bounds().size.width, 0}).height + kBannerSpacing;
}

std::optional<float> HalcrestSettingsViewController::heightForRowAtIndexPath(
    platform::TableView& /*tableView*/, platform::IndexPath indexPath) {
  if (isHeaderSection(indexPath.section)) return std::nullopt;
  const auto& metadata = metadataAt(indexPath);
  // Plain radio options and the top-level switch use standard cells without a description, so they
  // keep the table's own height.
  if (metadata.type() == halcrest::SettingType_Radio && !leadsToAnotherScreen(metadata))
    return std::nullopt;
  return kSettingsRowHeight;
}

bool HalcrestSettingsViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                             platform::IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  if (isHeaderSection(indexPath.section)) return true;
  // A copy, not a reference into sections_, so it stays valid if the sections are rebuilt while
  // another screen is being pushed.
  const auto metadata = metadataAt(indexPath);
  const auto navigation = navigationController();
  // The photos id is tested first, so it decides over the row's type and children. A plain toggle
  // row matches no branch: only its switch changes it.
  if (metadata.settingid() == halcrest::PersonalPhotosId) {
    if (navigation)
      navigation->pushViewController(
          std::make_shared<HalcrestPhotosViewController>(settings_, *settingMetadata_), true);
  } else if (metadata.type() == halcrest::SettingType_DevicePicker) {
    if (navigation)
      navigation->pushViewController(std::make_shared<HalcrestSelectDevicesViewController>(), true);
  } else if (metadata.children_size() > 0) {
    if (navigation)
      navigation->pushViewController(
          std::make_shared<HalcrestSettingsViewController>(settings_, metadata), true);
  } else if (metadata.type() == halcrest::SettingType_Radio) {
    chooseRadioOption(indexPath);
  }
  return true;
}

// Turns the tapped option on and the other enabled ones in its list off, then reloads just those
// rows. With three options and row 0 enabled, a tap on row 2 gives the changed rows 2 and 0; row 1
// is left alone.
void HalcrestSettingsViewController::chooseRadioOption(platform::IndexPath indexPath) {
  const auto& section = sections_[static_cast<size_t>(indexPath.section)];
  const auto chosenId = metadataAt(indexPath).settingid();
  halcrest::setEnabledForSettingId(*settings_, true, chosenId);
  std::vector<platform::IndexPath> changed{indexPath};
  // A radio option outside a radio list has no siblings to turn off. In a list, child index and
  // row number agree, because the section copied the children in order.
  if (section.metadata) {
    const auto& options = section.metadata->children();
    for (int32_t row = 0; row < options.size(); ++row) {
      if (row == indexPath.row) continue;
      auto* setting = halcrest::settingWithSettingId(*settings_, options[row].settingid());
      if (!setting || !setting->enabled()) continue;
      setting->set_enabled(false);
      changed.push_back({indexPath.section, row});
    }
  }
  tableView()->reloadRowsAtIndexPaths(changed, platform::TableViewRowAnimation::None);
  save();
}

void HalcrestSettingsViewController::didChangeSwitchValue(platform::Switch& sender) {
  auto& table = *tableView();
  // The switch does not know its row, so its origin is converted to table coordinates and looked
  // up there. A switch that is over no row is ignored.
  const auto origin = sender.convertPointToView({0, 0}, &table);
  const auto indexPath = table.indexPathForRowAtPoint(origin);
  if (!indexPath) return;
  const bool on = sender.isOn();
  const auto& metadata = metadataAt(*indexPath);
  auto* setting = halcrest::settingWithSettingId(*settings_, metadata.settingid(), true);
  if (isHeaderSection(indexPath->section)) {
    // Inserting or deleting sections for an unchanged value would no longer match the sections
    // shown, so a repeated value ends here.
    if (topLevelSettingEnabled_ == on) return;
    changeTopLevelSetting(on);
  } else if (setting->enabled() == on) {
    return;
  }
  setting->set_enabled(on);
  // Must follow set_enabled, as it reads the new value from the settings. When the top-level
  // switch has just been turned off it is skipped, so that the stored value stays off even if
  // dependents are on.
  if (hasTopLevelToggleSetting_ && topLevelSettingEnabled_) updateTopLevelSettingFromDependents();
  save();
}

void HalcrestSettingsViewController::changeTopLevelSetting(bool enabled) {
  // Changed before the table update, because numberOfSectionsInTableView reads it. With four
  // entries in sections_, turning on inserts sections 1 to 3 and the count goes from 1 to 4;
  // turning off does the reverse.
  topLevelSettingEnabled_ = enabled;
  auto& table = *tableView();
  std::set<std::int32_t> others;
  for (size_t section = 1; section < sections_.size(); ++section)
    others.insert(static_cast<std::int32_t>(section));
  // One batch, so that the table checks the section count after the reload and the insertions or
  // deletions together. Section 0 is reloaded for its footer.
  table.beginUpdates();
  table.reloadSections({0}, platform::TableViewRowAnimation::None);
  if (enabled) {
    table.insertSections(others, platform::TableViewRowAnimation::Bottom);
  } else {
    table.deleteSections(others, platform::TableViewRowAnimation::Top);
  }
  table.endUpdates();
}

// Stores the top-level setting as on while at least one dependent is on, or when the node names
// none. With dependents 11 and 12 and only 12 on, turning 12 off stores the top level as off,
// though topLevelSettingEnabled_ stays true.
void HalcrestSettingsViewController::updateTopLevelSettingFromDependents() {
  const auto& node = *settingMetadata_;
  const auto& dependents = node.dependentsettingid();
  const bool anyOn = dependents.empty() ||
                     std::any_of(dependents.begin(), dependents.end(),
                                 [&](int32_t id) { return isEnabledIfPresent(*settings_, id); });
  // The switch stays on, so that the last dependent can be turned off with its rows in view.
  halcrest::setEnabledForSettingId(*settings_, anyOn, node.settingid());
}

// Hands over the whole settings object, not just the change, so edits must be made in settings_
// before the call.
void HalcrestSettingsViewController::save() {
  HalcrestManager::sharedInstance()->saveSettings(*settings_);
}

void HalcrestSettingsViewController::presentSelectDevicesController() {
  auto selector = std::make_shared<HalcrestMultipleSelectDeviceViewController>();
  selector->setDelegate(weakSelf<HalcrestSettingsViewController>());
  auto navigation = VELUINavigationController::create(selector);
  // On a tablet the device chooser opens as a form sheet; elsewhere the default presentation is
  // kept.
  if (platform::Screen::main()->profile().idiom == platform::UserInterfaceIdiom::Pad)
    navigation->setModalPresentationStyle(platform::ModalPresentationStyle::FormSheet);
  presentViewController(navigation, true);
}

void HalcrestSettingsViewController::didDismiss(
    HalcrestMultipleSelectDeviceViewController& controller, bool success) {
  const auto& selected = controller.selectedDevices();
  // Closing the chooser without success or with nothing selected leaves the empty view in place.
  // Otherwise setState removes it and brings the table's rows back.
  if (success && selected && !selected->empty()) setState(kStateNormal);
}
