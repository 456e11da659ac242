#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ThirdParty/AsyncSocket/QueuedUdpAddressFamily.h"
#include "ThirdParty/AsyncSocket/QueuedUdpSendPacket.h"
#include "ThirdParty/AsyncSocket/QueuedUdpSocketDelegate.h"
#include "ThirdParty/AsyncSocket/QueuedUdpSocketError.h"
#include "ThirdParty/AsyncSocket/QueuedUdpSpecialPacket.h"
#include "platform/core/Error.h"
#include "platform/core/NotificationToken.h"
#include "platform/net/SocketStream.h"

namespace platform {
class DatagramSocket;
class DispatchQueue;
class DispatchSource;
}  // namespace platform

// An asynchronous UDP socket over up to two descriptors, one IPv4 and one IPv6, whose choice it
// hides. All its state lives on one serial queue (the socket queue); results reach the
// delegate as tasks on the delegate queue. Every public method may be called from any queue:
// getters and calls with a result wait for the socket queue (answered at once on it), the
// others are queued on it.
//
// Datagrams go out in order through one send queue, each with a tag that comes back in the
// delegate callback and an optional time-out (negative: none) for the time spent waiting until
// the descriptor takes it. A datagram the system refuses for its own sake (too large, no route,
// refused by the peer, ...) is reported for that datagram and the queue goes on; only a
// failure of the descriptor closes the socket. Incoming datagrams are read once or
// continuously while asked for, an empty datagram being a datagram like any other.
class QueuedUdpSocket : public std::enable_shared_from_this<QueuedUdpSocket> {
 public:
  using Bytes = std::vector<uint8_t>;
  using Data = std::shared_ptr<const Bytes>;
  using Delegate = QueuedUdpSocketDelegate;
  using QueuePtr = std::shared_ptr<platform::DispatchQueue>;
  using Error = platform::Error;
  using ErrorOut = std::optional<Error>*;
  using FilterContext = std::shared_ptr<void>;
  using Family = QueuedUdpAddressFamily;
  // Whether a datagram may leave: its bytes, its destination address and its tag.
  using SendFilter = std::function<bool(const Bytes& data, const Bytes& address, long tag)>;
  // Whether a datagram is delivered: its bytes, its sender's address, and a context for the
  // delegate to fill in.
  using ReceiveFilter =
      std::function<bool(const Bytes& data, const Bytes& address, FilterContext* context)>;

  // A socket queue given here must be serial: a global (concurrent) queue is a programming
  // error. Without one the socket makes a serial queue labelled "QueuedUdpSocket".
  static std::shared_ptr<QueuedUdpSocket> create(std::weak_ptr<Delegate> delegate = {},
                                                 QueuePtr delegateQueue = nullptr,
                                                 QueuePtr socketQueue = nullptr);
  // Closes without telling the delegate.
  ~QueuedUdpSocket();
  QueuedUdpSocket(const QueuedUdpSocket&) = delete;
  QueuedUdpSocket& operator=(const QueuedUdpSocket&) = delete;

  // Delegate and delegate queue. The plain setters take effect asynchronously when called off
  // the socket queue; the synchronous forms have taken effect when they return.
  std::shared_ptr<Delegate> delegate() const;
  void setDelegate(std::weak_ptr<Delegate> delegate);
  void synchronouslySetDelegate(std::weak_ptr<Delegate> delegate);
  void setDelegate(std::weak_ptr<Delegate> delegate, bool synchronously);
  QueuePtr delegateQueue() const;
  void setDelegateQueue(QueuePtr queue);
  void synchronouslySetDelegateQueue(QueuePtr queue);
  void setDelegateQueue(QueuePtr queue, bool synchronously);
  void getDelegate(std::shared_ptr<Delegate>* delegate, QueuePtr* delegateQueue) const;
  void setDelegate(std::weak_ptr<Delegate> delegate, QueuePtr delegateQueue);
  void synchronouslySetDelegate(std::weak_ptr<Delegate> delegate, QueuePtr delegateQueue);
  void setDelegate(std::weak_ptr<Delegate> delegate, QueuePtr delegateQueue, bool synchronously);

  // Configuration; acts on later descriptors, binds and look-ups and survives closes. New
  // sockets use both families with no preference and read at most 9216 bytes of a datagram.
  bool isIPv4Enabled() const;
  void setIPv4Enabled(bool enabled);
  bool isIPv6Enabled() const;
  void setIPv6Enabled(bool enabled);
  bool isIPv4Preferred() const;
  bool isIPv6Preferred() const;
  bool isIPVersionNeutral() const;
  void setPreferIPv4();
  void setPreferIPv6();
  void setIPVersionNeutral();
  uint16_t maxReceiveIPv4BufferSize() const;
  void setMaxReceiveIPv4BufferSize(uint16_t max);
  uint32_t maxReceiveIPv6BufferSize() const;
  void setMaxReceiveIPv6BufferSize(uint32_t max);
  std::shared_ptr<void> userData() const;
  void setUserData(std::shared_ptr<void> userData);

  // State.
  bool isConnected() const;
  bool isClosed() const;
  // The family's descriptor is open; before there are descriptors: the family is enabled.
  bool isIPv4() const;
  bool isIPv6() const;

  // Local and peer addresses (empty and 0 when not known). The plain local queries answer for
  // the IPv4 descriptor when it is open, else for the IPv6 one.
  std::optional<Bytes> localAddress() const;
  std::optional<std::string> localHost() const;
  uint16_t localPort() const;
  std::optional<Bytes> localAddressIPv4() const;
  std::optional<std::string> localHostIPv4() const;
  uint16_t localPortIPv4() const;
  std::optional<Bytes> localAddressIPv6() const;
  std::optional<std::string> localHostIPv6() const;
  uint16_t localPortIPv6() const;
  std::optional<Bytes> connectedAddress() const;
  std::optional<std::string> connectedHost() const;
  uint16_t connectedPort() const;

  // Binding, connecting, multicast and broadcast. Each needs a delegate and a delegate queue.
  // An interface is a name ("eth0"), one of the host's addresses, "localhost" or "loopback";
  // none means every interface. Refusals come back through *error. Connecting answers whether
  // the request was queued; its outcome goes to the delegate once the datagrams queued before
  // it are sent.
  bool bindToPort(uint16_t port, ErrorOut error = nullptr);
  bool bindToPort(uint16_t port, const std::optional<std::string>& interface,
                  ErrorOut error = nullptr);
  bool bindToAddress(const Bytes& address, ErrorOut error = nullptr);
  bool connectToHost(const std::string& host, uint16_t port, ErrorOut error = nullptr);
  bool connectToAddress(const Bytes& address, ErrorOut error = nullptr);
  bool joinMulticastGroup(const std::string& group, ErrorOut error = nullptr);
  bool joinMulticastGroup(const std::string& group, const std::optional<std::string>& interface,
                          ErrorOut error = nullptr);
  bool leaveMulticastGroup(const std::string& group, ErrorOut error = nullptr);
  bool leaveMulticastGroup(const std::string& group, const std::optional<std::string>& interface,
                           ErrorOut error = nullptr);
  // Answers false with no error for a socket without an IPv4 descriptor.
  bool enableBroadcast(bool enable, ErrorOut error = nullptr);

  // Sending. The bytes are shared with the caller, not copied; empty data is dropped without a
  // callback. A connected socket sends to its peer only; an unconnected one needs a
  // destination.
  void sendData(Data data, long tag);
  void sendData(Data data, double timeout, long tag);
  void sendData(Data data, const std::string& host, uint16_t port, double timeout, long tag);
  void sendData(Data data, const Bytes& address, double timeout, long tag);
  // The filter runs on its queue (a filter without a queue is a programming error); a datagram
  // it holds back is reported as sent. A null filter removes it.
  void setSendFilter(SendFilter filter, QueuePtr filterQueue, bool isAsynchronous = true);
  // Closes once every datagram queued so far has been reported.
  void closeAfterSending();

  // Receiving: one datagram (the call is repeated for each) or every datagram until paused.
  // Needs descriptors (made by binding, connecting, enabling broadcast or the first send).
  bool receiveOnce(ErrorOut error = nullptr);
  bool beginReceiving(ErrorOut error = nullptr);
  void pauseReceiving();
  void setReceiveFilter(ReceiveFilter filter, QueuePtr filterQueue, bool isAsynchronous = true);

  // Closes at once: queued datagrams are dropped without callbacks; a socket that had
  // descriptors tells its delegate. A closed socket can be used again.
  void close();

  // Raw access, on the socket queue only (inside performBlock(), or on a queue marked as the
  // socket queue's target): elsewhere the descriptors answer -1 and the streams nothing.
  void markSocketQueueTargetQueue(const QueuePtr& queue) const;
  void unmarkSocketQueueTargetQueue(const QueuePtr& queue) const;
  void performBlock(const std::function<void()>& block) const;
  int socketFD() const;
  int socket4FD() const;
  int socket6FD() const;
  // Streams over the IPv4 descriptor (else the IPv6 one), made on first request and closed
  // with the socket; they never close the descriptors.
  std::shared_ptr<platform::SocketStream> readStream();
  std::shared_ptr<platform::SocketStream> writeStream();
  // The streams are never put into background service here.
  bool enableBackgroundingOnSockets() { return false; }

  // Address helpers. An address is read as IPv4 when it has at least 16 bytes and the IPv4
  // family, as IPv6 when it has at least 28 bytes and the IPv6 family.
  static std::optional<std::string> hostFromAddress(const Bytes& address);
  static uint16_t portFromAddress(const Bytes& address);
  static Family familyFromAddress(const Bytes& address);
  static bool isIPv4Address(const Bytes& address);
  static bool isIPv6Address(const Bytes& address);
  static bool getHost(std::string* host, uint16_t* port, Family* family, const Bytes& address);
  static bool getHost(std::string* host, uint16_t* port, const Bytes& address);

  class PassKey {
    friend class QueuedUdpSocket;
    PassKey() = default;
  };
  QueuedUdpSocket(PassKey, std::weak_ptr<Delegate> delegate, QueuePtr delegateQueue,
                  QueuePtr socketQueue);

 private:
  using SourcePtr = std::shared_ptr<platform::DispatchSource>;
  using SendPacketPtr = std::shared_ptr<QueuedUdpSendPacket>;
  using SpecialPacketPtr = std::shared_ptr<QueuedUdpSpecialPacket>;

  // One descriptor with its readiness sources and what is known of it.
  struct Descriptor {
    std::shared_ptr<platform::DatagramSocket> socket;
    SourcePtr sendSource;
    SourcePtr receiveSource;
    bool sendPaused = false;
    bool receivePaused = false;
    bool writable = false;
    bool readable = false;  // the read source reported datagrams not all read yet
    mutable std::optional<Bytes> cachedLocalAddress;
    mutable std::optional<std::string> cachedLocalHost;
    mutable uint16_t cachedLocalPort = 0;
    platform::SocketStream::Pair streams;

    bool isOpen() const { return socket != nullptr; }
    int fd() const;
  };
  struct SendItem {
    SendPacketPtr packet;
    SpecialPacketPtr special;
    explicit operator bool() const { return packet || special; }
  };
  struct Resolved {
    std::vector<Bytes> addresses;
    std::optional<Error> error;
  };

  // Queue discipline and delegate calls (QueuedUdpSocket.cpp).
  bool isOnSocketQueue() const;
  void assertOnSocketQueue() const;
  void runSync(const std::function<void()>& block) const;
  void runOrPost(std::function<void()> block);
  template <class T>
  T readSync(T QueuedUdpSocket::*field) const;
  using DelegateCall = std::function<void(Delegate&, const std::shared_ptr<QueuedUdpSocket>&)>;
  void notifyDelegate(DelegateCall call);
  void flushDelegateCallbacks();
  void notifyDidConnectToAddress(const Bytes& address);
  void notifyDidNotConnect(const Error& error);
  void notifyDidSendDataWithTag(long tag);
  void notifyDidNotSendDataWithTag(long tag, const Error& error);
  void notifyDidReceiveData(std::shared_ptr<const Bytes> data, Bytes address,
                            FilterContext context);
  void notifyDidCloseWithError(const std::optional<Error>& error);
  bool preOp(ErrorOut error) const;
  void closeWithError(const std::optional<Error>& error, bool tellDelegate = true);
  void applicationWillEnterForeground();

  // Binding, connecting and multicast (QueuedUdpSocketBinding.cpp).
  bool preBind(ErrorOut error) const;
  bool preConnect(ErrorOut error) const;
  bool preJoin(ErrorOut error) const;
  void queueConnectRequest(SpecialPacketPtr packet);
  void maybeConnect();
  bool connectWithAddress(const Bytes& address, Family family, ErrorOut error);
  bool performMulticastRequest(bool join, const std::string& group,
                               const std::optional<std::string>& interface, ErrorOut error);

  // The send queue (QueuedUdpSocketSending.cpp).
  void queueSend(SendPacketPtr packet);
  void maybeDequeueSend();
  bool doPreSend();
  bool doSend();
  void applySendFilterVerdict(const SendPacketPtr& packet, bool allowed);
  void endCurrentSend();
  void doSendTimeout();
  void setupSendTimerWithTimeout(double timeout);
  static bool isPerDatagramSendError(int error);

  // Receiving (QueuedUdpSocketReceiving.cpp).
  bool armReceiving(uint32_t mode, ErrorOut error);
  void doReceive();
  bool readDatagram(Descriptor& descriptor);
  void handleReceivedDatagram(Bytes datagram, Bytes sender);
  void applyReceiveFilterVerdict(std::shared_ptr<const Bytes> data, const Bytes& sender,
                                 bool allowed, FilterContext context);
  void suspendReadSourcesWithWaitingDatagrams();

  // Descriptors, sources and addresses (QueuedUdpSocketDescriptors.cpp).
  Descriptor& descriptorOf(Family family);
  bool createSockets(bool useIPv4, bool useIPv6, ErrorOut error);
  bool createSockets(ErrorOut error);
  std::shared_ptr<platform::DatagramSocket> openDescriptor(Family family, ErrorOut error);
  void setupSourcesForDescriptor(Family family);
  void suspendSendSource(Descriptor& descriptor);
  void resumeSendSource(Descriptor& descriptor);
  void suspendReceiveSource(Descriptor& descriptor);
  void resumeReceiveSource(Descriptor& descriptor);
  void closeDescriptor(Descriptor& descriptor);
  void closeSockets();
  void asyncResolveHost(const std::string& host, uint16_t port,
                        std::function<void(QueuedUdpSocket&, Resolved)> completion);
  Family getAddress(Bytes* address, ErrorOut error, const std::vector<Bytes>& addresses) const;
  static void convertInterfaceDescription(const std::optional<std::string>& interface,
                                          uint16_t port, std::optional<Bytes>* address4,
                                          std::optional<Bytes>* address6);
  static void convertNumericHost(const std::string& host, uint16_t port,
                                 std::optional<Bytes>* address4, std::optional<Bytes>* address6);
  static unsigned indexOfInterfaceAddress(const Bytes& address);
  bool isConnectedToAddress(const Bytes& address) const;
  void maybeUpdateCachedLocalAddressInfo(const Descriptor& descriptor) const;
  void maybeUpdateCachedConnectedAddressInfo() const;
  // A local-address field of one family's descriptor (unspecified: IPv4 when open, else IPv6).
  template <class T>
  T localInfo(Family family, T Descriptor::*field) const;
  template <class T>
  T connectedInfo(const T& field) const;
  static Bytes normalizedAddress(const Bytes& address);

  // Streams (QueuedUdpSocketStreams.cpp).
  bool createReadAndWriteStreams(ErrorOut error);
  void closeReadAndWriteStreams();

  std::weak_ptr<Delegate> delegate_;
  QueuePtr delegateQueue_;
  ReceiveFilter receiveFilterBlock_;
  QueuePtr receiveFilterQueue_;
  bool receiveFilterAsync_ = true;
  SendFilter sendFilterBlock_;
  QueuePtr sendFilterQueue_;
  bool sendFilterAsync_ = true;
  uint32_t flags_ = 0;
  uint16_t config_ = 0;
  uint16_t max4ReceiveSize_ = 9216;
  uint32_t max6ReceiveSize_ = 9216;
  Descriptor socket4_;
  Descriptor socket6_;
  QueuePtr socketQueue_;
  SourcePtr sendTimer_;
  SendItem currentSend_;
  std::deque<SendItem> sendQueue_;
  bool advancingSendQueue_ = false;
  uint32_t pendingFilterOperations_ = 0;
  mutable std::optional<Bytes> cachedConnectedAddress_;
  mutable std::optional<std::string> cachedConnectedHost_;
  mutable uint16_t cachedConnectedPort_ = 0;
  mutable Family cachedConnectedFamily_ = Family::kUnspecified;
  // The queue-specific key; its value on a queue is this socket.
  const void* const IsOnSocketQueueOrTargetQueueKey_ = &IsOnSocketQueueOrTargetQueueKey_;
  std::shared_ptr<void> userData_;
  platform::NotificationToken foregroundObserver_;
  // Callbacks made during one turn of the socket queue travel to the delegate queue together,
  // in one task, at the end of the turn.
  struct PendingCallback {
    std::shared_ptr<Delegate> delegate;  // as it was when the event happened
    DelegateCall call;
  };
  std::vector<PendingCallback> pendingCallbacks_;
  QueuePtr pendingCallbacksQueue_;
  bool callbackFlushScheduled_ = false;
  Bytes receiveBuffer_;  // one datagram at a time, at most the larger receive maximum
};
