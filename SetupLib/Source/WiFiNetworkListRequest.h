#pragma once

#include <memory>
#include <string>
#include <vector>

#include "SetupLib/Source/SetupRequest.h"
#include "SetupLib/Source/WiFiNetwork.h"

// A GET of a list of networks: a JSON array of objects, one WiFiNetwork each, in reply order.
// Elements that are not objects are skipped; a reply that is not an array is invalid.
class WiFiNetworkListRequest : public SetupRequest {
 public:
  static constexpr double kTimeout = 10.0;

  const std::vector<WiFiNetwork>& networks() const { return networks_; }

  void execute() override;

 protected:
  // withScanFields: the elements also give "bssid" and "signal_level".
  WiFiNetworkListRequest(std::string userAgent, std::shared_ptr<SetupPlixDevice> device,
                         std::string path, bool withScanFields);

  long processResponse(int statusCode, const platform::Url& finalURL,
                       const platform::HttpHeaders& headers,
                       const std::optional<MimeData>& data) override;

 private:
  WiFiNetwork networkFromJSON(const platform::Json& element) const;

  std::string path_;
  bool withScanFields_;
  std::vector<WiFiNetwork> networks_;
};
