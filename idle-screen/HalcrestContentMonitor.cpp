/*
 * Runs the cycle of connecting to a device, joining its application and reporting content. A
 * connected manager leads to a join, and the metadata that follows decides between a retry, a
 * channel that asks for status, and a report of no content. Backend data passes through the loader
 * and returns to the delegate by way of updateContent. Lost or refused applications go through
 * reconnectLater, which tears down the manager and schedules connect to build a new one. Callbacks
 * from a manager that has been replaced are ignored.
 */
#include "idle-screen/HalcrestContentMonitor.h"

#include <algorithm>

#include "SetupLib/Source/PlixLogger.h"
#include "idle-screen/HalcrestPlixChannel.h"
#include "platform/core/Assert.h"
#include "platform/core/Bundle.h"

namespace {

// Metadata without a namespace list counts as not offering the namespace.
bool offersIdleScreenNamespace(const PLXApplicationMetadata& metadata) {
  const auto& namespaces = metadata.namespaces();
  return namespaces && std::find(namespaces->begin(), namespaces->end(),
                                 HalcrestPlixChannel::kNamespace) != namespaces->end();
}

}  // namespace

// Connecting waits until the shared pointer exists, because weak_from_this is still empty inside
// the constructor and the manager would get no delegate.
std::shared_ptr<HalcrestContentMonitor> HalcrestContentMonitor::create(
    const std::string& /*userAgent*/, std::shared_ptr<HalcrestPlixDevice> device,
    std::weak_ptr<HalcrestContentLoader> contentLoader) {
  auto monitor = std::make_shared<HalcrestContentMonitor>(
      platform::PassKey<HalcrestContentMonitor>(), std::move(device), std::move(contentLoader));
  monitor->connect();
  return monitor;
}

HalcrestContentMonitor::HalcrestContentMonitor(platform::PassKey<HalcrestContentMonitor>,
                                               std::shared_ptr<HalcrestPlixDevice> device,
                                               std::weak_ptr<HalcrestContentLoader> contentLoader)
    : device_(std::move(device)), contentLoader_(std::move(contentLoader)) {
  PLATFORM_ASSERT(device_ != nullptr, "A content monitor needs a device");
}

HalcrestContentMonitor::~HalcrestContentMonitor() {
  releaseDeviceManager();
}

void HalcrestContentMonitor::connect() {
  PLATFORM_ASSERT_MAIN_THREAD();
  PlixLogger::sharedInstance().logFromFunction(__func__, "");
  // A direct call may come while a retry is waiting; without the cancel, that retry would connect
  // a second time.
  pendingReconnect_.cancel();
  auto device = std::make_shared<PLXDevice>(device_->ipAddress(), device_->servicePort());
  deviceManager_ = PLXDeviceManager::create(
      std::move(device), platform::Bundle::main().bundleIdentifier().value_or(""));
  deviceManager_->setDelegate(weak_from_this());
  deviceManager_->connect();
}

void HalcrestContentMonitor::disconnect() {
  PlixLogger::sharedInstance().logFromFunction(__func__, "");
  releaseDeviceManager();
}

// The delegate is cleared before disconnecting, so that this deliberate disconnect is not reported
// back here and taken for a lost application. The pointer is null only before the first connect;
// afterwards it stays set until connect replaces it.
void HalcrestContentMonitor::releaseDeviceManager() {
  if (!deviceManager_) return;
  if (plixChannel_) deviceManager_->removeChannel(plixChannel_);
  deviceManager_->setDelegate({});
  deviceManager_->disconnect();
}

void HalcrestContentMonitor::reconnectLater() {
  disconnect();
  // The current delay is used before it is doubled: after a wait of 32 the next is min(64, 60) =
  // 60, and it stays there.
  const double delay = reconnectDelay_;
  reconnectDelay_ = std::min(reconnectDelay_ * 2, kMaxReconnectDelay);
  // The task holds only a weak pointer, so a waiting retry does not keep a released monitor alive.
  pendingReconnect_ = platform::RunLoop::main().postAfter(delay, [weak = weak_from_this()] {
    if (const auto monitor = weak.lock()) monitor->connect();
  });
}

void HalcrestContentMonitor::deviceManagerDidConnect(PLXDeviceManager& manager) {
  if (!isCurrent(manager)) return;
  PlixLogger::sharedInstance().logFromFunction(__func__, "");
  manager.joinApplication(std::string());
}

void HalcrestContentMonitor::deviceManagerDidConnectToPlixApplication(
    PLXDeviceManager& manager, const PLXApplicationMetadata& metadata,
    const std::optional<std::string>& sessionID, bool /*launchedApplication*/) {
  if (!isCurrent(manager)) return;
  PlixLogger::sharedInstance().logFromFunction(__func__, " app:%@ sessionId:%@",
                                               metadata.description(), sessionID.value_or(""));
  monitorApplicationWithMetadata(metadata);
}

void HalcrestContentMonitor::deviceManagerDidReceiveApplicationMetadata(
    PLXDeviceManager& manager, const std::optional<PLXApplicationMetadata>& metadata) {
  // Missing metadata is ignored, leaving the channel and the last reported content as they were.
  if (!isCurrent(manager) || !metadata) return;
  PlixLogger::sharedInstance().logFromFunction(__func__, " app metadata:%@",
                                               metadata->description());
  monitorApplicationWithMetadata(*metadata);
}

void HalcrestContentMonitor::monitorApplicationWithMetadata(
    const PLXApplicationMetadata& metadata) {
  PlixLogger::sharedInstance().logFromFunction(__func__, " app metadata:%@",
                                               metadata.description());
  // Returns before the delay is reset, so a device that keeps running this application is retried
  // at growing intervals.
  if (metadata.applicationID() == kV1ApplicationID) {
    PlixLogger::sharedInstance().logFromFunction(__func__,
                                                 "Reconnecting due to v1 halcrest app ID.");
    reconnectLater();
    return;
  }
  // Reset here and not on connecting: a device that accepts connections but refuses the
  // application must keep backing off.
  reconnectDelay_ = kFirstReconnectDelay;
  if (offersIdleScreenNamespace(metadata)) {
    // Metadata can arrive repeatedly during one connection; the old channel is removed first so
    // that two do not answer side by side.
    if (plixChannel_) deviceManager_->removeChannel(plixChannel_);
    plixChannel_ = std::make_shared<HalcrestPlixChannel>(weak_from_this());
    deviceManager_->addChannel(plixChannel_);
    return;
  }
  // Another application is running: the device records its metadata, and the delegate hears that
  // there is no content.
  device_->setApplicationMetadata(metadata);
  updateContent(std::nullopt);
}

void HalcrestContentMonitor::deviceManagerDidDisconnectFromApplicationWithError(
    PLXDeviceManager& manager, const std::optional<platform::Error>& error) {
  if (!isCurrent(manager)) return;
  PlixLogger::sharedInstance().logFromFunction(
      __func__, " error:%@", error ? error->description() : std::string("(null)"));
  // A disconnect without an error is retried just like one with an error.
  reconnectLater();
}

void HalcrestContentMonitor::deviceManagerDidFailToConnectToApplicationWithError(
    PLXDeviceManager& manager, const platform::Error& /*error*/) {
  if (!isCurrent(manager)) return;
  PlixLogger::sharedInstance().logFromFunction(__func__, "");
  reconnectLater();
}

void HalcrestContentMonitor::updateContent(
    const std::optional<halcrest::GetSecondScreenExperienceResponse>& content) {
  PlixLogger::sharedInstance().logFromFunction(__func__, "");
  if (const auto delegate = delegate_.lock())
    delegate->halcrestPlixDeviceDidUpdateContent(device_, content);
}

// If the loader is gone the data is dropped and the delegate hears nothing. An answer that arrives
// after the monitor's release is dropped as well.
void HalcrestContentMonitor::loadContentFromBackendData(const std::string& backendData) {
  const auto loader = contentLoader_.lock();
  if (!loader) return;
  loader->loadHalcrestContentFromData(
      backendData, [weak = weak_from_this()](const auto& content, const auto& error) {
        // An error wins over any content passed with it, so a failed load is reported as no
        // content.
        if (const auto monitor = weak.lock())
          monitor->updateContent(error ? std::nullopt : content);
      });
}
