#pragma once

#include <memory>

#include "platform/net/RoutingSource.h"

namespace platform {

// The kernel's routing state over rtnetlink, in the network namespace the source was made in;
// changes come from the link, IPv4 address and IPv4 route groups, watched on the run loop.
class NetlinkRoutingSource final : public RoutingSource {
 public:
  NetlinkRoutingSource();
  ~NetlinkRoutingSource() override;

  std::optional<RoutingTable> currentTable() override;
  bool startWatching(std::function<void()> onChange) override;
  void stopWatching() override;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace platform
