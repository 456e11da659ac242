#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "SDK/Framework/sdk-socket/QueuedSocket.h"
#include "ThirdParty/HTTPServer/Core/HTTPMemoryCharge.h"
#include "ThirdParty/HTTPServer/Core/HTTPMessage.h"
#include "ThirdParty/HTTPServer/Core/WebSocketFrameReader.h"

class HTTPMemoryBudget;
class WebSocket;
namespace platform {
class DispatchSource;
}

// What a WebSocket tells its delegate, on the WebSocket's queue. Each is optional.
class WebSocketDelegate {
 public:
  virtual ~WebSocketDelegate() = default;
  virtual void webSocketDidOpen(const std::shared_ptr<WebSocket>& webSocket) { (void)webSocket; }
  // The text of a message; none when its bytes were not UTF-8.
  virtual void webSocketDidReceiveMessage(const std::shared_ptr<WebSocket>& webSocket,
                                          const std::optional<std::string>& message) {
    (void)webSocket;
    (void)message;
  }
  virtual void webSocketDidClose(const std::shared_ptr<WebSocket>& webSocket) { (void)webSocket; }
};

// A WebSocket of the early drafts (75, and 76 with its key handshake) on the socket of an HTTP
// connection that asked for an upgrade: it answers the handshake, then exchanges text messages
// framed by 0x00 and 0xFF. Messages longer than WebSocketFrameReader::kMaxMessageLength close
// it, as do a handshake that takes longer than kHandshakeTimeout, kIdleTimeout without a byte
// read or written, and a message the peer does not take within kMessageWriteTimeout. Output the
// peer does not take is bounded: while kPauseReadingOutput or more waits, the peer's next message
// is not read; a message that would queue more than kMaxQueuedOutput, or more than the server's
// held-bytes budget can spare, is refused and the WebSocket closed. An unfinished incoming
// message takes its bytes from that budget too. Applications subclass it (overriding
// didOpen, didReceiveMessage, didClose and calling the base versions) or set a delegate. Which
// origins may connect is decided before one is made (HTTPConnection::shouldAcceptWebSocketOrigin).
class WebSocket : public QueuedSocketDelegate, public std::enable_shared_from_this<WebSocket> {
 public:
  using SocketPtr = std::shared_ptr<QueuedSocket>;
  using QueuePtr = std::shared_ptr<platform::DispatchQueue>;
  using Bytes = std::vector<uint8_t>;

  static constexpr double kHandshakeTimeout = 30;
  static constexpr double kIdleTimeout = 120;
  // Seconds the peer has to take each message frame, from when its writing began.
  static constexpr double kMessageWriteTimeout = 60;
  static constexpr size_t kPauseReadingOutput = WebSocketFrameReader::kMaxMessageLength;
  static constexpr size_t kMaxQueuedOutput = 4 * WebSocketFrameReader::kMaxMessageLength;

  // Takes the socket over (its delegate becomes the WebSocket, on the WebSocket's queue).
  template <class T = WebSocket>
  static std::shared_ptr<T> create(const HTTPMessage& request, SocketPtr socket);
  // Detaches and closes the socket.
  ~WebSocket() override;
  WebSocket(const WebSocket&) = delete;
  WebSocket& operator=(const WebSocket&) = delete;

  // "Upgrade: WebSocket" and "Connection: Upgrade", without regard to case.
  static bool isWebSocketRequest(const HTTPMessage& request);
  // Both "Sec-WebSocket-Key1" and "Sec-WebSocket-Key2".
  static bool isVersion76Request(const HTTPMessage& request);
  // The key's digits as one number divided by its count of spaces (0 without spaces), as
  // 32 bits big-endian.
  static std::array<uint8_t, 4> processKey(std::string_view key);
  // The 16-byte draft-76 answer to the two keys and the 8 body bytes.
  static Bytes handshakeAnswer(std::string_view key1, std::string_view key2,
                               std::span<const uint8_t> body);

  std::shared_ptr<WebSocketDelegate> delegate() const;
  void setDelegate(std::weak_ptr<WebSocketDelegate> delegate);
  const QueuePtr& websocketQueue() const { return websocketQueue_; }
  // Where unfinished incoming messages and unsent output take their bytes from (the server's);
  // set before start. Without one only the WebSocket's own bounds apply.
  void setHeldBytesBudget(std::shared_ptr<HTTPMemoryBudget> budget);

  // Both asynchronous on the WebSocket's queue; start once.
  void start();
  void stop();
  // From any queue. False (and an error logged) for text that is not UTF-8, or when the output
  // waiting for the peer would grow over its bound (the WebSocket then closes).
  bool sendMessage(const std::string& message);

  // Socket callbacks, on the WebSocket's queue.
  void socketDidReadData(const SocketPtr& socket, std::span<const uint8_t> data, long tag) override;
  void socketDidReadPartialDataOfLength(const SocketPtr& socket, size_t partialLength,
                                        long tag) override;
  void socketDidWriteDataWithTag(const SocketPtr& socket, long tag) override;
  void socketDidDisconnect(const SocketPtr& socket,
                           const std::optional<platform::Error>& error) override;

 protected:
  WebSocket(HTTPMessage request, SocketPtr socket);

  virtual void didOpen();
  virtual void didReceiveMessage(const std::optional<std::string>& message);
  virtual void didClose();

  const HTTPMessage& request() const { return request_; }

 private:
  enum Tag : long {
    kTagMessage = 0,
    kTagHttpRequestBody = 100,
    kTagHttpResponseHeaders = 200,
    kTagHttpResponseBody = 201,
    kTagPrefix = 300,
    kTagMsgPlusSuffix = 301,
  };

  void attachSocket();
  void readRequestBody();
  void sendResponseHeaders();
  void sendResponseBody(std::span<const uint8_t> body);
  void readFrameType();
  void readNextFrameUnlessOutputWaits();
  void setDeadline(double seconds);
  void deadlineTimerFired();
  std::string originResponseHeaderValue() const;
  std::string locationResponseHeaderValue() const;

  QueuePtr websocketQueue_;
  HTTPMessage request_;
  SocketPtr asyncSocket_;
  bool isStarted_ = false;
  bool isClosed_ = false;
  const bool isVersion76_;
  WebSocketFrameReader frameReader_;
  std::shared_ptr<platform::DispatchSource> deadlineTimer_;
  double deadline_ = 0;
  bool deadlineTimerPending_ = false;
  bool isOpen_ = false;
  bool readingPaused_ = false;
  // Message frames queued on the socket and not yet written, oldest first.
  std::mutex outputLock_;
  std::deque<size_t> queuedFrames_;
  size_t queuedOutput_ = 0;
  HTTPMemoryCharge outputCharge_;
  bool outputRefused_ = false;      // over the bound once: closing
  HTTPMemoryCharge messageCharge_;  // the incoming message being read; on the queue only
  mutable std::mutex delegateLock_;
  std::weak_ptr<WebSocketDelegate> delegate_;
};

template <class T>
std::shared_ptr<T> WebSocket::create(const HTTPMessage& request, SocketPtr socket) {
  static_assert(std::is_base_of_v<WebSocket, T>, "WebSockets derive from WebSocket");
  struct Made final : T {
    Made(const HTTPMessage& r, SocketPtr s) : T(r, std::move(s)) {}
  };
  std::shared_ptr<T> webSocket = std::make_shared<Made>(request, std::move(socket));
  static_cast<WebSocket&>(*webSocket).attachSocket();
  return webSocket;
}
