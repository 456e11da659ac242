#pragma once

#include <memory>

#include "platform/net/ServiceBrowser.h"

namespace platform {

// A ServiceBrowser on the Avahi daemon over the main run loop. Without a daemon the search
// reports failure.
class AvahiServiceBrowser final : public ServiceBrowser {
 public:
  explicit AvahiServiceBrowser(std::weak_ptr<ServiceBrowserDelegate> delegate);
  ~AvahiServiceBrowser() override;

  void searchForServices(const std::string& type, const std::string& domain) override;
  void resolve(const NetService& service, double timeoutSeconds) override;
  void stopResolving(const NetService& service) override;
  void stop() override;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace platform
