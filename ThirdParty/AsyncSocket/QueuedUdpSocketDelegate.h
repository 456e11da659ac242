#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Error.h"

class QueuedUdpSocket;

// What a UDP socket tells its delegate. Every callback is optional (the default does nothing)
// and runs on the delegate queue with the socket as first argument; without a delegate queue
// nothing is told.
class QueuedUdpSocketDelegate {
 public:
  using SocketPtr = std::shared_ptr<QueuedUdpSocket>;
  using Bytes = std::vector<uint8_t>;

  virtual ~QueuedUdpSocketDelegate() = default;

  virtual void udpSocketDidConnectToAddress(const SocketPtr& socket, const Bytes& address) {
    (void)socket;
    (void)address;
  }
  virtual void udpSocketDidNotConnect(const SocketPtr& socket, const platform::Error& error) {
    (void)socket;
    (void)error;
  }
  // The datagram was sent, or the send filter held it back.
  virtual void udpSocketDidSendDataWithTag(const SocketPtr& socket, long tag) {
    (void)socket;
    (void)tag;
  }
  virtual void udpSocketDidNotSendDataWithTag(const SocketPtr& socket, long tag,
                                              const platform::Error& error) {
    (void)socket;
    (void)tag;
    (void)error;
  }
  // filterContext: what the receive filter handed over, or null.
  virtual void udpSocketDidReceiveData(const SocketPtr& socket, const Bytes& data,
                                       const Bytes& address,
                                       const std::shared_ptr<void>& filterContext) {
    (void)socket;
    (void)data;
    (void)address;
    (void)filterContext;
  }
  // The socket closed after its descriptors had been made; no error for a close that was
  // asked for.
  virtual void udpSocketDidClose(const SocketPtr& socket,
                                 const std::optional<platform::Error>& error) {
    (void)socket;
    (void)error;
  }
};
