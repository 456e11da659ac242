/*
 * Sends one message as soon as the channel connects, then ends the operation that owns the
 * channel.
 */
#include "idle-screen/HalcrestRefreshChannel.h"

#include <string>

#include "SDK/Framework/Classes/PLXJSONUtils.h"
#include "idle-screen/HalcrestPlixChannel.h"
#include "idle-screen/HalcrestRefreshOperation.h"

HalcrestRefreshChannel::HalcrestRefreshChannel(std::weak_ptr<HalcrestRefreshOperation> operation)
    : PLXPlixChannel(HalcrestPlixChannel::kNamespace), operation_(std::move(operation)) {}

void HalcrestRefreshChannel::didConnect() {
  PLXPlixChannel::didConnect();
  const auto requestID = std::to_string(generateRequestID());
  // Has to come before finish: the delegate may release the operation there, and its destructor
  // removes this channel and disconnects.
  sendTextMessage(
      PLXJSONUtils::writeJSON({{"type", "SETTINGS_UPDATED"}, {"requestId", requestID}}));
  // Reported as sent once handed over: no answer is awaited.
  if (const auto operation = operation_.lock()) operation->finish(std::nullopt);
}
