#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SetupLib/Source/AsyncUDPSocket.h"
#include "SetupLib/Source/SSDPResponse.h"
#include "platform/core/PassKey.h"
#include "platform/core/Timer.h"

class SSDPScannerDelegate {
 public:
  virtual ~SSDPScannerDelegate() = default;
  virtual void didReceiveScanResponse(const SSDPResponse& response) = 0;
};

// Where searches go. Tests point them at their own group, port and interface; without an
// interface address the local network link's address is used; with none, nothing is sent.
struct SSDPSearchEndpoint {
  std::string group = "239.255.255.250";
  std::uint16_t port = 1900;
  std::optional<std::string> interfaceAddress;
};

// Multicasts an SSDP M-SEARCH for one search target at a fixed interval and hands every live,
// well-formed answer to its delegate. Runs on the run loop of the thread that starts it.
class SSDPScanner : public AsyncUDPSocketDelegate,
                    public std::enable_shared_from_this<SSDPScanner> {
 public:
  using Endpoint = SSDPSearchEndpoint;

  static std::shared_ptr<SSDPScanner> create(const std::string& searchTarget, double maxWaitTime,
                                             double delayBetweenMessages, Endpoint endpoint = {});

  void startScan();
  void stopScan();
  void sendScanRequest();
  void receiveScanReply();
  bool isScanning() const { return timer_ != nullptr; }

  std::shared_ptr<SSDPScannerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<SSDPScannerDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::vector<std::uint8_t>& requestData() const { return requestData_; }

  bool onUDPSocketDidReceiveData(AsyncUDPSocket& socket, const std::vector<std::uint8_t>& data,
                                 long tag, const std::string& host, std::uint16_t port) override;
  void onUDPSocketDidNotReceiveData(AsyncUDPSocket& socket, long tag,
                                    const platform::Error& error) override;
  void onUDPSocketDidClose(AsyncUDPSocket& socket) override;

  SSDPScanner(platform::PassKey<SSDPScanner>, const std::string& searchTarget, double maxWaitTime,
              double delayBetweenMessages, Endpoint endpoint);

 private:
  void onTimer(platform::Timer& timer);

  std::shared_ptr<AsyncUDPSocket> socket_;
  std::vector<std::uint8_t> requestData_;
  std::shared_ptr<platform::Timer> timer_;
  double timerInterval_;
  Endpoint endpoint_;
  bool interfaceSet_ = false;
  std::weak_ptr<SSDPScannerDelegate> delegate_;
};
