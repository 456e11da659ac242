/*
 * Gives an observer the outcome of a channel's requests and the changes in its media status,
 * passing the channel to each callback so that one observer can serve several. Each callback has
 * an empty body, so a subclass overrides just those it needs. The channel holds its observer
 * weakly, so something else has to keep the observer alive.
 */
#pragma once

#include <cstdint>

#include "SDK/Framework/Classes/PLXError.h"

// Declared here instead of included because the channel's header includes this one, and the
// callbacks need just a reference.
class PLXMediaControlChannel;

// Completions, failures and changes of the media control channel; every operation is optional.
class PLXMediaControlChannelDelegate {
 public:
  virtual ~PLXMediaControlChannelDelegate() = default;

  virtual void mediaControlChannelDidCompleteLoadWithSessionID(PLXMediaControlChannel& /*channel*/,
                                                               long /*sessionID*/) {}
  virtual void mediaControlChannelDidFailToLoadMediaWithError(PLXMediaControlChannel& /*channel*/,
                                                              const PLXError& /*error*/) {}
  virtual void mediaControlChannelDidUpdateStatus(PLXMediaControlChannel& /*channel*/) {}
  virtual void mediaControlChannelDidUpdateMetadata(PLXMediaControlChannel& /*channel*/) {}
  virtual void mediaControlChannelRequestDidCompleteWithID(PLXMediaControlChannel& /*channel*/,
                                                           std::int32_t /*requestID*/) {}
  virtual void mediaControlChannelRequestDidFailWithID(PLXMediaControlChannel& /*channel*/,
                                                       std::int32_t /*requestID*/,
                                                       const PLXError& /*error*/) {}
  virtual void mediaControlChannelDidReplaceRequestWithID(PLXMediaControlChannel& /*channel*/,
                                                          std::int32_t /*requestID*/) {}
};
