/*
 * Checks whether one device meets the filter criteria by connecting to it briefly. filterDevice()
 * creates a device manager whose reports drive the rest: a status update is judged at once by
 * decide(), or leads to a request for application availability whose answer decides. A finished or
 * failed check releases the manager before the delegate is told. One manager is current at a time,
 * and reports from another are ignored. The methods that assert it must run on the main thread.
 */
#include "SDK/Framework/Classes/PLXDeviceFilter.h"

#include <algorithm>

#include "SDK/Framework/Classes/PLXDeviceManager.h"
#include "SDK/Framework/Classes/PLXError.h"
#include "SDK/Framework/Classes/PLXLogger.h"
#include "internal/PLXSupport.h"
#include "platform/core/Assert.h"
#include "platform/core/RunLoop.h"

using plx_support::logLine;

namespace {

// Applications that only show the receiver's idle screen.
constexpr const char* kIdleApplicationIDs[] = {"00000000-0000-0000-0000-000000000000", "E8C28D3C"};

// The comparison is by text. An absent id equals neither entry, so an application without an id
// does not count as idle.
bool isIdleApplication(const std::optional<std::string>& applicationID) {
  return std::any_of(std::begin(kIdleApplicationIDs), std::end(kIdleApplicationIDs),
                     [&](const char* idle) { return applicationID == idle; });
}

// Extra namespaces on offer do no harm: with a, b and c offered, wanting a and c passes, while
// wanting a and d fails. An application that offers none fails even if nothing is wanted.
bool listsEveryNamespace(const PLXApplicationMetadata& application,
                         const std::vector<std::string>& wanted) {
  const auto& offered = application.namespaces();
  if (!offered || offered->empty()) return false;
  return std::all_of(wanted.begin(), wanted.end(), [&](const std::string& name) {
    return std::find(offered->begin(), offered->end(), name) != offered->end();
  });
}

}  // namespace

// The filter must be owned by a shared_ptr, because filterDevice() hands weak_from_this() to the
// manager; without such an owner the manager's reports would not reach it.
std::shared_ptr<PLXDeviceFilter> PLXDeviceFilter::create(
    std::weak_ptr<PLXDeviceFilterDelegate> delegate) {
  return std::make_shared<PLXDeviceFilter>(platform::PassKey<PLXDeviceFilter>(),
                                           std::move(delegate));
}

PLXDeviceFilter::PLXDeviceFilter(platform::PassKey<PLXDeviceFilter>,
                                 std::weak_ptr<PLXDeviceFilterDelegate> delegate)
    : delegate_(std::move(delegate)) {}

// A filter destroyed in the middle of a check disconnects its manager and reports nothing to the
// delegate.
PLXDeviceFilter::~PLXDeviceFilter() {
  logLine(__PRETTY_FUNCTION__, "dealloc");
  releaseDeviceManager();
}

void PLXDeviceFilter::filterDevice(const std::shared_ptr<PLXDevice>& device) {
  PLATFORM_ASSERT_MAIN_THREAD();
  PLATFORM_ASSERT(device, "a device filter needs a device");
  // A check still under way is dropped without a report. This has to precede the assignments
  // below, because releasing resets the same flags.
  releaseDeviceManager();
  active_ = true;
  deviceChanged_ = false;
  cancelled_ = false;
  deviceManager_ = PLXDeviceManager::create(device, kClientPackageName, true);
  // Both delegates are set before connect(), so even a report made during that call arrives. They
  // are weak, so the manager does not keep the filter alive.
  deviceManager_->setDelegate(weak_from_this());
  deviceManager_->setInternalDelegate(weak_from_this());
  deviceManager_->connect();
}

void PLXDeviceFilter::stop() {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (!deviceManager_ || cancelled_) return;
  // Set before disconnecting, so that a disconnection reported from within the call is already
  // seen as cancelled. The manager stays current until that report, and a second stop() does
  // nothing.
  cancelled_ = true;
  deviceManager_->disconnect();
}

// A running application that is not idle gives its status text, or its name if that text is absent
// or empty. With an idle application such as "E8C28D3C", or none at all, the device's model name
// is used.
std::optional<std::string> PLXDeviceFilter::buildStatusTextForDevice(
    const PLXDevice& device, const std::optional<PLXApplicationMetadata>& runningApplication,
    const std::optional<std::string>& applicationStatusText) {
  if (runningApplication && !isIdleApplication(runningApplication->applicationID())) {
    if (applicationStatusText && !applicationStatusText->empty()) return applicationStatusText;
    return runningApplication->applicationName();
  }
  return device.modelName();
}

void PLXDeviceFilter::deviceManagerDidConnect(PLXDeviceManager& /*manager*/) {
  PLATFORM_ASSERT_MAIN_THREAD();
  logLine(__PRETTY_FUNCTION__, "deviceManagerDidConnect");
}

void PLXDeviceFilter::deviceManagerDidFailToConnectWithError(
    PLXDeviceManager& manager, const std::optional<platform::Error>& error) {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (!isCurrentManager(manager)) return;
  // A failed connection always ends in a report, so the delegate gets its filter back.
  endWithFailure(error ? error : std::optional<platform::Error>(PLXError(PLXError::kNetwork)));
}

void PLXDeviceFilter::deviceManagerDidDisconnectWithError(
    PLXDeviceManager& manager, const std::optional<platform::Error>& error) {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (!isCurrentManager(manager)) return;
  endWithFailure(error);
}

// One failed request ends the whole check. The device is fetched first so that it can still be
// reported after the manager is released.
void PLXDeviceFilter::deviceManagerRequestDidFailWithError(PLXDeviceManager& manager,
                                                           std::int32_t /*requestID*/,
                                                           const platform::Error& error) {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (!isCurrentManager(manager)) return;
  const auto device = manager.device();
  releaseDeviceManager();
  if (const auto delegate = delegate_.lock()) delegate->filteringFailedForDevice(device, error);
}

void PLXDeviceFilter::deviceManagerDidUpdateStatus(PLXDeviceManager& manager) {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (!isCurrentManager(manager)) return;
  logLine(__PRETTY_FUNCTION__, "deviceManagerDidUpdateStatus");
  const bool accepted = decide(manager);
  // Must come before any finishing report, because it sets the deviceChanged_ flag that the report
  // passes on.
  updateStatusText(manager);
  // Without criteria this is an empty optional and the check finishes right away. Binding to a
  // const reference keeps a temporary result alive to the end of the method.
  const auto& availableIDs = filterCriteria_ ? filterCriteria_->availableApplicationIDs()
                                             : std::optional<std::vector<std::string>>();
  if (availableIDs)
    manager.requestAvailabilityForAppIDs(*availableIDs);
  else
    notifyFilteringFinished(accepted, std::nullopt);
}

void PLXDeviceFilter::deviceManagerDidReceiveAppAvailability(
    PLXDeviceManager& manager, const std::map<std::string, bool>& availability) {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (!isCurrentManager(manager)) return;
  // Builds the log text only; A available and B not gives "{A=1, B=0}".
  std::string answer;
  for (const auto& [id, available] : availability)
    answer += (answer.empty() ? "" : ", ") + id + "=" + (available ? "1" : "0");
  logLine(__PRETTY_FUNCTION__, "didReceiveAppAvailability: %@", "{" + answer + "}");
  // The criteria are read again when the answer arrives. If they or their ids are absent by now,
  // the device is refused, which also protects the dereference below.
  if (!filterCriteria_ || !filterCriteria_->availableApplicationIDs())
    return notifyFilteringFinished(false, std::nullopt);
  // Only the ids asked for count: a device must not pass for an application nobody asked about.
  const auto& requested = *filterCriteria_->availableApplicationIDs();
  // One available id is enough to accept. If A and B were asked for and the answer is A=1, B=0,
  // C=1, the list is just A. Its order is that of the map, not of the request.
  std::vector<std::string> availableApps;
  for (const auto& [id, available] : availability) {
    if (!available || std::find(requested.begin(), requested.end(), id) == requested.end())
      continue;
    logLine(__PRETTY_FUNCTION__, "app available: %@", id);
    availableApps.push_back(id);
  }
  if (availableApps.empty()) return notifyFilteringFinished(false, std::nullopt);
  notifyFilteringFinished(true, availableApps);
}

// Compares addresses, not devices. After a release the pointer is null, so a late report from the
// old manager matches nothing.
bool PLXDeviceFilter::isCurrentManager(const PLXDeviceManager& manager) const {
  return deviceManager_.get() == &manager;
}

// With application ids to look up, true is only provisional and the availability answer decides;
// the running application and namespaces are then not examined. Otherwise a running application is
// required, and each criterion that is set must hold. One without an id fails a wanted id.
bool PLXDeviceFilter::decide(const PLXDeviceManager& manager) const {
  if (!filterCriteria_ || filterCriteria_->availableApplicationIDs()) return true;
  const auto& running = manager.applicationMetadata();
  if (!running) return false;
  const auto& wantedID = filterCriteria_->runningApplicationID();
  if (wantedID && wantedID != running->applicationID()) return false;
  if (const auto& namespaces = filterCriteria_->namespaces())
    return listsEveryNamespace(*running, *namespaces);
  return true;
}

// Writes to the shared device record, so its other holders see the new text too. The flag is
// raised only if the text differs, as when a model name gives way to an application's status.
void PLXDeviceFilter::updateStatusText(const PLXDeviceManager& manager) {
  deviceChanged_ = false;
  PLXDevice& device = *manager.device();
  auto text = buildStatusTextForDevice(device, manager.applicationMetadata(),
                                       manager.applicationStatusText());
  if (text == device.statusText()) return;
  device.setStatusText(std::move(text));
  deviceChanged_ = true;
}

// The check ends before the delegate hears of it: the delegate may start the next check at once.
void PLXDeviceFilter::notifyFilteringFinished(
    bool accepted, const std::optional<std::vector<std::string>>& availableApps) {
  logLine(__PRETTY_FUNCTION__,
          "notifyFilteringFinished result=%d, availableApps=%@, deviceChanged=%d", accepted ? 1 : 0,
          plx_support::joined(availableApps), deviceChanged_ ? 1 : 0);
  // Device and flag are copied first, because releasing clears the manager and the delegate may
  // start a check that resets the flag.
  const auto device = deviceManager_->device();
  const bool deviceChanged = deviceChanged_;
  releaseDeviceManager();
  if (const auto delegate = delegate_.lock())
    delegate->filteringFinishedForDevice(device, accepted, availableApps, deviceChanged);
}

// A cancelled check, or a disconnection without an error, ends without a report.
void PLXDeviceFilter::endWithFailure(const std::optional<platform::Error>& error) {
  const auto device = deviceManager_->device();
  // Read before the release, which sets the flag back to false.
  const bool cancelled = cancelled_;
  releaseDeviceManager();
  if (cancelled || !error) return;
  if (const auto delegate = delegate_.lock()) delegate->filteringFailedForDevice(device, *error);
}

void PLXDeviceFilter::releaseDeviceManager() {
  active_ = false;
  cancelled_ = false;
  if (!deviceManager_) return;
  // Emptying the member first makes isCurrentManager() fail for anything reported from here on.
  // The delegates are cleared before disconnect() so that this deliberate disconnection does not
  // come back as the end of a check.
  auto manager = std::move(deviceManager_);
  manager->setDelegate({});
  manager->setInternalDelegate({});
  manager->disconnect();
  // This may run inside one of the manager's own reports: let it unwind before it goes.
  platform::RunLoop::main().post([manager = std::move(manager)] {});
}
