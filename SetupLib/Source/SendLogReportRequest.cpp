/*
 * Posts a log report command carrying a local id and stores the id the device answers with. The
 * local id is fixed at construction, either given or newly generated, so executing the same
 * request again sends the same id.
 */
#include "SetupLib/Source/SendLogReportRequest.h"

#include "SetupLib/Source/SetupJsonLookup.h"
#include "platform/core/Assert.h"
#include "platform/core/Uuid.h"

SendLogReportRequest::SendLogReportRequest(std::string userAgent,
                                           std::shared_ptr<SetupPlixDevice> device,
                                           std::string localReportID)
    : SetupRequest(std::move(userAgent), std::move(device)),
      localReportID_(std::move(localReportID)) {
  // Checks the member, since the parameter has already been moved from.
  PLATFORM_ASSERT(!localReportID_.empty(), "Must have a non-nil UUID");
}

// Delegates to the other constructor, so a generated id passes the same check.
SendLogReportRequest::SendLogReportRequest(std::string userAgent,
                                           std::shared_ptr<SetupPlixDevice> device)
    : SendLogReportRequest(std::move(userAgent), std::move(device), createUUID()) {}

std::string SendLogReportRequest::createUUID() {
  return platform::Uuid::random().string();
}

void SendLogReportRequest::execute() {
  performSetupPost("send_log_report", MimeData::mimeDataWithJSONObject({{"uuid", localReportID_}}),
                   kTimeout);
}

long SendLogReportRequest::processResponse(int statusCode, const platform::Url&,
                                           const platform::HttpHeaders&,
                                           const std::optional<MimeData>& data) {
  platform::Json reply;
  // A nonzero code is the error to report; returning here leaves deviceReportID_ as it was.
  if (const long code = parseJSONReply(statusCode, data, reply, ReplyShape::kObject)) return code;
  deviceReportID_ = setup_stringForKey(reply, "crash_report_id");
  return 0;
}
