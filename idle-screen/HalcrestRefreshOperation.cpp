/*
 * Runs one short connection to a device. Connecting leads to joining an application, and joining
 * leads to a channel that sends the message and calls finish. Failures, disconnects and the timer
 * end in finish too, and finished_ lets only the first of them through. The connection is closed
 * by the destructor, not by finish, so it lasts until the owner lets go.
 */
#include "idle-screen/HalcrestRefreshOperation.h"

#include <algorithm>

#include "idle-screen/HalcrestPlixChannel.h"
#include "idle-screen/HalcrestRefreshChannel.h"
#include "platform/core/Assert.h"
#include "platform/core/Bundle.h"
#include "platform/net/UrlError.h"

std::shared_ptr<HalcrestRefreshOperation> HalcrestRefreshOperation::create(
    std::shared_ptr<HalcrestPlixDevice> device,
    std::weak_ptr<HalcrestRefreshOperationDelegate> delegate, double timeout) {
  auto operation = std::make_shared<HalcrestRefreshOperation>(
      platform::PassKey<HalcrestRefreshOperation>(), std::move(device), std::move(delegate));
  // Not done in the constructor, because start hands out weak_from_this, which works only once a
  // shared_ptr owns the object.
  operation->start(timeout);
  return operation;
}

HalcrestRefreshOperation::HalcrestRefreshOperation(
    platform::PassKey<HalcrestRefreshOperation>, std::shared_ptr<HalcrestPlixDevice> device,
    std::weak_ptr<HalcrestRefreshOperationDelegate> delegate)
    : device_(std::move(device)), delegate_(std::move(delegate)) {
  PLATFORM_ASSERT(device_ != nullptr, "A refresh operation needs a device");
}

HalcrestRefreshOperation::~HalcrestRefreshOperation() {
  if (plixChannel_) deviceManager_->removeChannel(plixChannel_);
  // Cleared before disconnecting, so that the disconnect is not reported to an object being
  // destroyed. deviceManager_ is set by then, as create runs start at once.
  deviceManager_->setDelegate({});
  deviceManager_->disconnect();
}

void HalcrestRefreshOperation::start(double timeout) {
  PLATFORM_ASSERT_MAIN_THREAD();
  auto device = std::make_shared<PLXDevice>(device_->ipAddress(), device_->servicePort());
  deviceManager_ = PLXDeviceManager::create(
      std::move(device), platform::Bundle::main().bundleIdentifier().value_or(""));
  deviceManager_->setDelegate(weak_from_this());
  // Scheduled before connect, so a connection that fails at once finds a timer to cancel. The weak
  // capture keeps the timer from prolonging the operation's life.
  timeout_ = platform::RunLoop::main().postAfter(timeout, [weak = weak_from_this()] {
    if (const auto operation = weak.lock())
      operation->finish(platform::UrlError::make(platform::UrlError::kTimedOut));
  });
  deviceManager_->connect();
}

void HalcrestRefreshOperation::finish(const std::optional<platform::Error>& error) {
  if (finished_) return;
  // Set before the delegate is called, so a finish that comes back from inside that call returns
  // at once.
  finished_ = true;
  timeout_.cancel();
  // The delegate may drop the last reference to this operation.
  const auto keepAlive = shared_from_this();
  if (const auto delegate = delegate_.lock()) delegate->didSendSettingsUpdateRequest(*this, error);
}

void HalcrestRefreshOperation::deviceManagerDidConnect(PLXDeviceManager& manager) {
  manager.joinApplication(std::string());
}

void HalcrestRefreshOperation::deviceManagerDidFailToConnectWithError(
    PLXDeviceManager&, const std::optional<platform::Error>& error) {
  finish(error);
}

void HalcrestRefreshOperation::deviceManagerDidDisconnectWithError(
    PLXDeviceManager&, const std::optional<platform::Error>& error) {
  finish(error);
}

void HalcrestRefreshOperation::deviceManagerDidConnectToPlixApplication(
    PLXDeviceManager& manager, const PLXApplicationMetadata& metadata,
    const std::optional<std::string>&, bool) {
  // Without the namespace nothing is reported here; the operation stays open until a disconnect or
  // the time-out ends it.
  const auto& namespaces = metadata.namespaces();
  if (!namespaces || std::find(namespaces->begin(), namespaces->end(),
                               HalcrestPlixChannel::kNamespace) == namespaces->end())
    return;
  // The operation owns the channel, so the channel gets a weak reference back; a strong one would
  // keep both alive.
  plixChannel_ = std::make_shared<HalcrestRefreshChannel>(weak_from_this());
  manager.addChannel(plixChannel_);
}

void HalcrestRefreshOperation::deviceManagerDidFailToConnectToApplicationWithError(
    PLXDeviceManager&, const platform::Error&) {
  // Passes no error on, so to the delegate a device whose application could not be joined looks
  // the same as one that was told.
  finish(std::nullopt);
}

void HalcrestRefreshOperation::deviceManagerDidDisconnectFromApplicationWithError(
    PLXDeviceManager&, const std::optional<platform::Error>& error) {
  finish(error);
}
