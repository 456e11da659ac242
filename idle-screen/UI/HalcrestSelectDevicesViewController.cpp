/*
 * Keeps the device list in two containers that change together: devices_ maps an app device id to
 * its device, and indexedDevices_ holds the ids in row order. Each appearance rebuilds both from
 * the manager's local devices, then merges in the backend's linked ones when they arrive. After
 * that, delegate calls add and remove single rows. A tap on an unlinked device links it after a
 * confirmation, a tap on a linked one unlinks it at once; both go through updateLink, which shows
 * a spinner in the row until the manager answers.
 */
#include "idle-screen/UI/HalcrestSelectDevicesViewController.h"

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/SpinnerView.h"
#include "idle-screen/HalcrestManager.h"
#include "idle-screen/HalcrestPlixDevice.h"
#include "idle-screen/UI/HalcrestSettingsResources.h"
#include "idle-screen/UI/HalcrestSettingsTableViewCell.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Text.h"
#include "ui-toolkit/dialogs/VELAlertView.h"

namespace {

constexpr const char* kDeviceCellIdentifier = "DeviceCell";

// Used both to store a device and to look it up, so that the keys match.
std::string linkDeviceIDOf(const HalcrestPlixDevice& device) {
  return device.appDeviceID().value_or("");
}

// The sort key of the list. Only ASCII letters are folded, so accented capitals keep their own
// place in the order.
std::string lowercasedName(const HalcrestPlixDevice& device) {
  return platform::asciiLowercased(device.friendlyName().value_or(""));
}

}  // namespace

HalcrestSelectDevicesViewController::HalcrestSelectDevicesViewController()
    : HalcrestSettingsBaseViewController(platform::TableViewStyle::Plain) {}

HalcrestSelectDevicesViewController::~HalcrestSelectDevicesViewController() = default;

void HalcrestSelectDevicesViewController::loadView() {
  HalcrestSettingsBaseViewController::loadView();
  title.set(AppLocalizedString("HALCREST_MANAGE_DEVICES_TITLE"));
}

void HalcrestSelectDevicesViewController::viewDidAppear(bool animated) {
  HalcrestSettingsBaseViewController::viewDidAppear(animated);
  // Cleared first, so that devices gone since the last appearance do not linger and the ids are
  // not listed a second time.
  devices_.clear();
  indexedDevices_.clear();
  const auto manager = HalcrestManager::sharedInstance();
  for (const auto& device : manager->devices()) {
    // Being in the manager's list counts as reachable. Whether a device is linked is not known
    // yet.
    device->setOnline(true);
    device->setIsLinked(false);
    insertDevice(device);
  }
  manager->setDelegate(weakSelf<HalcrestSelectDevicesViewController>());
  // The answer can come after the screen is gone, so the callback holds the controller weakly and
  // does nothing once it has been destroyed.
  manager->listLinkedDevicesWithCompletion([weak = weakSelf<HalcrestSelectDevicesViewController>()](
                                               const std::optional<std::vector<Device>>& linked,
                                               const std::optional<platform::Error>& error) {
    const auto self = weak.lock();
    if (!self) return;
    // A missing list counts as a failure just like an error does; the local devices stay in both
    // containers.
    if (error || !linked) {
      auto alert = VELAlertView::errorDialog();
      alert->setTitle(AppLocalizedString("HALCREST_LIST_DEVICES_ERROR"));
      alert->show();
      return;
    }
    for (const auto& device : *linked) {
      // Only a device that was not found locally gets a new entry here, and it is marked offline
      // because the local network did not report it.
      if (!self->devices_.contains(linkDeviceIDOf(*device))) {
        self->insertDevice(device);
        device->setOnline(false);
      }
      device->setIsLinked(true);
    }
    self->tableView()->reloadData();
  });
}

void HalcrestSelectDevicesViewController::viewDidDisappear(bool animated) {
  HalcrestSettingsBaseViewController::viewDidDisappear(animated);
  const auto manager = HalcrestManager::sharedInstance();
  // Another object may have become the manager's delegate by now, so only this controller's own
  // registration is cleared.
  if (manager->delegate().get() == this) manager->setDelegate({});
}

std::int32_t HalcrestSelectDevicesViewController::insertionIndexForDevice(
    const Device& device) const {
  const auto name = lowercasedName(*device);
  // Stops at the first name not less than the new one. With rows "Attic" and "Kitchen", "Den"
  // passes "attic", stops at "kitchen" and gets 1; "Office" passes both and gets 2, the end. Each
  // listed id must have its entry in devices_, or at() throws.
  for (size_t index = 0; index < indexedDevices_.size(); ++index) {
    const auto& listed = devices_.at(indexedDevices_[index]);
    if (lowercasedName(*listed) >= name) return static_cast<std::int32_t>(index);
  }
  return static_cast<std::int32_t>(indexedDevices_.size());
}

// Updates both containers but does not tell the table: the caller must insert the row or reload.
void HalcrestSelectDevicesViewController::insertDevice(const Device& device) {
  const auto index = insertionIndexForDevice(device);
  const auto id = linkDeviceIDOf(*device);
  devices_[id] = device;
  indexedDevices_.insert(indexedDevices_.begin() + index, id);
}

// Searches for the id each time, because rows shift with insertions and removals; gives nullopt
// for an id that is not listed.
std::optional<std::int32_t> HalcrestSelectDevicesViewController::rowOf(
    const std::string& appDeviceID) const {
  const auto found = std::find(indexedDevices_.begin(), indexedDevices_.end(), appDeviceID);
  if (found == indexedDevices_.end()) return std::nullopt;
  return static_cast<std::int32_t>(found - indexedDevices_.begin());
}

void HalcrestSelectDevicesViewController::halcrestDeviceDidComeOnline(
    const std::shared_ptr<HalcrestPlixDevice>& device) {
  const auto id = linkDeviceIDOf(*device);
  // A known device keeps the object already listed; the one passed in serves only for its id.
  if (const auto found = devices_.find(id); found != devices_.end()) {
    found->second->setOnline(true);
    refreshRowForDevice(found->second);
    return;
  }
  device->setOnline(true);
  // insertDevice works out the same index from the same unchanged list, so the table animates the
  // row the list really gains. The containers change before the table is told, since it reads its
  // rows from them.
  const auto index = insertionIndexForDevice(device);
  insertDevice(device);
  tableView()->insertRowsAtIndexPaths({{0, index}}, platform::TableViewRowAnimation::Automatic);
}

void HalcrestSelectDevicesViewController::halcrestDeviceDidGoOffline(
    const std::shared_ptr<HalcrestPlixDevice>& device) {
  const auto id = linkDeviceIDOf(*device);
  const auto found = devices_.find(id);
  if (found == devices_.end() || found->second->isLinked()) return;
  // Looked up while the id is still listed, because the table needs the old row number after the
  // id has been removed.
  const auto row = rowOf(id);
  devices_.erase(found);
  if (!row) return;
  indexedDevices_.erase(indexedDevices_.begin() + *row);
  tableView()->deleteRowsAtIndexPaths({{0, *row}}, platform::TableViewRowAnimation::Automatic);
}

// Does nothing when the device is no longer listed, as when it went offline before the answer to
// updateLink arrived.
void HalcrestSelectDevicesViewController::refreshRowForDevice(const Device& device) {
  if (const auto row = rowOf(linkDeviceIDOf(*device))) {
    tableView()->reloadRowsAtIndexPaths({{0, *row}}, platform::TableViewRowAnimation::Automatic);
  }
}

std::int32_t HalcrestSelectDevicesViewController::numberOfRowsInSection(
    platform::TableView& /*tableView*/, std::int32_t /*section*/) {
  return static_cast<std::int32_t>(indexedDevices_.size());
}

// Gives one or two lines. A linked device that cannot be reached gets the not-reachable text, a
// line break and its date; an unlinked one on a named network gets the network line alone.
std::string HalcrestSelectDevicesViewController::descriptionOf(
    const HalcrestPlixDevice& device) const {
  std::string text;
  if (!device.online()) {
    text = AppLocalizedString("HALCREST_DEVICE_NOT_REACHABLE");
  } else if (device.ssid()) {
    text = AppLocalizedFormat("HALCREST_DEVICE_ON_NAMED_NETWORK_FORMAT", *device.ssid());
  } else {
    text = AppLocalizedString("HALCREST_DEVICE_ON_YOUR_NETWORK");
  }
  // A device linked from this screen has no date until the backend's list tells it.
  if (device.isLinked() && device.timeLinkedWithUser()) {
    const auto date = platform::DateFormatter::shortStyles(true, false)
                          ->stringFromDate(*device.timeLinkedWithUser());
    text += "\n" + AppLocalizedFormat("HALCREST_DEVICE_DATE_ADDED_FORMAT", date);
  }
  return text;
}

std::shared_ptr<platform::View> HalcrestSelectDevicesViewController::accessoryFor(
    const HalcrestPlixDevice& device) const {
  // An empty updateLinkDeviceID_ equals no id, so while no request runs each row gets its icon by
  // linked state.
  if (updateLinkDeviceID_ == linkDeviceIDOf(device)) {
    auto spinner = halcrestSmallSpinner();
    spinner->startAnimating();
    return spinner;
  }
  return halcrestSettingsImageView(device.isLinked() ? "delete_item" : "add_item");
}

std::shared_ptr<platform::TableViewCell> HalcrestSelectDevicesViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<HalcrestSettingsTableViewCell>(
      tableView.dequeueReusableCellWithIdentifier(kDeviceCellIdentifier));
  if (!cell) {
    cell = platform::View::make<HalcrestSettingsTableViewCell>(
        {}, platform::TableViewCellStyle::Value1, kDeviceCellIdentifier);
  }
  const auto& device = *devices_.at(indexedDevices_[static_cast<size_t>(indexPath.row)]);
  cell->textLabel()->setText(device.friendlyName().value_or(""));
  // Set in both cases, since a reused cell still has the colour of the row it showed before.
  cell->textLabel()->setTextColor(device.isLinked() ? platform::Color::black() : AppAccentColor());
  cell->setAccessoryView(accessoryFor(device));
  cell->descriptionLabel()->setText(descriptionOf(device));
  cell->descriptionLabel()->setTextColor(AppBodyTextColor());
  return cell;
}

std::optional<float> HalcrestSelectDevicesViewController::heightForRowAtIndexPath(
    platform::TableView& /*tableView*/, platform::IndexPath /*indexPath*/) {
  return kRowHeight;
}

bool HalcrestSelectDevicesViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                                  platform::IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  // A copy of the shared pointer, so the device stays alive even if its map entry is erased in the
  // meantime.
  const auto device = devices_.at(indexedDevices_[static_cast<size_t>(indexPath.row)]);
  if (device->isLinked()) {
    unlinkDevice(device);
  } else {
    confirmLink(device);
  }
  return true;
}

// Links nothing yet: the dialog carries the controller as target and the device as user object,
// which is all didConfirmLinkDevice needs.
void HalcrestSelectDevicesViewController::confirmLink(const Device& device) {
  auto dialog =
      VELAlertView::confirmationDialog(&HalcrestSelectDevicesViewController::didConfirmLinkDevice,
                                       AppLocalizedString("HALCREST_ADD_DEVICE_LABEL"));
  dialog->setTarget(shared_from_this());
  dialog->setUserObject(device);
  dialog->setTitle(AppLocalizedString("HALCREST_ADD_HALCREST_TO_DEVICE"));
  dialog->setSubtitle(AppLocalizedString("HALCREST_OPT_IN_DESC"));
  dialog->show();
}

void HalcrestSelectDevicesViewController::didConfirmLinkDevice(VELModalView& dialog) {
  // The user object comes back without its type; the cast holds because confirmLink and
  // showUpdateError both store a device there.
  if (const auto& device = dialog.userObject())
    updateLink(std::static_pointer_cast<HalcrestPlixDevice>(device), true);
}

void HalcrestSelectDevicesViewController::unlinkDevice(const Device& device) {
  updateLink(device, false);
}

void HalcrestSelectDevicesViewController::updateLink(const Device& device, bool link) {
  auto completion = [weak = weakSelf<HalcrestSelectDevicesViewController>(), device,
                     link](const std::optional<platform::Error>& error) {
    const auto self = weak.lock();
    if (!self) return;
    if (error) {
      self->showUpdateError(device, link);
    } else {
      device->setIsLinked(link);
    }
    // Cleared before the refresh, else accessoryFor would give the row its spinner again.
    self->updateLinkDeviceID_.reset();
    self->refreshRowForDevice(device);
  };
  const auto manager = HalcrestManager::sharedInstance();
  // Set before the refresh, so that the row shows the spinner, and before the request, whose
  // completion clears it: set afterwards, an immediate answer would leave the spinner on.
  updateLinkDeviceID_ = linkDeviceIDOf(*device);
  refreshRowForDevice(device);
  if (link) {
    manager->linkDevice(device, std::move(completion));
  } else {
    manager->unlinkDevice(device, std::move(completion));
  }
}

// Retry takes two routes. Linking runs didConfirmLinkDevice through the target and user object,
// without asking for confirmation again; unlinking goes through a closure that carries the device.
void HalcrestSelectDevicesViewController::showUpdateError(const Device& device, bool link) {
  auto alert = VELAlertView::errorDialogWithDefaultAcknowledgeAction(false);
  alert->setTitle(
      AppLocalizedString(link ? "HALCREST_LINK_DEVICE_ERROR" : "HALCREST_UNLINK_DEVICE_ERROR"));
  alert->setTarget(shared_from_this());
  alert->setUserObject(device);
  alert->addTitle(AppLocalizedString("HALCREST_CANCEL_BUTTON"), VELModalView::Action());
  if (link) {
    alert->addTitle(
        AppLocalizedString("HALCREST_RETRY_BUTTON"),
        VELModalView::Selector(&HalcrestSelectDevicesViewController::didConfirmLinkDevice));
  } else {
    alert->addTitle(
        AppLocalizedString("HALCREST_RETRY_BUTTON"),
        VELModalView::Action([weak = weakSelf<HalcrestSelectDevicesViewController>(), device] {
          if (const auto self = weak.lock()) self->unlinkDevice(device);
        }));
  }
  // The roles follow the order in which the titles were added: cancel, then retry.
  alert->setKeyRoles({VELAlertView::KeyRole::Cancel, VELAlertView::KeyRole::TryAgain});
  alert->show();
}
