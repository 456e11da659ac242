/*
 * Stands in for the object a channel sends through, so a test can read back what was sent. Both
 * text methods funnel into record(), which appends to the public list, while binary messages are
 * refused and leave no trace. Tests steer it through public fields: clearing accepts makes text
 * sends fail without being recorded.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "SDK/Framework/Classes/PLXPlixChannelHandler.h"

// Records every text a channel sends and hands out request ids from 1.
class FakeChannelHandler : public PLXPlixChannelHandler {
 public:
  struct Sent {
    std::string protocolNamespace;
    std::string destinationID;  // empty when none was given
    std::string message;
  };

  bool sendTextMessage(const std::string& message, const std::string& ns) override {
    return record(message, ns, "");
  }
  bool sendTextMessageToDestinationID(const std::string& message, const std::string& ns,
                                      const std::string& destination) override {
    return record(message, ns, destination);
  }
  bool sendBinaryMessage(std::span<const std::uint8_t>, const std::string&) override {
    return false;
  }
  bool sendBinaryMessageToDestinationID(std::span<const std::uint8_t>, const std::string&,
                                        const std::string&) override {
    return false;
  }
  // Increments first, so lastRequestID equals the id just handed out.
  std::int32_t generateRequestID() override { return ++lastRequestID; }

  // The message texts only.
  std::vector<std::string> messages() const {
    std::vector<std::string> texts;
    for (const auto& each : sent) texts.push_back(each.message);
    return texts;
  }

  std::vector<Sent> sent;
  bool accepts = true;
  std::int32_t lastRequestID = 0;

 private:
  bool record(const std::string& message, const std::string& ns, const std::string& destination) {
    if (!accepts) return false;
    // Sent lists the namespace first and the text last, unlike the parameters, so the order here
    // matters.
    sent.push_back({ns, destination, message});
    return true;
  }
};
