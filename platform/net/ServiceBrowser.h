#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/net/NetService.h"
#include "platform/net/ServiceBrowserDelegate.h"

namespace platform {

// DNS-SD browse and resolve of one service type in one domain. Main thread only. Destroying
// the browser or calling stop() ends every report.
class ServiceBrowser {
 public:
  using Factory =
      std::function<std::unique_ptr<ServiceBrowser>(std::weak_ptr<ServiceBrowserDelegate>)>;

  virtual ~ServiceBrowser() = default;

  virtual void searchForServices(const std::string& type, const std::string& domain) = 0;
  // Resolves a found service, reporting failure once timeoutSeconds pass without a result; it
  // keeps watching the service until stopResolving() or stop().
  virtual void resolve(const NetService& service, double timeoutSeconds) = 0;
  virtual void stopResolving(const NetService& service) = 0;
  virtual void stop() = 0;

  // Browsers on the machine's multicast DNS daemon.
  static Factory defaultFactory();
};

}  // namespace platform
