#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "SDK/Framework/Classes/PLXApplicationStatus.h"
#include "SDK/Framework/Classes/PLXError.h"
#include "SDK/Framework/Classes/PLXReceiverStatus.h"

class PLXReceiverControlChannel;

// Results of the receiver control channel; every operation is optional.
class PLXReceiverControlChannelDelegate {
 public:
  virtual ~PLXReceiverControlChannelDelegate() = default;

  virtual void receiverControlChannelDidLaunchPlixApplication(
      PLXReceiverControlChannel& /*channel*/, const PLXApplicationStatus& /*applicationStatus*/) {}
  virtual void receiverControlChannelDidFailToLaunchPlixApplicationWithError(
      PLXReceiverControlChannel& /*channel*/, const PLXError& /*error*/) {}
  virtual void receiverControlChannelRequestDidFailWithID(PLXReceiverControlChannel& /*channel*/,
                                                          std::int32_t /*requestID*/,
                                                          const PLXError& /*error*/) {}
  virtual void receiverControlChannelDidReplaceRequestWithID(PLXReceiverControlChannel& /*channel*/,
                                                             std::int32_t /*requestID*/) {}
  // requestID is 0 for a status nobody asked for.
  virtual void receiverControlChannelDidReceiveReceiverStatus(
      PLXReceiverControlChannel& /*channel*/, const PLXReceiverStatus& /*receiverStatus*/,
      const PLXApplicationStatus& /*applicationStatus*/, std::int32_t /*requestID*/) {}
  // Application id to whether the device offers it.
  virtual void receiverControlChannelDidReceiveAppAvailability(
      PLXReceiverControlChannel& /*channel*/, const std::map<std::string, bool>& /*availability*/) {
  }
};
