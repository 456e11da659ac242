#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/PassKey.h"
#include "platform/core/Timer.h"
#include "platform/net/CaptiveNetwork.h"

namespace platform {

// Notices when the Wi-Fi networks that the computer's interfaces have joined change: while
// running it asks the captive-network interface again every interval on the run loop's clock,
// and tells its handler when the answer differs from the last one it recorded. A desktop joins
// networks from its own menu while the app stays open, so nothing else would tell the app.
// Main thread only.
class WifiNetworkMonitor : public std::enable_shared_from_this<WifiNetworkMonitor> {
 public:
  static constexpr double kDefaultInterval = 2.0;

  // network: the platform's shared interface when null.
  static std::shared_ptr<WifiNetworkMonitor> create(std::shared_ptr<CaptiveNetwork> network,
                                                    double interval, std::function<void()> changed);
  WifiNetworkMonitor(PassKey<WifiNetworkMonitor>, std::shared_ptr<CaptiveNetwork> network,
                     double interval, std::function<void()> changed);
  WifiNetworkMonitor(const WifiNetworkMonitor&) = delete;
  WifiNetworkMonitor& operator=(const WifiNetworkMonitor&) = delete;

  // Records the networks now, then checks every interval until stopped. Does nothing while
  // running.
  void start();
  void stop();
  bool isRunning() const { return timer_ != nullptr; }

  // Checks now, running or not: the handler runs when the networks differ from those recorded.
  void check();
  // Records the networks now without telling the handler: for a caller that has just acted on
  // them.
  void refresh();

 private:
  using Networks = std::vector<std::pair<std::string, std::optional<WifiNetworkInfo>>>;
  Networks read() const;
  void checkOnTimer(Timer& timer);

  std::shared_ptr<CaptiveNetwork> network_;
  double interval_;
  std::function<void()> changed_;
  Networks recorded_;
  std::shared_ptr<Timer> timer_;
};

}  // namespace platform
