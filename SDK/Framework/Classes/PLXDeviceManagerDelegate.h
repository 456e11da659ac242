#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "SDK/Framework/Classes/PLXApplicationMetadata.h"
#include "platform/core/Error.h"

class PLXDeviceManager;

// What a device manager tells its owner, on the main thread. Every operation is optional.
class PLXDeviceManagerDelegate {
 public:
  virtual ~PLXDeviceManagerDelegate() = default;

  virtual void deviceManagerDidConnect(PLXDeviceManager& /*manager*/) {}
  virtual void deviceManagerDidFailToConnectWithError(
      PLXDeviceManager& /*manager*/, const std::optional<platform::Error>& /*error*/) {}
  // No error after an explicit disconnect.
  virtual void deviceManagerDidDisconnectWithError(
      PLXDeviceManager& /*manager*/, const std::optional<platform::Error>& /*error*/) {}
  // 1: the host application went to the background; 2: the connection was lost and a
  // reconnect is running.
  virtual void deviceManagerDidSuspendConnectionWithReason(PLXDeviceManager& /*manager*/,
                                                           std::int32_t /*reason*/) {}
  virtual void deviceManagerDidResumeConnection(PLXDeviceManager& /*manager*/,
                                                bool /*rejoinedApplication*/) {}
  virtual void deviceManagerDidConnectToPlixApplication(
      PLXDeviceManager& /*manager*/, const PLXApplicationMetadata& /*metadata*/,
      const std::optional<std::string>& /*sessionID*/, bool /*launchedApplication*/) {}
  virtual void deviceManagerDidFailToConnectToApplicationWithError(
      PLXDeviceManager& /*manager*/, const platform::Error& /*error*/) {}
  virtual void deviceManagerDidDisconnectFromApplicationWithError(
      PLXDeviceManager& /*manager*/, const std::optional<platform::Error>& /*error*/) {}
  virtual void deviceManagerDidFailToStopApplicationWithError(PLXDeviceManager& /*manager*/,
                                                              const platform::Error& /*error*/) {}
  virtual void deviceManagerDidReceiveApplicationMetadata(
      PLXDeviceManager& /*manager*/, const std::optional<PLXApplicationMetadata>& /*metadata*/) {}
  virtual void deviceManagerDidReceiveApplicationStatusText(
      PLXDeviceManager& /*manager*/, const std::optional<std::string>& /*statusText*/) {}
  virtual void deviceManagerVolumeDidChangeToLevel(PLXDeviceManager& /*manager*/,
                                                   float /*volumeLevel*/, bool /*isMuted*/) {}
  virtual void deviceManagerDidReceiveActiveInputStatus(PLXDeviceManager& /*manager*/,
                                                        std::int32_t /*activeInputStatus*/) {}
  virtual void deviceManagerDidReceiveStandbyStatus(PLXDeviceManager& /*manager*/,
                                                    std::int32_t /*standbyStatus*/) {}
  virtual void deviceManagerRequestDidFailWithError(PLXDeviceManager& /*manager*/,
                                                    std::int32_t /*requestID*/,
                                                    const platform::Error& /*error*/) {}
};
