#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/core/Error.h"
#include "platform/security/Certificate.h"

class PLXPlixSocket;

// What the device channel transport tells its owner, always on the main thread.
class PLXPlixSocketDelegate {
 public:
  // The certificates the TLS peer presented, leaf first.
  using PeerTrust = std::vector<std::shared_ptr<const platform::Certificate>>;

  virtual ~PLXPlixSocketDelegate() = default;

  // TLS is up; the peer has not been authenticated yet.
  virtual void plixSocketDidConnectWithPeerSecTrust(PLXPlixSocket& socket,
                                                    const PeerTrust& peerTrust) = 0;
  // The connection ended before it was established.
  virtual void plixSocketDidFailToConnectWithError(PLXPlixSocket& socket,
                                                   const std::optional<platform::Error>& error) = 0;
  // One whole frame body.
  virtual void plixSocketDidReceiveMessage(PLXPlixSocket& socket,
                                           std::span<const std::uint8_t> message) {
    (void)socket;
    (void)message;
  }
  // The established connection ended.
  virtual void plixSocketDidDisconnectWithError(PLXPlixSocket& socket,
                                                const std::optional<platform::Error>& error) = 0;
};
