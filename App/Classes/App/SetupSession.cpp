/*
 * Takes a device through set-up as a chain of operation queues: device info, country, network
 * scan, saving the settings, a search by the scanner and, if that fails, a direct query. The
 * handler for the end of one queue checks and releases it, then reports to the delegate or starts
 * the next. The app steps in between to choose a country and a network. Meanwhile a timer repeats
 * the device info request while the session is active. The steps share device_ and the key pinned
 * for it; once the keys differ, the failure is remembered and later steps up to the saving of
 * settings fail.
 */
#include "App/Classes/App/SetupSession.h"

#include <algorithm>
#include <cerrno>

#include "App/Classes/App/SaveWiFiAsyncOperation.h"
#include "App/Classes/App/SaveWiFiIfNecessaryAsyncOperation.h"
#include "App/Classes/App/WaitForReachabilityOperation.h"
#include "SetupLib/Source/ConnectToNetworkRequestAsyncOperation.h"
#include "SetupLib/Source/GetDeviceInfoRequestAsyncOperation.h"
#include "SetupLib/Source/GetScannedNetworksRequestAsyncOperation.h"
#include "SetupLib/Source/MonitorDeviceStateAsyncOperation.h"
#include "SetupLib/Source/NetworkRequestAsyncOperation.h"
#include "SetupLib/Source/PlixSetupError.h"
#include "SetupLib/Source/ScanForNetworksRequest.h"
#include "SetupLib/Source/SetDeviceInfoRequestAsyncOperation.h"
#include "SetupLib/Source/SetupLocale.h"
#include "platform/core/Assert.h"
#include "platform/core/Clock.h"
#include "platform/net/PosixError.h"

namespace {

// SaveWiFiAsyncOperation compares its context with the literal 2 to choose the event type, so the
// two values must change together.
constexpr int32_t kSetupContext = 2;
constexpr int32_t kDeviceInfoContext = 0;

double now() {
  return platform::Clock::shared()->now();
}

// Returns the operation it was given, so that one can be marked inside a list of operations.
std::shared_ptr<AsyncOperation> optional(std::shared_ptr<AsyncOperation> operation) {
  operation->setIsOptional(true);
  return operation;
}

}  // namespace

std::shared_ptr<SetupSession> SetupSession::create(Services services) {
  return std::make_shared<SetupSession>(platform::PassKey<SetupSession>(), std::move(services));
}

SetupSession::SetupSession(platform::PassKey<SetupSession>, Services services)
    : services_(std::move(services)),
      device_(std::make_shared<SetupPlixDevice>(services_.deviceAddress)),
      startTime_(now()) {
  // The session uses the detector without a null check, and the scan operation does the same with
  // the device manager.
  PLATFORM_ASSERT(services_.hotspot && services_.deviceManager, "Missing session services");
}

SetupSession::~SetupSession() {
  if (infoPingTimer_) infoPingTimer_->invalidate();
}

std::optional<std::string> SetupSession::deviceName() const {
  // A name chosen in this session wins over the one the device reports, even before it has been
  // sent.
  return updatedName_ ? updatedName_ : device_->friendlyName();
}

// Session lifecycle and the info ping.

void SetupSession::beginSession() {
  if (started_) return;
  started_ = true;
  requestDeviceInfo();
  // The device info request just started counts as a ping, so resumeSession sets the timer for
  // about a full interval instead of asking again at once.
  lastInfoPingTime_ = now();
  resumeSession();
}

void SetupSession::resumeSession() {
  if (active_) return;
  active_ = true;
  armPingTimer();
}

void SetupSession::pauseSession() {
  if (!active_) return;
  // lastInfoPingTime_ is left alone, so a pause does not restart the interval. A ping already sent
  // keeps its delegate and may still answer.
  active_ = false;
  if (infoPingTimer_) infoPingTimer_->invalidate();
  infoPingTimer_.reset();
}

void SetupSession::endSession() {
  if (!started_) return;
  pauseSession();
  // Only the info ping is stopped. The queues go on, which lets setUpQueueDidEnd end the session
  // and still search for the device.
  if (infoPingRequest_) infoPingRequest_->setDelegate({});
  infoPingRequest_.reset();
  started_ = false;
}

void SetupSession::armPingTimer() {
  // Goes on with the interval where it stood. With 5 s left the timer is set for 5 s; with 0.4 s
  // left, or a negative rest after a long pause, the ping goes out at once.
  const double remaining = kInfoPingInterval - (now() - lastInfoPingTime_);
  if (remaining < 1) {
    sendPing();
    return;
  }
  infoPingTimer_ = platform::Timer::scheduledWeak(remaining, weak_from_this(),
                                                  &SetupSession::pingDeviceInfo, false);
}

void SetupSession::pingDeviceInfo(platform::Timer&) {
  sendPing();
}

void SetupSession::sendPing() {
  if (infoPingTimer_) infoPingTimer_->invalidate();
  infoPingTimer_.reset();
  lastInfoPingTime_ = now();
  // Only the newest ping is listened to; an older one still under way loses its delegate.
  if (infoPingRequest_) infoPingRequest_->setDelegate({});
  infoPingRequest_ = std::make_shared<GetDeviceInfoRequest>(services_.userAgent, device_);
  infoPingRequest_->setDelegate(weak_from_this());
  infoPingRequest_->execute();
  // The timer fires once, so each ping sets up the next, whether or not it is answered.
  infoPingTimer_ = platform::Timer::scheduledWeak(kInfoPingInterval, weak_from_this(),
                                                  &SetupSession::pingDeviceInfo, false);
}

void SetupSession::networkRequestDidComplete(NetworkRequest&) {
  // Compares the reported key with the pinned one again. A mismatch is only recorded here and
  // shows when a later step asks.
  keepsPinnedKey(std::nullopt);
}

// A failed ping needs no handling, as sendPing has already set the timer for the next one.
void SetupSession::networkRequest(NetworkRequest&, const platform::Error&) {}

// The pinned key.

bool SetupSession::keepsPinnedKey(const std::optional<std::string>& verifiedKey) {
  // The first verified key becomes the pinned one and is not replaced by later ones. Callers
  // without a fresh verification pass none, and then only the reported key is compared. While
  // nothing is pinned and no failure is recorded, the answer is true.
  if (!pinnedPublicKey_ && verifiedKey) pinnedPublicKey_ = verifiedKey;
  if (pinnedPublicKey_) {
    const bool reverified = verifiedKey && *verifiedKey != *pinnedPublicKey_;
    // The flag is set here and not cleared: with key A pinned, one report of B makes this call and
    // the later ones return false, even if the device reports A again.
    if (reverified || device_->reportedPublicKey() != pinnedPublicKey_) integrityFailure_ = true;
  }
  return !integrityFailure_;
}

platform::Error SetupSession::integrityError() {
  return PlixSetupError::errorWithCode(PlixSetupError::kDeviceIntegrityError);
}

// Queues.

std::shared_ptr<SequentialAsyncOperationQueue> SetupSession::runQueue(
    SequentialAsyncOperationQueue::Operations operations, EndHandler handler) {
  // Only builds the queue. The caller stores it in its member and then calls execute, because a
  // handler that runs during execute checks that member. The queue gets the session as a weak
  // pointer.
  auto queue =
      SequentialAsyncOperationQueue::create(std::move(operations), weak_from_this(), handler);
  return queue;
}

void SetupSession::addAnalyticsEvents(const SequentialAsyncOperationQueue& queue,
                                      int32_t context) const {
  if (services_.analyticsLog)
    services_.analyticsLog->addLoggingEvents(queue.analyticsEventsInContext(context));
}

void SetupSession::checkQueue(const std::shared_ptr<SequentialAsyncOperationQueue>& held,
                              const SequentialAsyncOperationQueue& finished) {
  // Must run before the handler moves the member away; after that the held pointer is null and the
  // check fails.
  PLATFORM_ASSERT(held.get() == &finished, "Got info queue result for wrong queue");
}

bool SetupSession::isOnChosenNetwork() const {
  // Reads the phone's network at the moment of the call, so the answer can change between the
  // steps of one search.
  return selectedWiFiNetwork_ && selectedWiFiNetwork_->ssid() &&
         services_.hotspot->isConnectedToSSID(*selectedWiFiNetwork_->ssid());
}

// Step 1: device info.

void SetupSession::retryDeviceInfoRequest() {
  // The old queue has to be cancelled and dropped first, or the assertion in requestDeviceInfo
  // fails.
  if (deviceInfoRequestQueue_) deviceInfoRequestQueue_->cancel();
  deviceInfoRequestQueue_.reset();
  requestDeviceInfo();
}

void SetupSession::requestDeviceInfo() {
  PLATFORM_ASSERT(!deviceInfoRequestQueue_, "Creating 2 _deviceInfoRequestQueue objects");
  // Kept in a member as well as in the queue, because the handler reads the verified key from it.
  verifyOperation_ = VerifyDeviceAsyncOperation::create(services_.userAgent, device_);
  deviceInfoRequestQueue_ = runQueue(
      {WaitForReachabilityOperation::create(WaitForReachabilityOperation::kReachabilityTypeHotspot,
                                            services_.hotspot, services_.routing),
       verifyOperation_},
      &SetupSession::deviceInfoQueueDidEnd);
  deviceInfoRequestQueue_->execute();
}

void SetupSession::deviceInfoQueueDidEnd(SequentialAsyncOperationQueue& queue,
                                         const std::optional<platform::Error>& error,
                                         const std::any&) {
  checkQueue(deviceInfoRequestQueue_, queue);
  // Empties the member, so the delegate may start a new request of this kind from its callback,
  // while the local pointer holds the queue until the handler returns.
  const auto held = std::move(deviceInfoRequestQueue_);
  addAnalyticsEvents(queue, kDeviceInfoContext);
  // Must be read before the operation is released on the next line.
  const auto verifiedKey = verifyOperation_ ? verifyOperation_->verifiedPublicKey() : std::nullopt;
  verifyOperation_.reset();
  const auto delegate = delegate_.lock();
  // The key is looked at only if the queue succeeded, so a failed verification pins nothing.
  if (!error && keepsPinnedKey(verifiedKey)) {
    if (delegate) delegate->setupSessionDidGetInfo(*this, device_);
    // Scans by itself only if a country is already known and no list has arrived yet; otherwise
    // the scan follows from setting the country.
    if (!wifiNetworks_ && countryCode_) requestWiFiInfo();
  } else if (delegate) {
    // With no error from the queue, the key check must have failed, so the integrity error is
    // supplied.
    delegate->setupSessionDidFailToGetDeviceInfo(*this, device_, error ? error : integrityError());
  }
}

// Country.

void SetupSession::startSetCountryRequest(const std::string& countryCode) {
  PLATFORM_ASSERT(!setCountryRequestQueue_, "Starting duplicate set country request.");
  // Held apart until the device has accepted it; countryCode_ changes only in the success branch
  // of the handler.
  pendingLocation_ = PlixLocation(std::nullopt, countryCode);
  SetDeviceInfoRequest::FieldsToUpdate fields;
  fields.location = pendingLocation_;
  auto request = std::make_shared<SetDeviceInfoRequest>(services_.userAgent, device_, fields);
  request->setIgnoreBadRequest(true);
  setCountryRequestQueue_ = runQueue({SetDeviceInfoRequestAsyncOperation::create(request)},
                                     &SetupSession::setCountryQueueDidEnd);
  setCountryRequestQueue_->execute();
}

void SetupSession::setCountryQueueDidEnd(SequentialAsyncOperationQueue& queue,
                                         const std::optional<platform::Error>& error,
                                         const std::any&) {
  checkQueue(setCountryRequestQueue_, queue);
  const auto held = std::move(setCountryRequestQueue_);
  const auto delegate = delegate_.lock();
  if (!error && keepsPinnedKey(std::nullopt)) {
    countryCode_ = pendingLocation_ ? pendingLocation_->countryCode() : std::nullopt;
    if (delegate && delegate->implementsDidSetCountry()) {
      delegate->setupSessionDidSetCountry(*this, device_);
      // Replaces a scan still under way, which began before the country was changed. This happens
      // only for a delegate that implements the callback.
      rescanWiFiNetworks();
    }
  } else if (delegate) {
    delegate->setupSessionDidFailToSetCountry(*this, device_);
  }
}

// Wi-Fi scan.

void SetupSession::rescanWiFiNetworks() {
  // Dropping the running queue satisfies the assertion in requestWiFiInfo. The previous list stays
  // in wifiNetworks_ until a new scan succeeds.
  if (wifiNetworksRequestQueue_) wifiNetworksRequestQueue_->cancel();
  wifiNetworksRequestQueue_.reset();
  requestWiFiInfo();
}

void SetupSession::requestWiFiInfo() {
  PLATFORM_ASSERT(!wifiNetworksRequestQueue_, "Creating 2 _wifiNetworksRequestQueue objects");
  waitingForWiFiScanResult_ = true;
  getTimeZonesRequest_ =
      std::make_shared<GetSupportedTimeZonesRequest>(services_.userAgent, device_);
  const auto scanResults =
      GetScannedNetworksRequestAsyncOperation::create(services_.userAgent, device_);
  // The handler receives no results, only the end of the queue, so this request and the time zone
  // request are kept in members for it to read.
  getScannedNetworksRequest_ =
      std::static_pointer_cast<GetScannedNetworksRequest>(scanResults->networkRequest());
  // The order matters: the device must be told to scan before its results are fetched. The time
  // zones are fetched in between for use in setUpOperations.
  wifiNetworksRequestQueue_ =
      runQueue({NetworkRequestAsyncOperation::operationWithNetworkRequest(
                    std::make_shared<ScanForNetworksRequest>(services_.userAgent, device_)),
                NetworkRequestAsyncOperation::operationWithNetworkRequest(getTimeZonesRequest_),
                scanResults},
               &SetupSession::wifiQueueDidEnd);
  wifiNetworksRequestQueue_->execute();
}

void SetupSession::wifiQueueDidEnd(SequentialAsyncOperationQueue& queue,
                                   const std::optional<platform::Error>& error, const std::any&) {
  checkQueue(wifiNetworksRequestQueue_, queue);
  const auto held = std::move(wifiNetworksRequestQueue_);
  waitingForWiFiScanResult_ = false;
  addAnalyticsEvents(queue, kDeviceInfoContext);
  const auto delegate = delegate_.lock();
  if (!error && keepsPinnedKey(std::nullopt)) {
    std::vector<std::shared_ptr<WiFiNetwork>> networks;
    // Each scan makes new objects, even for networks that were in the last list.
    for (const auto& network : getScannedNetworksRequest_->networks())
      networks.push_back(std::make_shared<WiFiNetwork>(network));
    wifiNetworks_ = std::move(networks);
    // Moves the selection over to the new objects before the delegate hears of them, so that a
    // screen redrawn from the callback finds its checked row.
    keepSelectionFoundIn(*wifiNetworks_);
    supportedTimeZones_ = getTimeZonesRequest_->timeZones();
    getScannedNetworksRequest_.reset();
    getTimeZonesRequest_.reset();
    if (delegate) delegate->setupSessionDidGetWiFiNetworks(*this, device_);
  } else if (delegate) {
    delegate->setupSessionDidFailToGetWiFiNetworks(*this, device_);
  }
}

void SetupSession::keepSelectionFoundIn(const std::vector<std::shared_ptr<WiFiNetwork>>& networks) {
  // A network typed in by hand owes nothing to the scan.
  if (!selectedWiFiNetwork_ || selectedWiFiNetwork_->scanSSID()) return;
  // Becomes null when the name is no longer found. setUpDevice requires a selection, so a network
  // must then be chosen again.
  selectedWiFiNetwork_ = scannedNetworkMatching(selectedWiFiNetwork_, networks);
}

// Looks for the same object, then for the same name and address, then for the first of the same
// name. With "Home" chosen at address A, a scan listing "Home" at B and then at A gives the
// second; a scan with only B gives B; a scan without "Home" gives null.
std::shared_ptr<WiFiNetwork> SetupSession::scannedNetworkMatching(
    const std::shared_ptr<WiFiNetwork>& chosen,
    const std::vector<std::shared_ptr<WiFiNetwork>>& networks) {
  if (!chosen) return nullptr;
  if (std::find(networks.begin(), networks.end(), chosen) != networks.end()) return chosen;
  const auto sameName = [&](const auto& network) { return network->ssid() == chosen->ssid(); };
  // One name may stand for several access points (two bands, or different security): the one
  // chosen, while the scan still finds it.
  auto found = std::find_if(networks.begin(), networks.end(), [&](const auto& network) {
    return sameName(network) && chosen->address() && network->address() == chosen->address();
  });
  // A chosen network without an address also ends up here, as the search above cannot match it.
  if (found == networks.end()) found = std::find_if(networks.begin(), networks.end(), sameName);
  return found != networks.end() ? *found : nullptr;
}

// Set-up.

std::optional<PlixTimeZone> SetupSession::timeZoneMatchingLocalZone(
    const std::vector<PlixTimeZone>& supported, const std::optional<platform::TimeZone>& local) {
  if (!local) return std::nullopt;
  // An exact name is looked for through the whole list first, so a zone that merely behaves alike
  // does not win by standing earlier.
  for (const auto& zone : supported) {
    if (zone.identifier() == local->name()) return zone;
  }
  const double date = now();
  const long offset = local->secondsFromGMT(date);
  const auto transition = local->nextDaylightSavingTimeTransition(date);
  // Otherwise takes the first zone with the same offset now and the same next clock change. A
  // local zone at 3600 s that changes in March is not matched by one at 3600 s that has no summer
  // time.
  for (const auto& zone : supported) {
    // Needed before the identifier is dereferenced below.
    if (!zone.identifier()) continue;
    const platform::TimeZone candidate(*zone.identifier());
    if (candidate.secondsFromGMT(date) == offset &&
        candidate.nextDaylightSavingTimeTransition(date) == transition)
      return zone;
  }
  return std::nullopt;
}

SequentialAsyncOperationQueue::Operations SetupSession::setUpOperations() {
  const auto& userAgent = services_.userAgent;
  SequentialAsyncOperationQueue::Operations operations{
      optional(
          ConnectToNetworkRequestAsyncOperation::create(userAgent, device_, *selectedWiFiNetwork_)),
      MonitorDeviceStateAsyncOperation::create(userAgent, device_)};

  SetDeviceInfoRequest::FieldsToUpdate nameAndZone;
  // The name is sent only if it differs from the device's own. With no new name and no matching
  // time zone, the whole step is left out.
  if (updatedName_ && updatedName_ != device_->friendlyName())
    nameAndZone.friendlyName = updatedName_;
  nameAndZone.timeZone =
      timeZoneMatchingLocalZone(supportedTimeZones_, platform::TimeZone::system());
  if (nameAndZone.friendlyName || nameAndZone.timeZone)
    operations.push_back(
        optional(SetDeviceInfoRequestAsyncOperation::create(userAgent, device_, nameAndZone)));

  // Goes in a request of its own, so a device that refuses the time format has still been sent the
  // name and zone.
  SetDeviceInfoRequest::FieldsToUpdate timeFormat;
  timeFormat.timeFormat = setup_isTimeFormat24Hour() ? 2 : 1;
  auto timeFormatRequest = std::make_shared<SetDeviceInfoRequest>(userAgent, device_, timeFormat);
  timeFormatRequest->setIgnoreBadRequest(true);
  operations.push_back(optional(SetDeviceInfoRequestAsyncOperation::create(timeFormatRequest)));

  // Comes after the updates above, because saving may end with the phone off the hotspot. The wait
  // for local Wi-Fi can only follow that, so it stands last.
  operations.push_back(SaveWiFiAsyncOperation::create(userAgent, device_, services_.hotspot));
  operations.push_back(
      WaitForReachabilityOperation::create(WaitForReachabilityOperation::kReachabilityTypeLocalWiFi,
                                           services_.hotspot, services_.routing));
  return operations;
}

std::optional<platform::Error> SetupSession::setUpDevice() {
  PLATFORM_ASSERT(selectedWiFiNetwork_ != nullptr, "No WiFi network selected");
  // The only error returned is that a set-up is already running. A key failure goes to the
  // delegate and returns none, so none does not mean that anything was started.
  if (setUpDeviceRequestQueue_) return platform::posixError(EBUSY, "set up the device");
  if (selectedWiFiNetwork_->authType() == WPAAuthNoneOpen) {
    // A password typed for an earlier choice must not travel with an open network.
    selectedWiFiNetwork_->setPassword(std::nullopt);
    selectedWiFiNetwork_->setPasswordIsBase64(false);
  }
  if (!keepsPinnedKey(std::nullopt)) {
    // Nothing goes to a device whose key is not the one the password was encrypted for.
    if (const auto delegate = delegate_.lock())
      delegate->setupSessionDidFailToSaveWiFi(*this, device_);
    return std::nullopt;
  }
  // Set before execute, so that a queue which ends at once finds the flag to clear and does not
  // leave it standing.
  settingUpDevice_ = true;
  setUpDeviceRequestQueue_ = runQueue(setUpOperations(), &SetupSession::setUpQueueDidEnd);
  setUpDeviceRequestQueue_->execute();
  return std::nullopt;
}

bool SetupSession::isApplyingSettings() const {
  // Saving the settings, then finding the device on its new network, then the result.
  return settingUpDevice_ || scanForDeviceQueue_ || pingDeviceQueue_ || result_ != kResultNone;
}

void SetupSession::cancelSetupAttempt() {
  // Affects only the saving of the settings; a search for the device that has already begun goes
  // on. Dropping the queue lets setUpDevice run again without EBUSY.
  if (!settingUpDevice_) return;
  if (setUpDeviceRequestQueue_) setUpDeviceRequestQueue_->cancel();
  setUpDeviceRequestQueue_.reset();
  settingUpDevice_ = false;
}

void SetupSession::setUpQueueDidEnd(SequentialAsyncOperationQueue& queue,
                                    const std::optional<platform::Error>& error, const std::any&) {
  checkQueue(setUpDeviceRequestQueue_, queue);
  const auto held = std::move(setUpDeviceRequestQueue_);
  settingUpDevice_ = false;
  addAnalyticsEvents(queue, kSetupContext);
  const auto delegate = delegate_.lock();
  // The key is compared once more after the queue, and a mismatch is reported in the same way as a
  // failed step.
  if (error || !keepsPinnedKey(std::nullopt)) {
    if (delegate) delegate->setupSessionDidFailToSaveWiFi(*this, device_);
    return;
  }
  if (delegate && delegate->implementsDidSaveWiFi()) {
    // The pings stop before the delegate is told, so it finds the session already ended.
    endSession();
    delegate->setupSessionDidSaveWiFi(*this, device_);
  }
  // Such a device is not searched for on the home network; the session completes here.
  if (device_->updateOnlyBuild() || device_->setupState() == 62) {
    notifyDidCompleteWithResult(kResultUpdateOnly);
  } else {
    waitForDeviceToBeScanned();
  }
}

// Finding the device on the home network.

void SetupSession::waitForDeviceToBeScanned() {
  PLATFORM_ASSERT(!scanForDeviceQueue_, "Starting duplicate _scanForDeviceQueue");
  // The time-out is fixed by where the phone is now; joining the chosen network during the search
  // does not change it.
  const double timeout =
      isOnChosenNetwork() ? kSearchTimeoutOnChosenNetwork : kSearchTimeoutElsewhere;
  scanForDeviceOperation_ =
      ScanForDeviceAsyncOperation::create(device_, timeout, services_.deviceManager);
  scanForDeviceQueue_ =
      runQueue({scanForDeviceOperation_,
                SaveWiFiIfNecessaryAsyncOperation::create(services_.userAgent, device_)},
               &SetupSession::scanForDeviceQueueDidEnd);
  scanForDeviceQueue_->execute();
}

void SetupSession::scanForDeviceQueueDidEnd(SequentialAsyncOperationQueue& queue,
                                            const std::optional<platform::Error>& error,
                                            const std::any&) {
  checkQueue(scanForDeviceQueue_, queue);
  // Done even when the queue failed, since the scan may have succeeded and the save after it not.
  // The direct query and the delegate then get the scanner's record.
  if (scanForDeviceOperation_ && scanForDeviceOperation_->foundDevice())
    device_ = scanForDeviceOperation_->foundDevice();
  const auto held = std::move(scanForDeviceQueue_);
  // The error may come from the scan or from the save that follows it; both lead to the direct
  // query.
  if (error) {
    pingDeviceForResult();
  } else {
    notifyDidCompleteWithResult(kResultFoundByScanner);
  }
}

void SetupSession::pingDeviceForResult() {
  PLATFORM_ASSERT(!pingDeviceQueue_, "Starting duplicate _pingDeviceQueue");
  const auto operation = GetDeviceInfoRequestAsyncOperation::create(services_.userAgent, device_);
  // Away from the chosen network the operation keeps its own retry count.
  if (isOnChosenNetwork()) operation->setMaxRetryCount(kDirectQueryRetriesOnChosenNetwork);
  pingDeviceQueue_ = runQueue({operation}, &SetupSession::pingDeviceQueueDidEnd);
  pingDeviceQueue_->execute();
}

void SetupSession::pingDeviceQueueDidEnd(SequentialAsyncOperationQueue& queue,
                                         const std::optional<platform::Error>& error,
                                         const std::any&) {
  checkQueue(pingDeviceQueue_, queue);
  const auto held = std::move(pingDeviceQueue_);
  if (!error) {
    notifyDidCompleteWithResult(kResultFoundByDirectQuery);
  } else {
    // The network is read again here, so the result tells where the phone is at the end, not where
    // it was when the search began.
    notifyDidCompleteWithResult(isOnChosenNetwork() ? kResultNotFoundOnChosenNetwork
                                                    : kResultNotFoundElsewhere);
  }
}

void SetupSession::notifyDidCompleteWithResult(int result) {
  // Stored before the call, so isApplyingSettings does not turn false while the delegate handles
  // the result.
  result_ = result;
  if (const auto delegate = delegate_.lock())
    delegate->setupSessionDidComplete(*this, device_, result);
}
