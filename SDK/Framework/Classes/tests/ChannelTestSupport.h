/*
 * Stands in for a channel's handler in tests and records the traffic. The two sends without a
 * destination forward to the ones that take it, passing an empty string, so text and binary
 * messages end up in one list in call order.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "SDK/Framework/Classes/PLXPlixChannelHandler.h"

namespace plxtest {

// One message a channel handed to its handler.
struct SentMessage {
  std::string protocolNamespace;
  std::string destinationID;  // empty for the application's destination
  std::string text;
  std::vector<std::uint8_t> bytes;
  // Tells the two kinds apart even when the payload is empty.
  bool binary = false;
};

// A channel handler that records what it is given and accepts everything.
class RecordingHandler : public PLXPlixChannelHandler {
 public:
  bool sendTextMessage(const std::string& message, const std::string& ns) override {
    return sendTextMessageToDestinationID(message, ns, "");
  }
  bool sendTextMessageToDestinationID(const std::string& message, const std::string& ns,
                                      const std::string& destination) override {
    // The values are positional and must follow the member order of SentMessage.
    sent.push_back({ns, destination, message, {}, false});
    return true;
  }
  bool sendBinaryMessage(std::span<const std::uint8_t> message, const std::string& ns) override {
    return sendBinaryMessageToDestinationID(message, ns, "");
  }
  bool sendBinaryMessageToDestinationID(std::span<const std::uint8_t> message,
                                        const std::string& ns,
                                        const std::string& destination) override {
    // Copies the bytes, because a span doesn't own them and the record outlives the call.
    sent.push_back({ns, destination, {}, {message.begin(), message.end()}, true});
    return true;
  }
  // The first id is 1, as 0 means that no request was sent.
  std::int32_t generateRequestID() override { return ++lastID; }

  std::vector<std::string> texts() const {
    std::vector<std::string> result;
    // Destination "a" with text "{}" gives "a {}", and an empty destination leaves a leading
    // space. A binary message shows no payload here.
    for (const auto& message : sent) result.push_back(message.destinationID + " " + message.text);
    return result;
  }

  std::vector<SentMessage> sent;
  std::int32_t lastID = 0;
};

}  // namespace plxtest
