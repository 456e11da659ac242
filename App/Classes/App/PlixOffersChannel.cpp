/*
 * Takes the "code" string out of each JSON text message and hands it to the delegate; other
 * messages are logged and dropped.
 */
#include "App/Classes/App/PlixOffersChannel.h"

#include "SDK/Framework/Classes/PLXJSONUtils.h"
#include "SDK/Framework/Classes/PLXTypedValueLookup.h"
#include "toolbox/VXTLogger.h"

PlixOffersChannel::PlixOffersChannel() : PLXPlixChannel(kNamespace) {}

void PlixOffersChannel::didReceiveTextMessage(const std::string& message) {
  const auto json = PLXJSONUtils::parseJSON(message);
  // Failed parsing and JSON that is no object, such as an array, count as a missing code.
  const auto code =
      json && json->is_object() ? plx_stringForKey(*json, "code") : std::optional<std::string>();
  if (!code) {
    VXTLogger::sharedLogger()->logFuncError("-[PlixOffersChannel didReceiveTextMessage:]",
                                            "Invalid message received: %@", message);
    return;
  }
  if (const auto listener = delegate()) listener->plixOffersChannelDidReceiveCode(*this, *code);
}
