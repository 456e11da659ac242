/*
 * Turns SSDP answers into a live list of devices on the local network. An answer with an unknown
 * id creates a pending record and a request for the device's description; once that completes, the
 * record moves to the online list and listeners are told. Further answers refresh the record's
 * time, and a timer sweeps out records that have gone quiet. The record lists have no lock, so the
 * scanner relies on being used from the main thread.
 */
#include "SetupLib/Source/SSDPDeviceScanner.h"

#include <algorithm>

#include "SetupLib/Source/GetDeviceDescriptorRequest.h"
#include "SetupLib/Source/PlixLogger.h"
#include "SetupLib/Source/SSDPDeviceID.h"
#include "platform/core/Assert.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"

namespace {

double scanTimeNow() {
  return platform::Clock::current().now();
}

}  // namespace

std::shared_ptr<SSDPDeviceScanner> SSDPDeviceScanner::create(std::string userAgent,
                                                             SSDPSearchEndpoint endpoint) {
  // The scanner must be owned by a shared_ptr, since weak_from_this and shared_from_this are used
  // throughout a scan.
  return std::make_shared<SSDPDeviceScanner>(platform::PassKey<SSDPDeviceScanner>(),
                                             std::move(userAgent), std::move(endpoint));
}

SSDPDeviceScanner::SSDPDeviceScanner(platform::PassKey<SSDPDeviceScanner>, std::string userAgent,
                                     SSDPSearchEndpoint endpoint)
    : userAgent_(std::move(userAgent)), endpoint_(std::move(endpoint)) {}

SSDPDeviceScanner::~SSDPDeviceScanner() {
  // A scanner released in mid-scan still ends its search, but listeners hear no scanStopped, which
  // comes only from stopScan.
  if (ssdpScanner_) ssdpScanner_->stopScan();
}

void SSDPDeviceScanner::startScan() {
  PLATFORM_ASSERT_MAIN_THREAD("startScan must be called from the main thread");
  if (scanning_) return;
  scanning_ = true;
  ssdpScanner_ = SSDPScanner::create(kSearchTarget, kMaxWaitTime, kSearchInterval, endpoint_);
  // The delegate is weak because the scanner owns ssdpScanner_; a strong reference back would form
  // a cycle.
  ssdpScanner_->setDelegate(weak_from_this());
  ssdpScanner_->startScan();
  pendingRecords_.clear();
  records_.clear();
  expiredRecordTimer_ = platform::Timer::scheduledWeak(kExpirySweepInterval, weak_from_this(),
                                                       &SSDPDeviceScanner::expireRecords, true);
  tellListeners([](SSDPDeviceScannerListener& listener) { listener.scanStarted(); });
}

void SSDPDeviceScanner::stopScan() {
  PLATFORM_ASSERT_MAIN_THREAD("stopScan must be called from the main thread");
  if (!scanning_) return;
  expiredRecordTimer_.reset();
  ssdpScanner_->stopScan();
  ssdpScanner_.reset();
  // Dropping a record drops its description request without a word to anyone.
  records_.clear();
  pendingRecords_.clear();
  // Cleared before the listeners are told, so one that calls startScan from scanStopped gets a new
  // scan instead of the early return.
  scanning_ = false;
  tellListeners([](SSDPDeviceScannerListener& listener) { listener.scanStopped(); });
}

std::vector<std::shared_ptr<SSDPDevice>> SSDPDeviceScanner::devices() const {
  PLATFORM_ASSERT_MAIN_THREAD();
  // Holds only devices whose description request has completed, in the order of completion;
  // pending ones are left out.
  std::vector<std::shared_ptr<SSDPDevice>> devices;
  for (const auto& record : records_) devices.push_back(record->device());
  return devices;
}

void SSDPDeviceScanner::addListener(std::shared_ptr<SSDPDeviceScannerListener> listener) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // A listener added twice is told everything twice, and one removeListener call drops both
  // entries.
  listeners_.push_back(std::move(listener));
}

void SSDPDeviceScanner::removeListener(const std::shared_ptr<SSDPDeviceScannerListener>& listener) {
  PLATFORM_ASSERT_MAIN_THREAD();
  std::erase(listeners_, listener);
}

std::string SSDPDeviceScanner::description() const {
  return platform::format("<%p:%@> scanning? %@", static_cast<const void*>(this), className(),
                          scanning_ ? "YES" : "NO");
}

void SSDPDeviceScanner::didReceiveScanResponse(const SSDPResponse& response) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // The USN supplies the id that keys the records, so an answer without one can't be used.
  if (!response.usn) return;
  // A missing location becomes "", which stops a new device at the URL check but still lets a
  // known one be refreshed.
  addOrUpdateRecordFor(ssdp_deviceIDFromText(*response.usn), response.location.value_or(""),
                       response.host);
}

void SSDPDeviceScanner::addOrUpdateRecordFor(const std::string& deviceID,
                                             const std::string& location,
                                             const std::optional<std::string>& answeredFrom) {
  const double time = scanTimeNow();
  const auto hasID = [&](const Record& record) { return record->deviceID() == deviceID; };
  if (const auto it = std::find_if(pendingRecords_.begin(), pendingRecords_.end(), hasID);
      it != pendingRecords_.end()) {
    // An invalid record keeps its old time so that it can age out. If it was last refreshed at 100
    // s, an answer at 105 s changes nothing, and the first sweep after 110 s removes it.
    if (!(*it)->invalid()) (*it)->setLastUpdated(time);
    deviceAnsweredSearch(deviceID);
    return;
  }
  if (const auto it = std::find_if(records_.begin(), records_.end(), hasID); it != records_.end()) {
    (*it)->setLastUpdated(time);
    // Copied out before any listener runs, since a listener may remove the record and leave the
    // iterator dangling.
    const auto device = (*it)->device();
    deviceAnsweredSearch(deviceID);
    deviceAnsweredAgain(device);
    return;
  }
  const auto url = descriptionURL(location, answeredFrom);
  if (!url) {
    PlixLogger::sharedInstance().logFromFunction(
        __PRETTY_FUNCTION__, "Ignoring device at invalid location: %@", location);
    return;
  }
  // The URL check has already matched the host with the answering address, so this limit counts
  // per sender.
  if (!hasRoomForPendingRecordFrom(url->host())) {
    PlixLogger::sharedInstance().logFromFunction(__PRETTY_FUNCTION__,
                                                 "Too many devices being read; ignoring %@ from %@",
                                                 deviceID, url->host());
    return;
  }
  auto device = std::make_shared<SSDPDevice>(url->host(), kServicePort);
  auto record = std::make_shared<SSDPDeviceRecord>(deviceID, device, time);
  // Request and record share one device object, which is also the one listeners receive later.
  auto request = std::make_shared<GetDeviceDescriptorRequest>(userAgent_, *url, device);
  request->setDelegate(weak_from_this());
  record->setNetworkRequest(request);
  // The record must be in the list with its request set before execute(), because the callbacks
  // find it through that request; a callback that came during execute() would otherwise be
  // ignored.
  pendingRecords_.push_back(record);
  request->execute();
  deviceAnsweredSearch(deviceID);
}

std::optional<platform::Url> SSDPDeviceScanner::descriptionURL(
    const std::string& location, const std::optional<std::string>& answeredFrom) const {
  const auto url = platform::Url::parse(location);
  // Only the device that answered is asked for its description, over HTTP(S) on the port it
  // named: an answer must not make the app fetch from anywhere else.
  if (!url || url->host().empty() || !url->port()) return std::nullopt;
  if (url->scheme() != "http" && url->scheme() != "https") return std::nullopt;
  // The hosts are compared as they stand, without a name lookup, and an answer with no known
  // sender is refused.
  if (!answeredFrom || url->host() != *answeredFrom) return std::nullopt;
  return url;
}

bool SSDPDeviceScanner::hasRoomForPendingRecordFrom(const std::string& host) const {
  // Records whose request failed stay in this list until they expire, so they take up room too.
  if (pendingRecords_.size() >= kMaxPendingRecords) return false;
  const auto fromHost =
      std::count_if(pendingRecords_.begin(), pendingRecords_.end(),
                    [&](const Record& record) { return record->device()->ipAddress() == host; });
  return static_cast<size_t>(fromHost) < kMaxPendingRecordsPerSender;
}

void SSDPDeviceScanner::expireRecords(platform::Timer&) {
  const auto self = shared_from_this();  // a listener may let go of the scanner
  const double time = scanTimeNow();
  // Going backwards keeps the indexes still to visit valid after an erase. A listener told by
  // deviceOffline may remove more records, hence the fresh bounds check: if the list shrinks to 1
  // record while i is 4, indexes 3, 2 and 1 are skipped and 0 is still examined.
  for (auto i = records_.size(); i-- > 0;) {
    if (i >= records_.size() || !records_[i]->isExpiredAt(time)) continue;
    // Keeps the device alive past the erase, which may release the record.
    const auto device = records_[i]->device();
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(i));
    deviceOffline(device);
  }
  // Pending records go without a report, since listeners were never told that these devices came
  // online.
  std::erase_if(pendingRecords_,
                [time](const Record& record) { return record->isExpiredAt(time); });
}

// Matches by the request's identity. The result is null when the record has already gone or let go
// of its request, and the callbacks then do nothing.
SSDPDeviceScanner::Record SSDPDeviceScanner::findRecordForNetworkRequest(
    const NetworkRequest& request) const {
  const auto it = std::find_if(
      pendingRecords_.begin(), pendingRecords_.end(),
      [&](const Record& record) { return record->networkRequest().get() == &request; });
  return it == pendingRecords_.end() ? nullptr : *it;
}

void SSDPDeviceScanner::networkRequestDidComplete(NetworkRequest& request) {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (const auto record = findRecordForNetworkRequest(request)) completeDeviceRecord(record);
}

// The caller must pass its own copy of the pointer: a reference into pendingRecords_ would be
// invalid after the erase.
void SSDPDeviceScanner::completeDeviceRecord(const Record& record) {
  const auto self = shared_from_this();
  record->setNetworkRequest(nullptr);
  std::erase(pendingRecords_, record);
  // Added before the listeners are told, so devices() already includes the device when they ask.
  records_.push_back(record);
  deviceOnline(record->device());
}

void SSDPDeviceScanner::networkRequest(NetworkRequest& request, const platform::Error&) {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (const auto record = findRecordForNetworkRequest(request)) {
    // Retried once the record has expired and the device answers again.
    record->setNetworkRequest(nullptr);
    // The record stays pending, which keeps the device's next answers from starting another
    // request at once.
    record->setInvalid(true);
  }
}

void SSDPDeviceScanner::networkRequestWasCancelled(NetworkRequest& request) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // Unlike a failure, a cancel removes the record, so the device's next answer can start a new
  // request.
  if (const auto record = findRecordForNetworkRequest(request)) std::erase(pendingRecords_, record);
}

// Returns true only if the device was online, and then listeners hear that it went offline. A
// pending device is dropped quietly and gives false, as does an unknown id.
bool SSDPDeviceScanner::removeRecordForDeviceID(const std::string& deviceID) {
  PLATFORM_ASSERT_MAIN_THREAD();
  const auto hasID = [&](const Record& record) { return record->deviceID() == deviceID; };
  if (const auto it = std::find_if(pendingRecords_.begin(), pendingRecords_.end(), hasID);
      it != pendingRecords_.end()) {
    const auto record = *it;
    pendingRecords_.erase(it);
    if (const auto request = record->networkRequest()) {
      // The record is off the list and detached from the request before cancel(), so the
      // cancellation callback finds no record to remove.
      record->setNetworkRequest(nullptr);
      request->cancel();
    }
    return false;
  }
  const auto it = std::find_if(records_.rbegin(), records_.rend(), hasID);
  if (it == records_.rend()) return false;
  const auto device = (*it)->device();
  // Turns the reverse iterator into a forward one for the same element: at rbegin() this gives
  // end() - 1, the last record.
  records_.erase(std::next(it).base());
  deviceOffline(device);
  return true;
}

void SSDPDeviceScanner::deviceOnline(const std::shared_ptr<SSDPDevice>& device) {
  tellListeners([&](SSDPDeviceScannerListener& listener) { listener.deviceDidComeOnline(device); });
}

void SSDPDeviceScanner::deviceOffline(const std::shared_ptr<SSDPDevice>& device) {
  tellListeners([&](SSDPDeviceScannerListener& listener) { listener.deviceDidGoOffline(device); });
}

void SSDPDeviceScanner::deviceAnsweredAgain(const std::shared_ptr<SSDPDevice>& device) {
  const auto self = shared_from_this();  // a listener may let go of the scanner
  tellListeners(
      [&](SSDPDeviceScannerListener& listener) { listener.deviceDidAnswerAgain(device); });
}

void SSDPDeviceScanner::deviceAnsweredSearch(const std::string& deviceID) {
  const auto self = shared_from_this();  // a listener may let go of the scanner
  tellListeners(
      [&](SSDPDeviceScannerListener& listener) { listener.deviceDidAnswerSearch(deviceID); });
}

template <class Report>
void SSDPDeviceScanner::tellListeners(Report report) {
  // Iterating over a copy lets a listener add or remove listeners while it is being told. One
  // removed during the round is kept alive and still told; one added is told from the next report
  // on.
  const auto listeners = listeners_;
  for (const auto& listener : listeners) report(*listener);
}
