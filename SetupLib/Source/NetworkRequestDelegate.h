#pragma once

#include "platform/core/Error.h"

class NetworkRequest;

// Hears how a request ended.
class NetworkRequestDelegate {
 public:
  virtual ~NetworkRequestDelegate() = default;
  virtual void networkRequestDidComplete(NetworkRequest& request) = 0;
  virtual void networkRequest(NetworkRequest& request, const platform::Error& error) = 0;
  // The request was cancelled; nothing by default.
  virtual void networkRequestWasCancelled(NetworkRequest& request);
};
