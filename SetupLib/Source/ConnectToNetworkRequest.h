#pragma once

#include "SetupLib/Source/SetupRequest.h"
#include "SetupLib/Source/WiFiNetwork.h"

// POST "connect_wifi": the device joins the network, with its password (the encrypted form
// goes under "enc_passwd").
class ConnectToNetworkRequest : public SetupRequest {
 public:
  static constexpr double kTimeout = 10.0;

  ConnectToNetworkRequest(std::string userAgent, std::shared_ptr<SetupPlixDevice> device,
                          WiFiNetwork network);

  const WiFiNetwork& network() const { return network_; }
  // The body, keys in the device's order.
  platform::Json body() const;

  void execute() override;

 private:
  WiFiNetwork network_;
};
