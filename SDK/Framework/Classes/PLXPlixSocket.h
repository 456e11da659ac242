#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "SDK/Framework/Classes/PLXPlixSocketDelegate.h"
#include "SDK/Framework/sdk-socket/PLX_QueuedSocket.h"
#include "platform/core/PassKey.h"
#include "platform/core/Timer.h"

// One TLS connection to a receiver device carrying length-prefixed messages: each frame is a
// 4-byte big-endian length followed by that many bytes. The peer's certificate chain is not
// validated here; the owner authenticates the device over the connection. Main thread only;
// one connection per object.
class PLXPlixSocket : public PLX_QueuedSocketDelegate,
                      public std::enable_shared_from_this<PLXPlixSocket> {
 public:
  static constexpr double kDefaultConnectTimeout = 5.0;
  static constexpr double kMinimumConnectTimeout = 1.0;
  // From TCP up to TLS up.
  static constexpr double kHandshakeTimeout = 5.0;
  static constexpr double kDrainTimeout = 3.0;
  // The largest body sent or accepted; a peer announcing more is dropped.
  static constexpr std::size_t kMaxMessageLength = 65536;

  enum class State : std::uint32_t {
    kIdle = 0,
    kConnecting = 1,
    kConnected = 2,
    kDisconnecting = 3
  };

  static std::shared_ptr<PLXPlixSocket> create();
  // Ends the connection without telling the delegate.
  ~PLXPlixSocket() override;

  // False unless idle. The time-out covers the TCP connection, raised to at least one second;
  // the TLS handshake then has kHandshakeTimeout.
  bool connectToHost(const std::string& host, std::uint16_t port);
  bool connectToHost(const std::string& host, std::uint16_t port, double timeout);
  // False when already idle; pending writes get a short time to drain first.
  bool disconnect();
  // True when the frame was handed to the socket: connected, not empty, at most 65536 bytes.
  bool sendMessage(std::span<const std::uint8_t> message);

  State state() const { return state_; }
  bool connected() const { return state_ == State::kConnected; }
  bool connectionPending() const { return state_ == State::kConnecting; }
  std::uint32_t writesPending() const { return writesPending_; }

  std::shared_ptr<PLXPlixSocketDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PLXPlixSocketDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  // Stored for callers; the socket itself does not consult them.
  std::uint32_t writeBufferAvailableBytes() const { return writeBufferAvailableBytes_; }
  std::uint32_t writeBufferPendingBytes() const { return writeBufferPendingBytes_; }
  std::uint32_t maxMessageLength() const { return maxMessageLength_; }
  void setMaxMessageLength(std::uint32_t length) { maxMessageLength_ = length; }

  explicit PLXPlixSocket(platform::PassKey<PLXPlixSocket>);

 private:
  using Bytes = std::vector<std::uint8_t>;
  using SocketPtr = std::shared_ptr<PLX_QueuedSocket>;

  void socketDidConnectToHost(const SocketPtr& socket, const std::string& host,
                              std::uint16_t port) override;
  void socketDidSecure(const SocketPtr& socket) override;
  void socketDidReadData(const SocketPtr& socket, std::span<const uint8_t> data, long tag) override;
  void socketDidWriteDataWithTag(const SocketPtr& socket, long tag) override;
  void socketDidDisconnect(const SocketPtr& socket,
                           const std::optional<platform::Error>& error) override;

  void didObtainPeerTrust(const PLXPlixSocketDelegate::PeerTrust& peerTrust);
  void readHeader();
  void didReadHeader();
  void didReadBody();
  void connectTimerFired(platform::Timer& timer);
  void handshakeTimerFired(platform::Timer& timer);
  void drainTimerFired(platform::Timer& timer);
  void teardown(const std::optional<platform::Error>& error);

  SocketPtr asyncSocket_;
  std::shared_ptr<Bytes> incomingHeader_ = std::make_shared<Bytes>(4);
  std::shared_ptr<Bytes> incomingMessage_;
  State state_ = State::kIdle;
  std::uint32_t writesPending_ = 0;
  // The TCP connect time-out, then the handshake time-out.
  std::shared_ptr<platform::Timer> connectTimer_;
  std::shared_ptr<platform::Timer> drainTimer_;
  bool readHeaderPending_ = false;
  std::weak_ptr<PLXPlixSocketDelegate> delegate_;
  std::uint32_t writeBufferAvailableBytes_ = 0;
  std::uint32_t writeBufferPendingBytes_ = 0;
  std::uint32_t maxMessageLength_ = 0;
};
