/*
 * Declares a queued, run-loop-driven UDP socket and the delegate it reports to. Sends and receives
 * each have a deque of waiting packets and one optional slot for the packet in hand, so at most
 * one of each kind is current at a time. Both directions share the two per-family records, which
 * hold the socket, its watch and its readiness for IPv4 and IPv6. Separate task handles stand for
 * the time-outs, the deferred steps and the closing, while the state flags decide whether the
 * socket counts as connected, refusing or closed.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/PassKey.h"
#include "platform/core/RunLoop.h"
#include "platform/net/DatagramSocket.h"
#include "platform/net/SocketAddress.h"

class AsyncUDPSocket;

// Outcomes of an AsyncUDPSocket's queued work; every operation is optional.
class AsyncUDPSocketDelegate {
 public:
  virtual ~AsyncUDPSocketDelegate() = default;
  virtual void onUDPSocketDidSendData(AsyncUDPSocket& /*socket*/, long /*tag*/) {}
  virtual void onUDPSocketDidNotSendData(AsyncUDPSocket& /*socket*/, long /*tag*/,
                                         const platform::Error& /*error*/) {}
  // True takes the datagram and ends the receive; false drops it and keeps the receive waiting.
  virtual bool onUDPSocketDidReceiveData(AsyncUDPSocket& /*socket*/,
                                         const std::vector<std::uint8_t>& /*data*/, long /*tag*/,
                                         const std::string& /*host*/, std::uint16_t /*port*/) {
    // With this default, a delegate that doesn't override the method accepts the first datagram
    // offered, whoever sent it, and so ends that receive.
    return true;
  }
  virtual void onUDPSocketDidNotReceiveData(AsyncUDPSocket& /*socket*/, long /*tag*/,
                                            const platform::Error& /*error*/) {}
  virtual void onUDPSocketDidClose(AsyncUDPSocket& /*socket*/) {}
};

// An asynchronous UDP socket over up to two platform sockets (IPv4 and IPv6), driven by the run
// loop of the thread that made it: sends and receives are queued with time-outs and tags and
// their outcomes reported to the delegate on that loop. Misuse (binding twice, joining a group
// unbound, anything but information after close) is a programming error.
class AsyncUDPSocket : public std::enable_shared_from_this<AsyncUDPSocket> {
 public:
  // The codes below belong to this domain; the same number under another domain is a different
  // error, so compare domain and code together.
  static constexpr const char* kErrorDomain = "AsyncUDPSocketErrorDomain";
  enum ErrorCode : long {
    kCFSocketError = -1,
    kBadParamError = 1,
    kIPv4UnavailableError = 2,
    kIPv6UnavailableError = 3,
    kSendTimeoutError = 4,
    kReceiveTimeoutError = 5,
  };
  static constexpr const char* kNetDBErrorDomain = "kCFStreamErrorDomainNetDB";
  static constexpr const char* kPOSIXStreamErrorDomain = "kCFStreamErrorDomainPOSIX";
  static constexpr const char* kPOSIXErrorDomain = "NSPOSIXErrorDomain";

  // With no arguments both families are requested and the delegate is an empty weak pointer, so
  // delegate() yields null until setDelegate is called.
  static std::shared_ptr<AsyncUDPSocket> create(std::weak_ptr<AsyncUDPSocketDelegate> delegate = {},
                                                long userData = 0, bool enableIPv4 = true,
                                                bool enableIPv6 = true);
  static std::shared_ptr<AsyncUDPSocket> createIPv4();
  static std::shared_ptr<AsyncUDPSocket> createIPv6();
  ~AsyncUDPSocket();
  AsyncUDPSocket(const AsyncUDPSocket&) = delete;
  AsyncUDPSocket& operator=(const AsyncUDPSocket&) = delete;

  // The socket holds its delegate weakly: this returns null once the delegate's owners have let go
  // of it, and the returned pointer keeps it alive for as long as the caller holds it.
  std::shared_ptr<AsyncUDPSocketDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<AsyncUDPSocketDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  long userData() const { return userData_; }
  void setUserData(long userData) { userData_ = userData; }
  std::uint32_t maxReceiveBufferSize() const { return maxReceiveBufferSize_; }
  // Just stores the limit; the buffer and its own recorded size are left as they are, so the two
  // sizes can differ after a change.
  void setMaxReceiveBufferSize(std::uint32_t size) { maxReceiveBufferSize_ = size; }

  bool bindToPort(std::uint16_t port, platform::Error* error = nullptr);
  bool bindToAddress(const std::optional<std::string>& address, std::uint16_t port,
                     platform::Error* error = nullptr);
  bool connectToHost(const std::string& host, std::uint16_t port, platform::Error* error = nullptr);
  bool connectToAddress(const platform::SocketAddressBytes& address,
                        platform::Error* error = nullptr);
  bool joinMulticastGroup(const std::string& group, platform::Error* error = nullptr);
  bool joinMulticastGroup(const std::string& group, const std::optional<std::string>& address,
                          platform::Error* error = nullptr);
  bool enableBroadcast(bool enable, platform::Error* error = nullptr);
  // The interface, by its IPv4 address, that multicast datagrams leave by; without it the
  // system's routing picks one.
  bool setMulticastInterface(const std::string& address, platform::Error* error = nullptr);

  // Connected sockets only.
  bool sendData(const std::vector<std::uint8_t>& data, double timeout, long tag);
  // Unconnected sockets only.
  bool sendData(const std::vector<std::uint8_t>& data, const std::string& host, std::uint16_t port,
                double timeout, long tag);
  bool sendData(const std::vector<std::uint8_t>& data, const platform::SocketAddressBytes& address,
                double timeout, long tag);
  // A negative time-out never expires.
  void receiveWithTimeout(double timeout, long tag);

  void close();
  void closeAfterSending();
  void closeAfterReceiving();
  void closeAfterSendingAndReceiving();

  std::optional<std::string> localHost();
  std::uint16_t localPort();
  std::optional<std::string> connectedHost();
  std::uint16_t connectedPort();
  // Checks closed_ too, so the answer is false after closing even if connected_ is still set.
  bool isConnected() const { return connected_ && !closed_; }
  bool isConnectedToHost(const std::string& host, std::uint16_t port);
  // Looks at closed_ alone, so it can still be false while isRefusing() is true.
  bool isClosed() const { return closed_; }
  bool isIPv4() const { return ipv4_.socket.has_value(); }
  bool isIPv6() const { return ipv6_.socket.has_value(); }
  int maximumTransmissionUnit() const;

  // Public so that make_shared can reach it, while the pass key confines construction to the
  // class's own code. Objects have to come from the factories because shared_from_this needs a
  // shared_ptr that already owns the object.
  AsyncUDPSocket(platform::PassKey<AsyncUDPSocket>, std::weak_ptr<AsyncUDPSocketDelegate> delegate,
                 long userData);

 private:
  // One record per address family. The watch, wanted events and readiness flags are kept apart for
  // each, so one socket being writable says nothing about the other.
  struct Family {
    std::optional<platform::DatagramSocket> socket;
    platform::FdWatchHandle watch;
    unsigned wanted = 0;
    bool canAcceptBytes = false;
    bool bytesAvailable = false;
  };
  struct SendPacket {
    std::vector<std::uint8_t> buffer;
    // Optional because a send on a connected socket names no destination.
    std::optional<platform::SocketAddressBytes> address;
    double timeout;
    long tag;
  };
  struct ReceivePacket {
    double timeout;
    long tag;
  };

  void openFamily(Family& family, platform::DatagramSocket::Family kind);
  void closeFamily(Family& family);
  void onFdEvents(Family& family, unsigned events);
  void enableCallbacks(Family& family, unsigned events);
  void assertUsable(const char* action) const;
  bool fail(platform::Error* out, platform::Error error) const;
  bool bindFamily(Family& family, const platform::SocketAddressBytes& address,
                  platform::Error* error);
  bool connectFamily(Family& family, Family& other, const platform::SocketAddressBytes& address,
                     platform::Error* error);
  bool queueSend(SendPacket packet);
  // Either flag is enough, so the socket can turn work away before closed_ is set.
  bool isRefusing() const { return closed_ || refusing_; }

  void scheduleSend();
  void scheduleReceive();
  void maybeDequeueSend();
  void doSend(Family& family);
  Family& familyForPacket(const SendPacket& packet);
  void completeCurrentSend();
  void failCurrentSend(const platform::Error& error);
  void endCurrentSend();
  void doSendTimeout();
  void maybeDequeueReceive();
  void doReceive(Family& family);
  int receiveInto(Family& family, platform::DatagramSocket::Datagram& datagram);
  bool maybeCompleteCurrentReceive(const std::vector<std::uint8_t>& data, const std::string& host,
                                   std::uint16_t port);
  void failCurrentReceive(const platform::Error& error);
  void endCurrentReceive();
  void doReceiveTimeout();
  void maybeScheduleClose();
  void cancelDelayedSteps();
  std::optional<platform::SocketAddress> currentAddress(bool peer) const;

  std::weak_ptr<AsyncUDPSocketDelegate> delegate_;
  long userData_;
  std::uint32_t maxReceiveBufferSize_ = 9216;
  std::unique_ptr<std::uint8_t[]> receiveBuffer_;
  // Kept beside the buffer because the array pointer doesn't know its own length; the two start
  // out null and 0 and have to change together.
  std::size_t receiveBufferSize_ = 0;
  // A plain pointer that owns nothing, so the loop must outlive every use the socket makes of it.
  platform::RunLoop* runLoop_;
  Family ipv4_;
  Family ipv6_;
  std::deque<SendPacket> sendQueue_;
  // Held outside the queue: while this is set one send is in hand, and the deque holds just those
  // behind it.
  std::optional<SendPacket> currentSend_;
  platform::TaskHandle sendTimer_;
  std::deque<ReceivePacket> receiveQueue_;
  std::optional<ReceivePacket> currentReceive_;
  platform::TaskHandle receiveTimer_;
  platform::TaskHandle sendStep_;
  platform::TaskHandle receiveStep_;
  platform::TaskHandle closeStep_;
  platform::TaskHandle closeReport_;
  bool bound_ = false;
  bool connected_ = false;
  bool refusing_ = false;
  bool closeAfterSends_ = false;
  bool closeAfterReceives_ = false;
  bool closed_ = false;
  bool readIPv4First_ = false;
  // Starts out empty, as does the connected host, with 0 as the matching port; a host and its port
  // have to be filled together to describe one address.
  std::optional<std::string> cachedLocalHost_;
  std::uint16_t cachedLocalPort_ = 0;
  std::optional<std::string> cachedConnectedHost_;
  std::uint16_t cachedConnectedPort_ = 0;
};
