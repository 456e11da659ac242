/*
 * Abstract interface that lets channels send messages and draw request ids without knowing the
 * concrete connection class.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string>

// What a channel sends through: the device manager that the channel was added to.
class PLXPlixChannelHandler {
 public:
  virtual ~PLXPlixChannelHandler() = default;
  // The channel's send methods return this result unchanged to their callers.
  virtual bool sendTextMessage(const std::string& message,
                               const std::string& protocolNamespace) = 0;
  virtual bool sendTextMessageToDestinationID(const std::string& message,
                                              const std::string& protocolNamespace,
                                              const std::string& destinationID) = 0;
  virtual bool sendBinaryMessage(std::span<const std::uint8_t> message,
                                 const std::string& protocolNamespace) = 0;
  virtual bool sendBinaryMessageToDestinationID(std::span<const std::uint8_t> message,
                                                const std::string& protocolNamespace,
                                                const std::string& destinationID) = 0;
  // Channels treat 0 as "no id", so an implementation must not hand it out for a real request.
  virtual std::int32_t generateRequestID() = 0;
};
