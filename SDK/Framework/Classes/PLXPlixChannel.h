#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "SDK/Framework/Classes/PLXPlixChannelHandler.h"
#include "platform/core/Json.h"

// Base of every namespaced message channel on a device connection. Main thread only.
class PLXPlixChannel {
 public:
  static constexpr std::size_t kMaxNamespaceLength = 128;
  static constexpr const char* kNamespacePrefix = "urn:x-plix:";

  // A namespace that is empty, longer than 128 characters or without the "urn:x-plix:" prefix
  // is a programming error.
  explicit PLXPlixChannel(std::string protocolNamespace);
  virtual ~PLXPlixChannel() = default;
  PLXPlixChannel(const PLXPlixChannel&) = delete;
  PLXPlixChannel& operator=(const PLXPlixChannel&) = delete;

  const std::string& protocolNamespace() const { return protocolNamespace_; }
  bool isConnected() const { return connected_; }
  void setIsConnected(bool connected) { connected_ = connected; }
  std::shared_ptr<PLXPlixChannelHandler> handler() const { return handler_.lock(); }
  void setHandler(const std::weak_ptr<PLXPlixChannelHandler>& handler) { handler_ = handler; }

  // Each hook runs once per transition.
  void connect();
  void disconnect();

  virtual void didConnect() {}
  virtual void didDisconnect() {}
  virtual void didReceiveTextMessage(const std::string& /*message*/) {}
  virtual void didReceiveBinaryMessage(std::span<const std::uint8_t> /*message*/) {}

  // False unless connected with a handler that accepted the message.
  bool sendTextMessage(const std::string& message);
  bool sendTextMessage(const std::string& message, const std::string& destinationID);
  bool sendBinaryMessage(std::span<const std::uint8_t> message);
  bool sendBinaryMessage(std::span<const std::uint8_t> message, const std::string& destinationID);

  // The handler's next request id; 0 (invalid) without a handler.
  std::int32_t generateRequestID();

  // "<address:class> namespace: <namespace>".
  std::string description() const;

 protected:
  virtual const char* className() const { return "PLXPlixChannel"; }
  // The message's integer "requestId"; 0 when missing or not a 32-bit value.
  static std::int32_t requestIDOfMessage(const platform::Json& message);

 private:
  std::shared_ptr<PLXPlixChannelHandler> connectedHandler() const;

  std::string protocolNamespace_;
  bool connected_ = false;
  std::weak_ptr<PLXPlixChannelHandler> handler_;
};
