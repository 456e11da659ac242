#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SDK/Framework/sdk-socket/PLX_QueuedReadPacket.h"
#include "SDK/Framework/sdk-socket/PLX_QueuedSocketDelegate.h"
#include "SDK/Framework/sdk-socket/PLX_QueuedSocketError.h"
#include "SDK/Framework/sdk-socket/PLX_QueuedSocketPreBuffer.h"
#include "SDK/Framework/sdk-socket/PLX_QueuedSpecialPacket.h"
#include "SDK/Framework/sdk-socket/PLX_QueuedWritePacket.h"
#include "platform/core/Error.h"
#include "platform/core/PassKey.h"
#include "platform/net/SocketAddressData.h"
#include "platform/net/StreamSocket.h"
#include "platform/security/TlsSession.h"

namespace platform {
class DispatchQueue;
class DispatchSource;
}  // namespace platform

// An asynchronous TCP socket. All its work runs on one serial queue of its own (the socket
// queue); results reach the delegate as tasks on the delegate queue. Reads and writes are
// queued requests with a tag and a time-out (negative: none); TLS can start at any point of
// the stream. Every public method may be called from any queue.
class PLX_QueuedSocket : public std::enable_shared_from_this<PLX_QueuedSocket> {
 public:
  using Bytes = std::vector<uint8_t>;
  using Delegate = PLX_QueuedSocketDelegate;
  using QueuePtr = std::shared_ptr<platform::DispatchQueue>;
  using Error = platform::Error;
  using ErrorOut = std::optional<Error>*;

  // A socket queue given here must be serial: a global (concurrent) queue is a programming
  // error. Without one the socket makes a serial queue labelled "QueuedSocket".
  static std::shared_ptr<PLX_QueuedSocket> create(std::weak_ptr<Delegate> delegate = {},
                                                  QueuePtr delegateQueue = nullptr,
                                                  QueuePtr socketQueue = nullptr);
  PLX_QueuedSocket(platform::PassKey<PLX_QueuedSocket>, std::weak_ptr<Delegate> delegate,
                   QueuePtr delegateQueue, QueuePtr socketQueue);
  // Closes without telling the delegate.
  ~PLX_QueuedSocket();
  PLX_QueuedSocket(const PLX_QueuedSocket&) = delete;
  PLX_QueuedSocket& operator=(const PLX_QueuedSocket&) = delete;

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

  // Configuration; survives closes. New sockets use both families, prefer IPv4 and close when
  // the peer ends its sending side.
  bool isIPv4Enabled() const;
  void setIPv4Enabled(bool enabled);
  bool isIPv6Enabled() const;
  void setIPv6Enabled(bool enabled);
  bool isIPv4PreferredOverIPv6() const;
  void setPreferIPv4OverIPv6(bool preferred);
  bool autoDisconnectOnClosedReadStream() const;
  void setAutoDisconnectOnClosedReadStream(bool autoDisconnect);
  std::shared_ptr<void> userData() const;
  void setUserData(std::shared_ptr<void> userData);

  // State.
  bool isDisconnected() const;
  bool isConnected() const;
  std::optional<std::string> connectedHost() const;
  uint16_t connectedPort() const;
  std::optional<std::string> localHost() const;
  uint16_t localPort() const;
  std::optional<Bytes> connectedAddress() const;
  std::optional<Bytes> localAddress() const;
  bool isIPv4() const;
  bool isIPv6() const;
  bool isSecure() const;
  // The TLS peer's certificates as DER, leaf first, once the socket is secure (empty before,
  // or when the peer sent none).
  std::vector<Bytes> peerCertificateChain() const;

  // Descriptors: only on the socket queue (inside performBlock()); -1 elsewhere.
  int socketFD() const;
  int socket4FD() const;
  int socket6FD() const;

  // Makes code on another queue count as being on the socket queue (for a socket queue that
  // runs its work on that queue).
  void markSocketQueueTargetQueue(const QueuePtr& queue) const;
  void unmarkSocketQueueTargetQueue(const QueuePtr& queue) const;
  // Runs the block on the socket queue and returns when it has run.
  void performBlock(const std::function<void()>& block) const;

  // Connecting. Time-outs in seconds, negative for none. An interface is a name ("eth0") or an
  // address, optionally followed by ":port". Refusals come back through *error.
  bool connectToHost(const std::string& host, uint16_t port, ErrorOut error = nullptr);
  bool connectToHost(const std::string& host, uint16_t port, double timeout,
                     ErrorOut error = nullptr);
  bool connectToHost(const std::string& host, uint16_t port,
                     const std::optional<std::string>& interface, double timeout,
                     ErrorOut error = nullptr);
  bool connectToAddress(const Bytes& address, ErrorOut error = nullptr);
  bool connectToAddress(const Bytes& address, double timeout, ErrorOut error = nullptr);
  bool connectToAddress(const Bytes& address, const std::optional<std::string>& interface,
                        double timeout, ErrorOut error = nullptr);
  // Listening; each accepted connection becomes a new socket handed to the delegate.
  bool acceptOnPort(uint16_t port, ErrorOut error = nullptr);
  bool acceptOnInterface(const std::optional<std::string>& interface, uint16_t port,
                         ErrorOut error = nullptr);

  // Reads. A caller's buffer receives the bytes at the offset; the delegate gets a copy of
  // them. Malformed requests are dropped without a callback.
  void readDataWithTimeout(double timeout, long tag);
  void readDataWithTimeout(double timeout, std::shared_ptr<Bytes> buffer, size_t offset, long tag);
  void readDataWithTimeout(double timeout, std::shared_ptr<Bytes> buffer, size_t offset,
                           size_t maxLength, long tag);
  void readDataToLength(size_t length, double timeout, long tag);
  void readDataToLength(size_t length, double timeout, std::shared_ptr<Bytes> buffer, size_t offset,
                        long tag);
  void readDataToData(const Bytes& data, double timeout, long tag);
  void readDataToData(const Bytes& data, double timeout, std::shared_ptr<Bytes> buffer,
                      size_t offset, long tag);
  void readDataToData(const Bytes& data, double timeout, size_t maxLength, long tag);
  void readDataToData(const Bytes& data, double timeout, std::shared_ptr<Bytes> buffer,
                      size_t offset, size_t maxLength, long tag);
  // A terminator read whose lines are held to limits as they arrive: a line over its length or
  // one line too many closes the socket as a read over its maximum does.
  void readDataToData(const Bytes& data, double timeout, size_t maxLength,
                      PLX_QueuedReadPacket::LineLimits lines, long tag);
  // Progress of the current read (NaN when there is none).
  float progressOfReadReturningTag(long* tag, size_t* done, size_t* total) const;

  // Writes; the bytes are shared with the caller, not copied. Empty data is dropped.
  void writeData(Bytes data, double timeout, long tag);
  void writeData(std::shared_ptr<const Bytes> data, double timeout, long tag);
  float progressOfWriteReturningTag(long* tag, size_t* done, size_t* total) const;

  // Starts TLS after every read and write queued so far and before every later one; one start
  // per connection.
  void startTLS(platform::TlsSettings settings = {});

  // Closing. disconnect() has closed the socket when it returns; the others close once the
  // named side has run empty and refuse new reads and writes meanwhile.
  void disconnect();
  void disconnectAfterReading();
  void disconnectAfterWriting();
  void disconnectAfterReadingAndWriting();

  // Address helpers and terminators.
  static std::optional<std::string> hostFromAddress(const Bytes& address);
  static uint16_t portFromAddress(const Bytes& address);
  static bool getHost(std::string* host, uint16_t* port, const Bytes& address);
  static Bytes CRLFData();
  static Bytes CRData();
  static Bytes LFData();
  static Bytes ZeroData();

 private:
  struct ReadItem {
    std::shared_ptr<PLX_QueuedReadPacket> packet;
    std::shared_ptr<PLX_QueuedSpecialPacket> tls;
    explicit operator bool() const { return packet || tls; }
  };
  struct WriteItem {
    std::shared_ptr<PLX_QueuedWritePacket> packet;
    std::shared_ptr<PLX_QueuedSpecialPacket> tls;
    explicit operator bool() const { return packet || tls; }
  };
  using SourcePtr = std::shared_ptr<platform::DispatchSource>;
  using SocketAddressData = platform::SocketAddressData;
  // Shared with the dispatch sources, whose cancel handlers close it.
  using StreamSocketPtr = std::shared_ptr<platform::StreamSocket>;

  // Queue discipline.
  bool isOnSocketQueue() const;
  void assertOnSocketQueue() const;
  void runSync(const std::function<void()>& block) const;
  void runOrPost(std::function<void()> block);
  void post(std::function<void(PLX_QueuedSocket&)> block);
  void notifyDelegate(
      std::function<void(Delegate&, const std::shared_ptr<PLX_QueuedSocket>&)> call);
  // The socket in use (IPv4 before IPv6); a closed one when there is none.
  const platform::StreamSocket& openSocket() const;

  // Connecting and accepting.
  bool preConnectWithInterface(const std::optional<std::string>& interface, ErrorOut error);
  bool interfaceAddresses(const std::optional<std::string>& description, uint16_t port,
                          std::optional<SocketAddressData>* address4,
                          std::optional<SocketAddressData>* address6) const;
  void lookupDidSucceed(int index, std::optional<SocketAddressData> address4,
                        std::optional<SocketAddressData> address6);
  void lookupDidFail(int index, const Error& error);
  bool connectWithAddress(const std::optional<SocketAddressData>& address4,
                          const std::optional<SocketAddressData>& address6, ErrorOut error);
  void didConnect(int index);
  void didNotConnect(int index, const Error& error);
  void startConnectTimeout(double timeout);
  void endConnectTimeout();
  void doConnectTimeout();
  StreamSocketPtr openListener(const SocketAddressData& address, ErrorOut error);
  SourcePtr makeAcceptSource(const StreamSocketPtr& listener);
  bool doAccept(const platform::StreamSocket& listener);
  void setupReadAndWriteSourcesForNewlyConnectedSocket();

  // Reading.
  void queueRead(std::shared_ptr<PLX_QueuedReadPacket> packet);
  void maybeDequeueRead();
  void doReadData();
  size_t takeFromPreBuffer(PLX_QueuedReadPacket& packet, bool* found);
  void doReadEOF();
  void completeCurrentRead();
  void endCurrentRead();
  void setupReadTimerWithTimeout(double timeout);
  void doReadTimeout();
  void doReadTimeoutWithExtension(double extension);
  void suspendReadSource();
  void resumeReadSource();

  // Writing.
  void maybeDequeueWrite();
  void doWriteData();
  void completeCurrentWrite();
  void endCurrentWrite();
  void setupWriteTimerWithTimeout(double timeout);
  void doWriteTimeout();
  void doWriteTimeoutWithExtension(double extension);
  void suspendWriteSource();
  void resumeWriteSource();

  // TLS.
  void maybeStartTLS();
  void ssl_startTLS();
  void ssl_continueSSLHandshake();
  platform::TlsIoResult sslReadWithBuffer(uint8_t* buffer, size_t length);
  platform::TlsIoResult sslWriteWithBuffer(const uint8_t* bytes, size_t length);
  void flushSSLBuffers();
  size_t tlsBytesAvailable() const;

  // Closing.
  void closeWithError(const std::optional<Error>& error, bool tellDelegate = true);
  void maybeClose();

  SourcePtr makeTimer(double seconds, void (PLX_QueuedSocket::*handler)());

  uint32_t flags_ = 0;
  uint16_t config_ = 0;
  std::weak_ptr<Delegate> delegate_;
  QueuePtr delegateQueue_;
  StreamSocketPtr socket4_;
  StreamSocketPtr socket6_;
  int connectIndex_ = 0;
  std::optional<SocketAddressData> connectInterface4_;
  std::optional<SocketAddressData> connectInterface6_;
  QueuePtr socketQueue_;
  SourcePtr accept4Source_;
  SourcePtr accept6Source_;
  SourcePtr connectTimer_;
  SourcePtr readSource_;
  SourcePtr writeSource_;
  SourcePtr readTimer_;
  SourcePtr writeTimer_;
  std::deque<ReadItem> readQueue_;
  std::deque<WriteItem> writeQueue_;
  ReadItem currentRead_;
  WriteItem currentWrite_;
  size_t socketFDBytesAvailable_ = 0;
  PLX_QueuedSocketPreBuffer preBuffer_{4096};
  std::unique_ptr<platform::TlsSession> sslContext_;
  std::unique_ptr<PLX_QueuedSocketPreBuffer> sslPreBuffer_;
  size_t sslWriteCachedLength_ = 0;
  int sslErrCode_ = 0;
  // The queue-specific key; its value on a queue is this socket.
  const void* const IsOnSocketQueueOrTargetQueueKey_ = &IsOnSocketQueueOrTargetQueueKey_;
  std::shared_ptr<void> userData_;
};
