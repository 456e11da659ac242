/*
 * Asks the receiver for its status on connecting and passes the backendData string of each
 * well-formed message to the monitor. The monitor is held weakly, so a message that comes after
 * its end is dropped.
 */
#include "idle-screen/HalcrestPlixChannel.h"

#include "SDK/Framework/Classes/PLXJSONUtils.h"
#include "idle-screen/HalcrestContentMonitor.h"
#include "idle-screen/HalcrestLogRedaction.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "toolbox/VXTLogger.h"

HalcrestPlixChannel::HalcrestPlixChannel(std::weak_ptr<HalcrestContentMonitor> monitor)
    : PLXPlixChannel(kNamespace), monitor_(std::move(monitor)) {}

void HalcrestPlixChannel::didConnect() {
  PLXPlixChannel::didConnect();
  // Fixed to six decimals, so a clock value of 12.5 gives "12.500000".
  const auto requestID = platform::format("%.6f", platform::Clock::shared()->now());
  sendTextMessage(PLXJSONUtils::writeJSON({{"type", "GET_STATUS"}, {"requestId", requestID}}));
}

void HalcrestPlixChannel::didReceiveTextMessage(const std::string& message) {
  const auto json = PLXJSONUtils::parseJSON(message);
  // The order matters: the key is looked up only in a parsed object, and the string test keeps get
  // from throwing below.
  if (!json || !json->is_object() || !json->contains("backendData") ||
      !(*json)["backendData"].is_string()) {
    VXTLogger::sharedLogger()->logError("Invalid message received: %@",
                                        halcrest_redactedMessageForLog(message));
    return;
  }
  if (const auto monitor = monitor_.lock())
    monitor->loadContentFromBackendData((*json)["backendData"].get<std::string>());
}
