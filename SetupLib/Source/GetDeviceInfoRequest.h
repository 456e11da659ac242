#pragma once

#include <memory>
#include <optional>
#include <string>

#include "SetupLib/Source/SetupRequest.h"

// GET "sorvik_info": the device's report about itself, written into the request's device.
class GetDeviceInfoRequest : public SetupRequest {
 public:
  // Bits of options.
  static constexpr long kOptionDetail = 2;
  static constexpr long kOptionSign = 4;
  static constexpr double kTimeout = 10.0;

  GetDeviceInfoRequest(std::string userAgent, std::shared_ptr<SetupPlixDevice> device,
                       long options = kOptionDetail, std::optional<std::string> nonce = {});

  long options() const { return options_; }
  const std::optional<std::string>& nonce() const { return nonce_; }

  // "sorvik_info" with the query the options and nonce ask for.
  std::string path() const;

  void execute() override;

 protected:
  long processResponse(int statusCode, const platform::Url& finalURL,
                       const platform::HttpHeaders& headers,
                       const std::optional<MimeData>& data) override;

 private:
  long options_;
  std::optional<std::string> nonce_;
};
