/*
 * Turns the base scanner's discoveries into a list of devices whose info has been read. A
 * discovery starts a read, held in pendingOperations_; its result arrives in asyncOperation(),
 * which either lists the device and tells the listeners or schedules another read. Such a read
 * starts when the device answers a search after its due time, not from a timer. Before an
 * operation is cancelled it loses its delegate, so a cancel cannot come back as a failed read.
 */
#include "SetupLib/Source/SetupDeviceScanner.h"

#include <algorithm>
#include <limits>

#include "SetupLib/Source/SetupDeviceScannerWeakListener.h"
#include "platform/core/Assert.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "toolbox/VXTLogger.h"

namespace {

// Devices without an id match nothing.
bool sameDeviceID(const SSDPDevice& a, const SSDPDevice& b) {
  return a.deviceID() && a.deviceID() == b.deviceID();
}

// A read again is one request: the back-off, not the operation's own retries, spaces what a
// device that keeps failing is asked.
constexpr unsigned kRereadMaxRetryCount = 1;

// Uptime is used because a change of the wall clock must not shorten or stretch a back-off.
double rereadClockNow() {
  return platform::Clock::current().uptime();
}

}  // namespace

std::shared_ptr<SetupDeviceScanner> SetupDeviceScanner::create(std::string userAgent,
                                                               SSDPSearchEndpoint endpoint) {
  auto scanner = std::make_shared<SetupDeviceScanner>(platform::PassKey<SetupDeviceScanner>(),
                                                      std::move(userAgent), std::move(endpoint));
  // Added here and not in the constructor, because a weak pointer to the scanner exists only once
  // make_shared has returned.
  scanner->addListener(std::make_shared<SetupDeviceScannerWeakListener>(scanner));
  return scanner;
}

SetupDeviceScanner::SetupDeviceScanner(platform::PassKey<SetupDeviceScanner>, std::string userAgent,
                                       SSDPSearchEndpoint endpoint)
    : SSDPDeviceScanner(passKey(), std::move(userAgent), std::move(endpoint)) {}

SetupDeviceScanner::~SetupDeviceScanner() {
  // An operation held elsewhere can outlive the scanner, so it must not keep it as its delegate.
  for (const auto& operation : pendingOperations_) operation->setDelegate({});
}

void SetupDeviceScanner::startScan() {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (isScanning()) return;
  ssdpScanStartTime_ = platform::Clock::shared()->now();
  // Cleared before the base starts, so that nothing found by the new scan is wiped.
  clearScannedDevices();
  SSDPDeviceScanner::startScan();
}

void SetupDeviceScanner::stopScan() {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (!isScanning()) return;
  // Clearing first means that a device reported offline by the base while it stops is found
  // neither pending nor listed, so listeners hear nothing of it.
  clearScannedDevices();
  SSDPDeviceScanner::stopScan();
}

void SetupDeviceScanner::addSetupListener(std::weak_ptr<SetupDeviceScannerListener> listener) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // Screens come and go as listeners: those gone leave no trace.
  std::erase_if(setupListeners_, [](const auto& entry) { return entry.expired(); });
  setupListeners_.push_back(std::move(listener));
}

void SetupDeviceScanner::removeSetupListener(
    const std::shared_ptr<SetupDeviceScannerListener>& listener) {
  PLATFORM_ASSERT_MAIN_THREAD();
  std::erase_if(setupListeners_, [&](const std::weak_ptr<SetupDeviceScannerListener>& entry) {
    const auto held = entry.lock();
    return !held || held == listener;
  });
}

void SetupDeviceScanner::addSetupDevice(const std::shared_ptr<SetupPlixDevice>& device) {
  PLATFORM_ASSERT_MAIN_THREAD();
  PLATFORM_ASSERT(device != nullptr, "Trying to add nil device");
  const bool listed = std::any_of(setupDevices_.begin(), setupDevices_.end(),
                                  [&](const auto& entry) { return entry->isEqual(*device); });
  if (!listed) list(device);
}

void SetupDeviceScanner::removeSetupDevice(const std::shared_ptr<SetupPlixDevice>& device) {
  PLATFORM_ASSERT_MAIN_THREAD();
  const auto it = std::find_if(setupDevices_.begin(), setupDevices_.end(),
                               [&](const auto& entry) { return entry->isEqual(*device); });
  if (it == setupDevices_.end()) return;
  // Read again should it go on answering: it may have stayed on the network after all.
  scheduleReread(**it);
  // The erase comes after the back-off is scheduled, which still reads the entry, and before the
  // report, so that listeners see the list without the device.
  setupDevices_.erase(it);
  setupDeviceOffline(device);
}

void SetupDeviceScanner::notifySetupDeviceWasUpdated(
    const std::shared_ptr<SetupPlixDevice>& device) {
  PLATFORM_ASSERT_MAIN_THREAD();
  tellSetupListeners(
      [&](SetupDeviceScannerListener& listener) { listener.setupDeviceWasUpdated(device); });
}

void SetupDeviceScanner::clearScannedDevices() {
  PLATFORM_ASSERT_MAIN_THREAD();
  // The operations are moved out first, so the loop does not walk a vector that a call made during
  // cancel() could change.
  const auto operations = std::exchange(pendingOperations_, {});
  for (const auto& operation : operations) {
    operation->setDelegate({});
    operation->cancel();
  }
  setupDevices_.clear();
  // listedRecords_ is left alone, so that a later scan can find the records still held.
  rereads_.clear();
}

void SetupDeviceScanner::notifyScanDidStart() {
  PLATFORM_ASSERT_MAIN_THREAD();
  tellSetupListeners([](SetupDeviceScannerListener& listener) { listener.scanStarted(); });
}

void SetupDeviceScanner::notifyScanDidStop() {
  PLATFORM_ASSERT_MAIN_THREAD();
  tellSetupListeners([](SetupDeviceScannerListener& listener) { listener.scanStopped(); });
}

void SetupDeviceScanner::deviceDidComeOnline(const std::shared_ptr<SSDPDevice>& device) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // A device that comes online afresh is read at once with the usual retries, whatever back-off it
  // had.
  dropReread(*device);
  readDeviceInfo(device, false);
}

void SetupDeviceScanner::deviceDidAnswerAgain(const std::shared_ptr<SSDPDevice>& device) {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (!device->deviceID()) return;
  const auto it = rereads_.find(*device->deviceID());
  // A listed device has no entry, so its repeated answers end here.
  if (it == rereads_.end() || rereadClockNow() < it->second.dueUptime) return;
  // Infinity blocks further reads while this one runs. A failure sets a finite time again; a
  // success erases the entry.
  it->second.dueUptime = std::numeric_limits<double>::infinity();
  readDeviceInfo(device, true);
}

void SetupDeviceScanner::deviceDidAnswerSearch(const std::string& deviceID) {
  PLATFORM_ASSERT_MAIN_THREAD();
  tellSetupListeners(
      [&](SetupDeviceScannerListener& listener) { listener.setupDeviceDidAnswerSearch(deviceID); });
}

void SetupDeviceScanner::readDeviceInfo(const std::shared_ptr<SSDPDevice>& device, bool again) {
  auto operation = GetDeviceInfoRequestAsyncOperation::create(userAgent(), recordFor(*device));
  if (again) operation->setMaxRetryCount(kRereadMaxRetryCount);
  operation->setDelegate(std::static_pointer_cast<SetupDeviceScanner>(shared_from_this()));
  // Stored before start(), so that a result delivered during that call would still find its
  // operation.
  pendingOperations_.push_back(operation);
  operation->start();
}

std::shared_ptr<SetupPlixDevice> SetupDeviceScanner::recordFor(const SSDPDevice& discovered) {
  if (discovered.deviceID()) {
    const auto it = listedRecords_.find(*discovered.deviceID());
    // lock() gives null once nobody holds the record; a new one is then made below.
    if (const auto held = it != listedRecords_.end() ? it->second.lock() : nullptr) {
      held->updateWithDiscoveredDevice(discovered);
      return held;
    }
  }
  return std::make_shared<SetupPlixDevice>(discovered);
}

void SetupDeviceScanner::list(const std::shared_ptr<SetupPlixDevice>& device) {
  // Erasing the entry also resets the wait, so a later failure starts again at 4 seconds.
  dropReread(*device);
  // Records nobody holds are swept here, which keeps the map from growing with each device ever
  // seen.
  std::erase_if(listedRecords_, [](const auto& entry) { return entry.second.expired(); });
  if (device->deviceID()) listedRecords_[*device->deviceID()] = device;
  // Listed before the report, so that a listener asking for setupDevices() finds the device.
  setupDevices_.push_back(device);
  setupDeviceOnline(device);
}

void SetupDeviceScanner::scheduleReread(const SetupPlixDevice& device) {
  if (!device.deviceID()) return;  // matches nothing, so it could not be found again
  const auto [it, added] = rereads_.try_emplace(*device.deviceID());
  // The first failure adds an entry with a wait of 4 seconds; further ones give 8, 16, then 30,
  // since 32 is capped, and it stays at 30.
  if (!added) it->second.delay = std::min(it->second.delay * 2, kMaxRereadDelay);
  it->second.dueUptime = rereadClockNow() + it->second.delay;
}

void SetupDeviceScanner::deviceDidGoOffline(const std::shared_ptr<SSDPDevice>& device) {
  PLATFORM_ASSERT_MAIN_THREAD();
  dropReread(*device);
  // A device never reported online is not reported offline.
  if (removePendingOperationForDevice(*device)) return;
  const auto it = std::find_if(setupDevices_.begin(), setupDevices_.end(),
                               [&](const auto& entry) { return sameDeviceID(*entry, *device); });
  if (it == setupDevices_.end()) return;
  // This copy keeps the record alive for the report after the list has let go of it.
  const auto setupDevice = *it;
  setupDevices_.erase(it);
  setupDeviceOffline(setupDevice);
}

void SetupDeviceScanner::asyncOperation(AsyncOperation& operation,
                                        const std::optional<platform::Error>& error) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // Holds the scanner for the whole call, since a listener told below may release the last other
  // reference.
  const auto self = shared_from_this();
  const auto& device = static_cast<GetDeviceInfoRequestAsyncOperation&>(operation).device();
  // Matched by identity, so that a device without an id is still found.
  const auto it = std::find_if(pendingOperations_.begin(), pendingOperations_.end(),
                               [&](const Operation& entry) { return entry.get() == &operation; });
  if (it != pendingOperations_.end()) {
    operation.setDelegate({});
    pendingOperations_.erase(it);
  } else {
    VXTLogger::sharedLogger()->logFuncError(
        __PRETTY_FUNCTION__, "Got an operation result for an operation we don't know about: %@",
        static_cast<const void*>(&operation));
  }
  if (error) {
    scheduleReread(*device);  // unlisted without a word until a read succeeds
    return;
  }
  list(device);
}

bool SetupDeviceScanner::removePendingOperationForDevice(const SSDPDevice& device) {
  const auto it = std::find_if(
      pendingOperations_.begin(), pendingOperations_.end(),
      [&](const Operation& operation) { return sameDeviceID(*operation->device(), device); });
  if (it == pendingOperations_.end()) return false;
  // The copy keeps the operation alive past the erase, for the two calls that follow.
  const auto operation = *it;
  pendingOperations_.erase(it);
  operation->setDelegate({});
  operation->cancel();
  // True tells the caller that the read was still running, so no offline report is due.
  return true;
}

void SetupDeviceScanner::setupDeviceOnline(const std::shared_ptr<SetupPlixDevice>& device) {
  tellSetupListeners(
      [&](SetupDeviceScannerListener& listener) { listener.setupDeviceDidComeOnline(device); });
}

void SetupDeviceScanner::setupDeviceOffline(const std::shared_ptr<SetupPlixDevice>& device) {
  tellSetupListeners(
      [&](SetupDeviceScannerListener& listener) { listener.setupDeviceDidGoOffline(device); });
}

template <class Report>
void SetupDeviceScanner::tellSetupListeners(Report report) {
  // A copy is walked, so a listener may add or remove listeners while being told. One removed
  // during the round can still hear this report if it is alive; one added waits for the next.
  const auto listeners = setupListeners_;
  for (const auto& entry : listeners) {
    if (const auto listener = entry.lock()) report(*listener);
  }
}

void SetupDeviceScanner::dropReread(const SSDPDevice& device) {
  if (device.deviceID()) rereads_.erase(*device.deviceID());
}
