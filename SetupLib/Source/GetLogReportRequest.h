#pragma once

#include <optional>
#include <string>

#include "SetupLib/Source/SetupRequest.h"

// GET "get_log_report": the device's log report, up to kMaxReportSize bytes, as text whatever
// its declared type.
class GetLogReportRequest : public SetupRequest {
 public:
  static constexpr double kTimeout = 30.0;
  static constexpr int32_t kMaxReportSize = 20 * 1024 * 1024;

  using SetupRequest::SetupRequest;

  // ASCII text; bytes outside ASCII read as '?'. None until a report arrived.
  const std::optional<std::string>& report() const { return report_; }

  void execute() override;

 protected:
  long processResponse(int statusCode, const platform::Url& finalURL,
                       const platform::HttpHeaders& headers,
                       const std::optional<MimeData>& data) override;

 private:
  std::optional<std::string> report_;
};
