/*
 * Builds the small JSON messages that open and close a virtual connection and hands them to the
 * base channel's sendTextMessage, whose result goes back to the caller. The package name is
 * checked and copied once at construction and then goes into each CONNECT, while the user agent is
 * rebuilt per call.
 */
#include "SDK/Framework/Classes/PLXConnectionControlChannel.h"

#include "SDK/Framework/Classes/PLXJSONUtils.h"
#include "platform/core/Assert.h"
#include "platform/core/DeviceInfo.h"
#include "platform/core/Format.h"

namespace {

// Runs inside the member initializer, so the assertion comes before the optional is dereferenced.
// The reference points into the caller's optional and is copied into the member at once.
const std::string& checkedPackageName(const std::optional<std::string>& clientPackageName) {
  PLATFORM_ASSERT(clientPackageName.has_value(), "clientPackageName must be non-nil");
  return *clientPackageName;
}

}  // namespace

PLXConnectionControlChannel::PLXConnectionControlChannel(
    const std::optional<std::string>& clientPackageName)
    : PLXPlixChannel(kNamespace), clientPackageName_(checkedPackageName(clientPackageName)) {}

bool PLXConnectionControlChannel::connectToDestinationID(const std::string& destinationID) {
  PLATFORM_ASSERT_MAIN_THREAD();
  const platform::Json message = {{"type", "CONNECT"},
                                  {"origin", {{"package", clientPackageName_}}},
                                  {"userAgent", buildUserAgentString()}};
  return sendTextMessage(PLXJSONUtils::writeJSON(message), destinationID);
}

bool PLXConnectionControlChannel::disconnectFromDestinationID(const std::string& destinationID) {
  PLATFORM_ASSERT_MAIN_THREAD();
  return sendTextMessage(PLXJSONUtils::writeJSON({{"type", "CLOSE"}}), destinationID);
}

std::string PLXConnectionControlChannel::buildUserAgentString() const {
  PLATFORM_ASSERT_MAIN_THREAD();
  const auto& device = platform::DeviceInfo::current();
  return platform::format("%@,%@,%@,%@,%@", "iOS PlixSDK", "0.0.0", device.model(),
                          device.systemName(), device.systemVersion());
}
