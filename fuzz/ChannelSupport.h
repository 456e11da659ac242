/*
 * Lets a channel run without a connection: every send reports success and drops its message, so
 * the channel carries on as if it had been delivered.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "SDK/Framework/Classes/PLXPlixChannelHandler.h"

namespace fuzz {

// Takes whatever a channel sends, as a connected device manager would.
class AcceptingChannelHandler : public PLXPlixChannelHandler {
 public:
  bool sendTextMessage(const std::string&, const std::string&) override { return true; }
  bool sendTextMessageToDestinationID(const std::string&, const std::string&,
                                      const std::string&) override {
    return true;
  }
  bool sendBinaryMessage(std::span<const std::uint8_t>, const std::string&) override {
    return true;
  }
  bool sendBinaryMessageToDestinationID(std::span<const std::uint8_t>, const std::string&,
                                        const std::string&) override {
    return true;
  }
  // Increments before returning, so the first ID is 1. The counter belongs to the handler, so a
  // new handler starts over.
  std::int32_t generateRequestID() override { return ++lastRequestID_; }

 private:
  std::int32_t lastRequestID_ = 0;
};

}  // namespace fuzz
