#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "SDK/Framework/sdk-socket/QueuedSocket.h"
#include "ThirdParty/HTTPServer/Core/HTTPChunkedBodyReader.h"
#include "ThirdParty/HTTPServer/Core/HTTPMemoryCharge.h"
#include "ThirdParty/HTTPServer/Core/HTTPMessage.h"
#include "ThirdParty/HTTPServer/Core/HTTPResponse.h"
#include "ThirdParty/HTTPServer/Core/QLRange.h"
#include "platform/core/FileHandle.h"
#include "platform/security/TlsIdentity.h"

class HTTPConfig;
class WebSocket;
namespace platform {
class DispatchSource;
}

// Serves one accepted connection of the server: reads HTTP/1.0 and HTTP/1.1 requests (heads in
// one read whose lines the socket holds to their limits as they arrive, within an overall
// deadline, and whose bytes so far are taken from the server's held-bytes budget; fixed-length
// and chunked bodies with a deadline per piece; framing that could be read two ways is refused),
// checks method, version and authentication, sends the chosen response (whole, as byte ranges or
// chunked, with at most 128 KiB queued on the socket and a deadline for each piece written) and
// then reads the next request or closes. Everything runs on the connection's serial queue; a
// server's connections take their socket events on a reactor thread while idle, so the protected
// operations must not block (hand slow work to another queue and answer through a response that
// tells its connection when it has data). Subclasses change the behaviour through those operations;
// the defaults serve regular files below the document root.
class HTTPConnection : public QueuedSocketDelegate,
                       public std::enable_shared_from_this<HTTPConnection> {
 public:
  using SocketPtr = std::shared_ptr<QueuedSocket>;
  using ConfigPtr = std::shared_ptr<const HTTPConfig>;
  using QueuePtr = std::shared_ptr<platform::DispatchQueue>;
  using Bytes = std::vector<uint8_t>;
  using Params = std::map<std::string, std::optional<std::string>>;

  // Seconds a whole request head may take, from the wait for its first line to its last.
  static constexpr double kRequestHeadTimeout = 30;
  // Seconds each kMaxBodyPiece bytes of a request body may take (the last piece: what is left).
  static constexpr double kRequestBodyPieceTimeout = 30;
  static constexpr double kWriteHeadTimeout = 30;
  // Seconds each piece of a response body (at most kReadChunkSize bytes, with the head or
  // framing that goes out with it) may take to be written: a peer that stops reading is closed.
  static constexpr double kWriteBodyPieceTimeout = 30;
  static constexpr size_t kReadChunkSize = 131072;
  static constexpr size_t kMaxBodyPiece = 32768;
  static constexpr uint64_t kChunkedLength = UINT64_MAX;

  // Makes a connection (of a subclass T, whose constructor takes the same two arguments) that
  // takes over the socket's delegate.
  template <class T = HTTPConnection>
  static std::shared_ptr<T> create(SocketPtr socket, ConfigPtr config);
  // Detaches and closes a socket it still holds.
  ~HTTPConnection() override;
  HTTPConnection(const HTTPConnection&) = delete;
  HTTPConnection& operator=(const HTTPConnection&) = delete;

  const QueuePtr& connectionQueue() const { return connectionQueue_; }
  const ConfigPtr& config() const { return config_; }
  // Both asynchronous on the connection's queue; start once.
  void start();
  void stop();

  // From the current response, on any queue.
  void responseHasAvailableData(const HTTPResponse* sender);
  void responseDidAbort(const HTTPResponse* sender);

  // The request's query text split at "&" into percent-decoded pairs; a value that does not
  // decode is kept as none, parts without "=" or with an empty or undecodable key are skipped.
  static Params parseParams(std::string_view query);
  static std::string dateAsString(double secondsSince1970);
  static Bytes chunkedTransferSizeLineForLength(uint64_t length);
  static Bytes chunkedTransferFooter();

  // Socket callbacks, on the connection's queue.
  void socketDidReadData(const SocketPtr& socket, std::span<const uint8_t> data, long tag) override;
  void socketDidReadPartialDataOfLength(const SocketPtr& socket, size_t partialLength,
                                        long tag) override;
  void socketDidWriteDataWithTag(const SocketPtr& socket, long tag) override;
  void socketDidDisconnect(const SocketPtr& socket,
                           const std::optional<platform::Error>& error) override;

 protected:
  HTTPConnection(SocketPtr socket, ConfigPtr config);

  // What the connection serves. The defaults: GET and HEAD; a body for POST and PUT; no TLS;
  // nothing protected; regular files under the document root; no WebSockets.
  virtual bool supportsMethod(const std::string& method, const std::string& path);
  virtual bool expectsRequestBodyFromMethod(const std::string& method, const std::string& path);
  virtual bool isSecureServer();
  virtual std::shared_ptr<const platform::TlsIdentity> sslIdentityAndCertificates();
  // Asked with the request target as it came (as sent: perhaps absolute, with escapes, dot
  // segments and a query) and, where it differs, with the path that the target serves below the
  // document root (escapes decoded, dot segments removed, no query, beginning with "/"): the
  // request, a WebSocket upgrade too, is protected when either answer is true.
  virtual bool isPasswordProtected(const std::string& path);
  // Digest by default. Basic credentials travel in the clear, so without TLS digest is used
  // unless allowsBasicAuthenticationWithoutTLS() answers true.
  virtual bool useDigestAccessAuthentication();
  virtual bool allowsBasicAuthenticationWithoutTLS();
  virtual std::string realm();
  // None: nobody can authenticate.
  virtual std::optional<std::string> passwordForUser(const std::string& username);
  virtual std::shared_ptr<HTTPResponse> httpResponseForMethod(const std::string& method,
                                                              const std::string& uri);
  // A WebSocket for an upgrade request (made with WebSocket::create(request(), asyncSocket())),
  // or none for a 404.
  virtual std::shared_ptr<WebSocket> webSocketForURI(const std::string& uri);
  // Asked before webSocketForURI() with the request's "Origin" (none when absent); false
  // answers 403. The default accepts every origin: a subclass whose WebSockets act on a
  // user's behalf should accept only the origins it trusts.
  virtual bool shouldAcceptWebSocketOrigin(const std::optional<std::string>& origin,
                                           const std::string& uri);
  // Body hooks: the length is kChunkedLength for a chunked body.
  virtual void prepareForBodyWithSize(uint64_t contentLength);
  virtual void processBodyData(std::span<const uint8_t> data);
  virtual void finishBody();
  virtual std::vector<std::string> directoryIndexFileNames();
  // The head of a response or error reply as bytes: sets "Date", "Accept-Ranges" and the
  // response's own fields.
  virtual Bytes preprocessResponse(HTTPMessage& response);
  virtual Bytes preprocessErrorResponse(HTTPMessage& response);

  // The file under the document root that the URI names, or none when it is outside the root
  // (also after symbolic links are resolved), holds a NUL, or (without allowDirectory) is a
  // directory without an index file.
  std::optional<std::string> filePathForURI(const std::string& uri, bool allowDirectory = false);
  // The request being served (none between requests).
  const HTTPMessage* request() const { return request_ ? &*request_ : nullptr; }
  std::optional<std::string> requestURI() const;
  std::optional<Params> parseGetParams() const;
  const SocketPtr& asyncSocket() const { return asyncSocket_; }
  bool isAuthenticated();

 private:
  enum Tag : long {
    kTagRequestHeader = 10,
    kTagRequestBody = 11,
    kTagChunkSize = 12,
    kTagChunkData = 13,
    kTagChunkTrailer = 14,
    kTagChunkFooter = 15,
    kTagPartialResponse = 21,
    kTagPartialResponseBody = 22,
    kTagPartialRangeResponseBody = 40,
    kTagPartialRangesResponseBody = 50,
    kTagResponse = 90,
    kTagFinalResponse = 91,
  };

  void attachSocket();
  void onQueue(std::function<void(HTTPConnection&)> work);
  void startConnection();
  void startReadingRequest();
  void readHeaderLines();
  void setReadDeadline(double seconds);
  void readTimerFired();
  void didReceiveBodyBytes(size_t count);
  void readChunkedStep();
  void didReadHeaderLines(std::span<const uint8_t> data);
  void didReadHead();
  void didReadBodyPiece(std::span<const uint8_t> data);
  void didReadChunkedStep(std::span<const uint8_t> data);
  void replyToHTTPRequest();
  void replyToWebSocketRequest(const std::string& uri);
  bool isProtectedRequest(const std::string& uri);
  void die();
  void postDidDie();
  void finishResponse();
  bool shouldDie() const;
  std::string requestPathForLog() const;

  // Sending (HTTPConnectionSending.cpp).
  void sendResponseHeadersAndBody();
  void sendFirstRangePiece();
  void sendFirstRangesPiece();
  void sendStandardPiece(const HTTPResponse::Data& data);
  void continueSendingStandardResponseBody();
  void continueSendingSingleRangeResponseBody();
  void continueSendingMultiRangeResponseBody();
  bool parseRangeRequest(const std::string& field, uint64_t contentLength);
  HTTPMessage newUniRangeResponse(uint64_t contentLength);
  HTTPMessage newMultiRangeResponse(uint64_t contentLength);
  size_t writeQueueSize() const;
  void queuePrefix(std::span<const uint8_t> bytes);
  void flushPrefix();
  void writeBody(const HTTPResponse::Data& data, long tag, std::span<const uint8_t> suffix = {});
  void sendRangesPart(size_t room);
  void writeRangesPiece(const HTTPResponse::Data& data);
  void write(Bytes data, double timeout, long tag);
  void writeErrorReply(HTTPMessage& response, long tag);
  void handleVersionNotSupported(const std::string& version);
  void handleAuthenticationFailed();
  void handleInvalidRequest();
  void handleUnknownMethod(const std::string& method);
  void handleResourceNotFound();
  void handleForbidden();
  void didWriteLastPiece(long tag);
  void readNextRequestOrClose(bool close);

  struct DocumentFile {
    std::string path;
    platform::FileHandle::Status status;  // of the file itself, links followed
  };
  std::optional<DocumentFile> fileForURI(const std::string& uri, bool allowDirectory);
  std::shared_ptr<platform::FileHandle> openDocumentFile(const DocumentFile& file);

  // Authentication (HTTPConnectionAuthentication.cpp).
  bool usesDigest();
  bool isDigestAuthenticated(const class HTTPAuthenticationRequest& auth);
  bool isBasicAuthenticated(const class HTTPAuthenticationRequest& auth);
  void addDigestAuthChallenge(HTTPMessage& response);
  void addBasicAuthChallenge(HTTPMessage& response);

  QueuePtr connectionQueue_;
  SocketPtr asyncSocket_;
  ConfigPtr config_;
  bool started_ = false;
  bool died_ = false;
  std::optional<HTTPMessage> request_;
  uint32_t numHeaderLines_ = 0;
  HTTPMemoryCharge headCharge_;  // the bytes of the head being read
  double readDeadline_ = 0;
  bool readDeadlineSet_ = false;
  std::shared_ptr<platform::DispatchSource> readTimer_;
  bool readTimerPending_ = false;
  size_t bodyBytesInPiece_ = 0;
  // The document root as configured and with its links resolved.
  std::optional<std::pair<std::string, std::string>> realRoot_;
  // The file served last, kept open while it stays the same file.
  std::optional<DocumentFile> openFile_;
  std::shared_ptr<platform::FileHandle> openFileHandle_;
  bool sentResponseHeaders_ = false;
  bool lastWriteQueued_ = false;
  std::shared_ptr<HTTPResponse> httpResponse_;
  std::vector<QLRange> ranges_;
  std::vector<std::shared_ptr<const Bytes>> rangesHeaders_;
  std::string rangesBoundary_;
  size_t rangeIndex_ = 0;
  uint64_t requestContentLength_ = 0;
  uint64_t requestContentLengthReceived_ = 0;
  std::optional<HTTPChunkedBodyReader> chunkedReader_;
  std::pair<int64_t, std::string> date_;  // the "Date" text and the second it names
  std::deque<size_t> responseDataSizes_;
  Bytes pendingPrefix_;  // goes out in front of the next body piece
};

template <class T>
std::shared_ptr<T> HTTPConnection::create(SocketPtr socket, ConfigPtr config) {
  static_assert(std::is_base_of_v<HTTPConnection, T>, "Connections derive from HTTPConnection");
  struct Made final : T {
    Made(SocketPtr s, ConfigPtr c) : T(std::move(s), std::move(c)) {}
  };
  std::shared_ptr<T> connection = std::make_shared<Made>(std::move(socket), std::move(config));
  static_cast<HTTPConnection&>(*connection).attachSocket();
  return connection;
}
