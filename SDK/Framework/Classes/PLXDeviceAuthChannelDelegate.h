#pragma once

#include "platform/core/Error.h"

class PLXDeviceAuthChannel;

// The verdict on a device's answer to the authentication challenge.
class PLXDeviceAuthChannelDelegate {
 public:
  virtual ~PLXDeviceAuthChannelDelegate() = default;
  virtual void deviceAuthChannelDidAuthenticate(PLXDeviceAuthChannel& channel) = 0;
  virtual void deviceAuthChannelDidFailToAuthenticateWithError(PLXDeviceAuthChannel& channel,
                                                               const platform::Error& error) = 0;
};
