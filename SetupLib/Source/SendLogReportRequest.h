#pragma once

#include <memory>
#include <optional>
#include <string>

#include "SetupLib/Source/SetupRequest.h"

// POST "send_log_report" {"uuid": local id}: the device files its log report under the app's
// id and answers with its own id for it.
class SendLogReportRequest : public SetupRequest {
 public:
  static constexpr double kTimeout = 40.0;

  // The local id must not be empty.
  SendLogReportRequest(std::string userAgent, std::shared_ptr<SetupPlixDevice> device,
                       std::string localReportID);
  // With a new id from createUUID().
  SendLogReportRequest(std::string userAgent, std::shared_ptr<SetupPlixDevice> device);

  // A new random id, 8-4-4-4-12 upper-case hexadecimal digits.
  static std::string createUUID();

  const std::string& localReportID() const { return localReportID_; }
  // The device's "crash_report_id"; none until a reply carried a string under it.
  const std::optional<std::string>& deviceReportID() const { return deviceReportID_; }

  void execute() override;

 protected:
  long processResponse(int statusCode, const platform::Url& finalURL,
                       const platform::HttpHeaders& headers,
                       const std::optional<MimeData>& data) override;

 private:
  std::string localReportID_;
  std::optional<std::string> deviceReportID_;
};
