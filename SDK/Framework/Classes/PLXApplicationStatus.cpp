/*
 * Reads the running application and its session out of a receiver's status object. The JSON
 * constructor reports no failure: without a usable first application it returns early and leaves
 * all four fields as nullopt.
 */
#include "SDK/Framework/Classes/PLXApplicationStatus.h"

#include "SDK/Framework/Classes/PLXTypedValueLookup.h"
#include "platform/core/Format.h"

PLXApplicationStatus::PLXApplicationStatus(std::optional<PLXApplicationMetadata> metadata,
                                           std::optional<std::string> sessionID,
                                           std::optional<std::string> transportID,
                                           std::optional<std::string> statusText)
    : metadata_(std::move(metadata)),
      sessionID_(std::move(sessionID)),
      transportID_(std::move(transportID)),
      statusText_(std::move(statusText)) {}

PLXApplicationStatus::PLXApplicationStatus(const platform::Json& status) {
  const auto applications = plx_arrayForKey(status, "applications");
  // The emptiness check must precede front(), which needs at least one element.
  if (!applications || applications->empty()) return;
  const platform::Json& first = applications->front();
  if (!first.is_object()) return;
  metadata_ = PLXApplicationMetadata::fromJSONObject(first);
  sessionID_ = plx_stringForKey(first, "sessionId");
  // The default applies only once an application has been found; after an early return transportID
  // stays nullopt, not "".
  transportID_ = plx_stringForKey(first, "transportId", "");
  statusText_ = plx_stringForKey(first, "statusText");
}

std::string PLXApplicationStatus::description() const {
  return platform::format("<%p:%@> sessionID:%@, transportID:%@, status:%@",
                          static_cast<const void*>(this), "PLXApplicationStatus", sessionID_,
                          transportID_, statusText_);
}
