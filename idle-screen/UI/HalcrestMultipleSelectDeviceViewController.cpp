/*
 * Lets the user tick unlinked devices in a table and links the ticked ones in sequence. On
 * appearing, the screen takes the manager's devices, asks which are linked, removes those, and
 * only then becomes the manager's delegate, so that later network events edit single rows. Done
 * leads through a confirmation to a chain of link calls that share one LinkChain, and the
 * dismissal passes the outcome to the delegate. The asynchronous callbacks hold the screen weakly
 * and give up when it is gone.
 */
#include "idle-screen/UI/HalcrestMultipleSelectDeviceViewController.h"

#include <algorithm>
#include <limits>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/SpinnerView.h"
#include "idle-screen/HalcrestManager.h"
#include "idle-screen/HalcrestPlixDevice.h"
#include "idle-screen/UI/HalcrestSettingsResources.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "ui-toolkit/dialogs/VELAlertView.h"

namespace {

constexpr const char* kChoiceCellIdentifier = "DeviceCell";

// A missing id becomes an empty string, so callers can compare and key by a plain string.
std::string checkedDeviceIDOf(const std::shared_ptr<HalcrestPlixDevice>& device) {
  return device->appDeviceID().value_or("");
}

}  // namespace

// One run of linkDevices: what is left to link, and whether any link failed so far.
struct HalcrestMultipleSelectDeviceViewController::LinkChain {
  // The front device is the one being linked; it leaves the list when its answer arrives.
  Devices devices;
  std::function<void(bool)> completion;
  // Goes from false to true and never back, so a single failure decides the result of the whole
  // run.
  bool failed = false;
};

HalcrestMultipleSelectDeviceViewController::HalcrestMultipleSelectDeviceViewController()
    : HalcrestSettingsBaseViewController(platform::TableViewStyle::Plain) {}

HalcrestMultipleSelectDeviceViewController::~HalcrestMultipleSelectDeviceViewController() = default;

void HalcrestMultipleSelectDeviceViewController::loadView() {
  HalcrestSettingsBaseViewController::loadView();
  title.set(AppLocalizedString("HALCREST_SELECT_DEVICES_TITLE"));
  auto done = std::make_shared<platform::BarButtonItem>(AppLocalizedString("DONE_BUTTON"),
                                                        platform::BarButtonItemStyle::Plain);
  done->setTarget(shared_from_this(), kDoneAction);
  navigationItem.get()->setRightBarButtonItem(done);
}

void HalcrestMultipleSelectDeviceViewController::viewDidAppear(bool animated) {
  HalcrestSettingsBaseViewController::viewDidAppear(animated);
  const auto manager = HalcrestManager::sharedInstance();
  // Starts from a fresh copy at each appearance. The table is not reloaded until the linked
  // devices are known, so linked ones are not offered meanwhile.
  devices_ = manager->devices();
  manager->listLinkedDevicesWithCompletion(
      [weak = weakSelf<HalcrestMultipleSelectDeviceViewController>()](
          const std::optional<Devices>& linked, const std::optional<platform::Error>& error) {
        const auto self = weak.lock();
        if (!self) return;
        // A missing list counts as a failure even without an error. This path returns before the
        // reload and before the screen becomes the delegate.
        if (error || !linked) {
          auto alert = VELAlertView::errorDialog();
          alert->setTitle(AppLocalizedString("HALCREST_LIST_DEVICES_ERROR"));
          alert->show();
          return;
        }
        // Must be stored before the filter below, because isLinked searches this field.
        self->linkedDevices_ = *linked;
        std::erase_if(self->devices_, [&](const Device& device) {
          return self->isLinked(checkedDeviceIDOf(device));
        });
        self->tableView()->reloadData();
        // Comes after the reload because device events insert and delete single rows, which
        // requires the table to know the filtered list already.
        HalcrestManager::sharedInstance()->setDelegate(self);
      });
}

void HalcrestMultipleSelectDeviceViewController::viewWillDisappear(bool animated) {
  HalcrestSettingsBaseViewController::viewWillDisappear(animated);
  HalcrestManager::sharedInstance()->setDelegate({});
}

bool HalcrestMultipleSelectDeviceViewController::canPerformAction(
    std::string_view action, const platform::Responder* sender) const {
  return action == kDoneAction ||
         HalcrestSettingsBaseViewController::canPerformAction(action, sender);
}

void HalcrestMultipleSelectDeviceViewController::performAction(std::string_view action,
                                                               platform::Responder* sender) {
  if (action == kDoneAction) {
    didTapDoneWithSelectDevices();
    return;
  }
  HalcrestSettingsBaseViewController::performAction(action, sender);
}

bool HalcrestMultipleSelectDeviceViewController::isLinked(const std::string& appDeviceID) const {
  return indexForDeviceInArray(linkedDevices_, appDeviceID) != std::numeric_limits<int32_t>::max();
}

// Shared by the linked and the offered lists. A match in third place gives 2; the maximum value
// means not found and must be tested before the result is used as an index.
std::int32_t HalcrestMultipleSelectDeviceViewController::indexForDeviceInArray(
    const Devices& devices, const std::string& appDeviceID) {
  const auto found = std::find_if(devices.begin(), devices.end(), [&](const Device& device) {
    return checkedDeviceIDOf(device) == appDeviceID;
  });
  return found == devices.end() ? std::numeric_limits<int32_t>::max()
                                : static_cast<std::int32_t>(found - devices.begin());
}

void HalcrestMultipleSelectDeviceViewController::halcrestDeviceDidComeOnline(
    const std::shared_ptr<HalcrestPlixDevice>& device) {
  // Keeps the list to unlinked devices for late arrivals as well, using the linked list fetched
  // when the screen appeared.
  if (isLinked(checkedDeviceIDOf(device))) return;
  devices_.push_back(device);
  // The device is appended first, so its row is the new size minus one: with three devices listed,
  // the fourth goes to row 3.
  tableView()->insertRowsAtIndexPaths({{0, static_cast<std::int32_t>(devices_.size()) - 1}},
                                      platform::TableViewRowAnimation::Automatic);
}

void HalcrestMultipleSelectDeviceViewController::halcrestDeviceDidGoOffline(
    const std::shared_ptr<HalcrestPlixDevice>& device) {
  const auto index = indexForDeviceInArray(devices_, checkedDeviceIDOf(device));
  // Linked devices were filtered out of the list, so one going offline has no row to delete.
  if (index == std::numeric_limits<int32_t>::max()) return;
  // The list shrinks before the table is told, since the table checks its row count against
  // numberOfRowsInSection.
  devices_.erase(devices_.begin() + index);
  tableView()->deleteRowsAtIndexPaths({{0, index}}, platform::TableViewRowAnimation::Automatic);
}

std::int32_t HalcrestMultipleSelectDeviceViewController::numberOfRowsInSection(
    platform::TableView& /*tableView*/, std::int32_t /*section*/) {
  return static_cast<std::int32_t>(devices_.size());
}

std::shared_ptr<platform::TableViewCell>
HalcrestMultipleSelectDeviceViewController::cellForRowAtIndexPath(platform::TableView& tableView,
                                                                  platform::IndexPath indexPath) {
  auto cell = tableView.dequeueReusableCellWithIdentifier(kChoiceCellIdentifier);
  if (!cell) {
    cell = platform::View::make<platform::TableViewCell>({}, platform::TableViewCellStyle::Default,
                                                         kChoiceCellIdentifier);
  }
  const auto& device = devices_[static_cast<size_t>(indexPath.row)];
  cell->textLabel()->setText(device->friendlyName().value_or(""));
  const bool chosen = selectedDevices_ && selectedDevices_->contains(checkedDeviceIDOf(device));
  // Cells are reused, so a null accessory is set on purpose: it clears the checkmark left by an
  // earlier row.
  cell->setAccessoryView(chosen ? halcrestSettingsImageView("list_checkmark") : nullptr);
  return cell;
}

std::optional<float> HalcrestMultipleSelectDeviceViewController::heightForRowAtIndexPath(
    platform::TableView& /*tableView*/, platform::IndexPath /*indexPath*/) {
  return kRowHeight;
}

bool HalcrestMultipleSelectDeviceViewController::didSelectRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  if (!selectedDevices_) selectedDevices_.emplace();
  const auto& device = devices_[static_cast<size_t>(indexPath.row)];
  const auto id = checkedDeviceIDOf(device);
  // Toggles the choice. erase returns 1 for a ticked device and that ends it; 0 means it was not
  // ticked, so it is added.
  if (!selectedDevices_->erase(id)) selectedDevices_->emplace(id, device);
  // The checkmark is drawn only in cellForRowAtIndexPath, so the row has to be reloaded to show
  // the change.
  tableView.reloadRowsAtIndexPaths({indexPath}, platform::TableViewRowAnimation::Automatic);
  return true;
}

void HalcrestMultipleSelectDeviceViewController::didTapDoneWithSelectDevices() {
  // Covers both no tap at all and ticks that were all taken back; either way the screen closes
  // without the confirmation.
  if (!selectedDevices_ || selectedDevices_->empty()) {
    dismissWithSuccess(false);
    return;
  }
  auto weak = weakSelf<HalcrestMultipleSelectDeviceViewController>();
  auto dialog = VELAlertView::confirmationDialog(
      [weak] {
        if (const auto self = weak.lock()) self->linkSelectedDevices();
      },
      AppLocalizedString("HALCREST_OK_BUTTON"));
  dialog->setTitle(AppLocalizedString("HALCREST_ADD_HALCREST_TO_DEVICE"));
  dialog->setSubtitle(AppLocalizedString("HALCREST_OPT_IN_DESC"));
  dialog->setTarget(shared_from_this());
  dialog->show();
}

void HalcrestMultipleSelectDeviceViewController::linkSelectedDevices() {
  // Stops an earlier spinner before the field is overwritten, so there is no running one without
  // an owner.
  halcrestStopSpinner(spinner_);
  spinner_ = halcrestStartSpinnerInView(*view());
  Devices chosen;
  // The map iterates by app device id, so devices are linked in that order, not in the order of
  // taps or rows.
  for (const auto& [id, device] : *selectedDevices_) chosen.push_back(device);
  linkDevices(std::move(chosen),
              [weak = weakSelf<HalcrestMultipleSelectDeviceViewController>()](bool success) {
                const auto self = weak.lock();
                if (!self) return;
                halcrestStopSpinner(self->spinner_);
                self->dismissWithSuccess(success);
              });
}

void HalcrestMultipleSelectDeviceViewController::dismissWithSuccess(bool success) {
  // The delegate is told in the completion, once the dismissal is over, so it can present
  // something else at that point.
  dismissViewController(true,
                        [weak = weakSelf<HalcrestMultipleSelectDeviceViewController>(), success] {
                          const auto self = weak.lock();
                          if (!self) return;
                          if (const auto delegate = self->delegate())
                            delegate->didDismiss(*self, success);
                        });
}

// An empty list completes with true at once. The chain lives on the heap because it must outlast
// this call and pass from one callback to the next.
void HalcrestMultipleSelectDeviceViewController::linkDevices(Devices devices,
                                                             std::function<void(bool)> completion) {
  auto chain = std::make_shared<LinkChain>();
  chain->devices = std::move(devices);
  chain->completion = std::move(completion);
  linkNext(chain);
}

void HalcrestMultipleSelectDeviceViewController::linkNext(const std::shared_ptr<LinkChain>& chain) {
  if (chain->devices.empty()) {
    if (!chain->failed) {
      chain->completion(true);
      return;
    }
    auto alert = VELAlertView::errorDialogWithDefaultAcknowledgeAction(false);
    alert->setTitle(AppLocalizedString("HALCREST_LINK_MULTIPLE_DEVICE_ERROR"));
    alert->setTarget(shared_from_this());
    // The action keeps the chain alive until the user acknowledges, and only then does the
    // completion hear false; the spinner of linkSelectedDevices runs until that moment.
    alert->addTitle(AppLocalizedString("HALCREST_OK_BUTTON"),
                    VELModalView::Action([chain] { chain->completion(false); }));
    alert->show();
    return;
  }
  // With devices A, B and C where B fails, A is linked, B sets the failed flag, C is still tried,
  // and then the empty list leads to the alert.
  HalcrestManager::sharedInstance()->linkDevice(
      chain->devices.front(), [weak = weakSelf<HalcrestMultipleSelectDeviceViewController>(),
                               chain](const std::optional<platform::Error>& error) {
        // Removed after a failure too, so a device is tried once and the chain is sure to end.
        chain->devices.erase(chain->devices.begin());
        if (error) chain->failed = true;
        // If the screen is gone the chain stops here: the remaining devices are not linked and the
        // completion is not called.
        if (const auto self = weak.lock()) self->linkNext(chain);
      });
}
