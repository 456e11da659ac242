#include "SetupLib/Source/GetLogReportRequest.h"

#include "SetupLib/Source/NetworkRequestError.h"

void GetLogReportRequest::execute() {
  performSetupGet("get_log_report", kTimeout, kMaxReportSize);
}

long GetLogReportRequest::processResponse(int statusCode, const platform::Url&,
                                          const platform::HttpHeaders&,
                                          const std::optional<MimeData>& data) {
  // Other success codes such as 204 count as errors too, and an earlier report is kept.
  if (statusCode != 200) return NetworkRequestError::kNetworkIOError;
  std::string report;
  if (data && data->data()) {
    report.reserve(data->data()->size());
    for (const std::uint8_t byte : *data->data()) report.push_back(byte < 0x80 ? char(byte) : '?');
  }
  // A 200 reply without a body gives an empty report, not none.
  report_ = std::move(report);
  return 0;
}
