#pragma once

#include "platform/core/Error.h"
#include "platform/net/NetService.h"

namespace platform {

// What a ServiceBrowser reports, always from the run loop and never from inside a call to it.
class ServiceBrowserDelegate {
 public:
  virtual ~ServiceBrowserDelegate() = default;

  virtual void serviceBrowserDidFindService(const NetService& service) = 0;
  virtual void serviceBrowserDidRemoveService(const NetService& service) = 0;
  // The search could not start or broke off; nothing more is reported.
  virtual void serviceBrowserDidNotSearch(const Error& error) = 0;
  // The search ended by itself.
  virtual void serviceBrowserDidStopSearch() = 0;

  virtual void serviceDidResolve(const NetServiceRecord& record) = 0;
  virtual void serviceDidNotResolve(const NetService& service, const Error& error) = 0;
  // A service that resolved and is still being resolved got a new record.
  virtual void serviceDidUpdateTXTRecord(const NetServiceRecord& record) = 0;
  // A service that resolved and is still being resolved went away.
  virtual void serviceDidStop(const NetServiceRecord& record) = 0;
};

}  // namespace platform
