#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/net/NetService.h"

namespace platform {

using TxtRecord = std::map<std::string, std::vector<std::uint8_t>>;

// What a ServicePublisher reports, from its publishing thread.
class ServicePublisherDelegate {
 public:
  virtual ~ServicePublisherDelegate() = default;

  // The service is announced; its name may differ from the one asked for after a conflict.
  virtual void servicePublisherDidPublish(const NetService& service) = 0;
  virtual void servicePublisherDidNotPublish(const NetService& service, const Error& error) = 0;
};

// DNS-SD publication of one service. Every service of the process lives on one publishing
// thread: each method may be called from any thread and returns once it has taken effect
// there. Destroying the publisher or calling stop() withdraws the service.
class ServicePublisher {
 public:
  using Factory =
      std::function<std::unique_ptr<ServicePublisher>(std::weak_ptr<ServicePublisherDelegate>)>;

  virtual ~ServicePublisher() = default;

  // An empty name stands for the machine's host name.
  virtual void publish(const NetService& service, std::uint16_t port, const TxtRecord& txt) = 0;
  // Updates the TXT record of a published service in place.
  virtual void setTXTRecord(const TxtRecord& txt) = 0;
  // The name announced, while a service is being published.
  virtual std::optional<std::string> publishedName() const = 0;
  virtual void stop() = 0;

  // Publishers on the machine's multicast DNS daemon; without a daemon publication fails
  // (reported to the delegate) and nothing else happens.
  static Factory defaultFactory();
};

}  // namespace platform
