#pragma once

#include <memory>

#include "platform/net/ServicePublisher.h"

namespace platform {

// A ServicePublisher on the Avahi daemon, driven on the process's publishing thread.
class AvahiServicePublisher final : public ServicePublisher {
 public:
  explicit AvahiServicePublisher(std::weak_ptr<ServicePublisherDelegate> delegate);
  ~AvahiServicePublisher() override;

  void publish(const NetService& service, std::uint16_t port, const TxtRecord& txt) override;
  void setTXTRecord(const TxtRecord& txt) override;
  std::optional<std::string> publishedName() const override;
  void stop() override;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace platform
