#include "ThirdParty/HTTPServer/Core/HTTPConnection.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <filesystem>

#include "ThirdParty/HTTPServer/Core/HTTPConfig.h"
#include "ThirdParty/HTTPServer/Core/HTTPServer.h"
#include "ThirdParty/HTTPServer/Core/QLNumber.h"
#include "ThirdParty/HTTPServer/Core/Responses/HTTPFileResponse.h"
#include "ThirdParty/HTTPServer/Core/WebSocket.h"
#include "internal/HTTPDocumentRoot.h"
#include "internal/HTTPLog.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/DispatchSource.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Text.h"
#include "platform/core/Url.h"
#include "platform/core/Utf8.h"

namespace {

constexpr const char* kDefaultRealm = "defaultRealm@host.com";

using FileStatus = platform::FileHandle::Status;

FileStatus missingFile() {
  FileStatus status;
  status.type = std::filesystem::file_type::not_found;
  return status;
}

FileStatus statusFollowingLinks(const std::string& path) {
  return platform::FileHandle::statusOfFile(path, true).value_or(missingFile());
}

// The status of the file at path (which lies below directory, a directory without links), links
// followed; *linked is set when a component below the directory is a symbolic link.
FileStatus statusBelow(const std::string& directory, const std::string& path, bool* linked) {
  using std::filesystem::file_type;
  for (size_t end = directory.size(); end < path.size();) {
    const size_t next = std::min(path.find('/', end + 1), path.size());
    const auto status = platform::FileHandle::statusOfFile(path.substr(0, next), false);
    if (!status) return missingFile();
    if (status->type == file_type::symlink) {
      *linked = true;
      return statusFollowingLinks(path);
    }
    if (next + 1 >= path.size()) return *status;  // the last component, perhaps with a "/"
    if (status->type != file_type::directory) return missingFile();
    end = next + 1;
  }
  return statusFollowingLinks(path);
}

// Whether a comma-separated "Connection" field holds the option.
bool hasConnectionOption(const std::optional<std::string>& field, std::string_view option) {
  if (!field) return false;
  std::string_view rest = *field;
  for (;;) {
    const auto comma = rest.find(',');
    if (platform::equalsIgnoringAsciiCase(HTTPMessage::trimmed(rest.substr(0, comma)), option))
      return true;
    if (comma == std::string_view::npos) return false;
    rest.remove_prefix(comma + 1);
  }
}

// The path below the document root that the URI serves: its path, escapes decoded and dot
// segments removed; none when it does not parse or decode, or leads above the root (nothing is
// served then).
std::optional<std::string> servedPath(const std::string& uri) {
  const auto url = platform::Url::parse(uri);
  if (!url) return std::nullopt;
  const auto decoded = platform::Url::percentDecode(url->path());
  if (!decoded) return std::nullopt;
  const auto relative = std::filesystem::path("./" + *decoded).lexically_normal();
  if (!relative.empty() && *relative.begin() == "..") return std::nullopt;
  const std::string text = relative.string();
  return text == "." ? "/" : "/" + text;
}

std::optional<std::string> utf8Decoded(std::string_view text) {
  auto decoded = platform::Url::percentDecode(text);
  if (decoded && !platform::isValidUtf8(*decoded)) decoded.reset();
  return decoded;
}

}  // namespace

HTTPConnection::HTTPConnection(SocketPtr socket, ConfigPtr config)
    : connectionQueue_(config->queue() ? config->queue()
                                       : platform::DispatchQueue::createSerial("HTTPConnection")),
      asyncSocket_(std::move(socket)),
      config_(std::move(config)),
      request_(HTTPMessage::emptyRequest()) {
  if (const auto server = config_->server()) headCharge_.setBudget(server->heldBytesBudget());
}

HTTPConnection::~HTTPConnection() {
  if (readTimer_) readTimer_->cancel();
  if (asyncSocket_) {
    asyncSocket_->setDelegate({}, nullptr);
    asyncSocket_->disconnect();
  }
  if (httpResponse_) httpResponse_->connectionDidClose();
}

void HTTPConnection::attachSocket() {
  asyncSocket_->synchronouslySetDelegate(weak_from_this(), connectionQueue_);
}

void HTTPConnection::onQueue(std::function<void(HTTPConnection&)> work) {
  connectionQueue_->async([self = shared_from_this(), work = std::move(work)] { work(*self); });
}

void HTTPConnection::start() {
  onQueue([](HTTPConnection& self) {
    if (self.started_) return;
    // A socket may have closed before the connection took it over, or before the server
    // listed the connection: its report went elsewhere or came too early.
    if (!self.asyncSocket_ || self.asyncSocket_->isDisconnected()) {
      self.asyncSocket_.reset();
      return self.died_ ? self.postDidDie() : self.die();
    }
    self.started_ = true;
    self.startConnection();
  });
}

void HTTPConnection::stop() {
  onQueue([](HTTPConnection& self) {
    if (self.asyncSocket_) self.asyncSocket_->disconnect();
  });
}

void HTTPConnection::startConnection() {
  if (isSecureServer()) {
    if (auto identity = sslIdentityAndCertificates()) {
      platform::TlsSettings settings;
      settings.isServer = true;
      settings.certificates = std::move(identity);
      settings.level = platform::TlsSecurityLevel::kNegotiatedSsl;
      asyncSocket_->startTLS(std::move(settings));
    }
  }
  startReadingRequest();
}

// ---------------------------------------------------------------------------------------------
// Reading a request

void HTTPConnection::startReadingRequest() {
  setReadDeadline(kRequestHeadTimeout);
  readHeaderLines();
}

void HTTPConnection::setReadDeadline(double seconds) {
  // One deadline for the whole head, and for each piece of a body, so that a slow peer cannot
  // hold the connection by sending a line or a few bytes at a time. A single timer per
  // connection serves every deadline: it is set only when not pending, and when it fires early
  // for a later deadline it waits out the rest.
  readDeadline_ = platform::RunLoop::now() + seconds;
  readDeadlineSet_ = true;
  if (!readTimer_) {
    readTimer_ = platform::DispatchSource::createTimer(connectionQueue_);
    readTimer_->setEventHandler([weak = weak_from_this()](size_t) {
      if (const auto self = weak.lock()) self->readTimerFired();
    });
    readTimer_->resume();
  }
  if (!readTimerPending_) {
    readTimer_->setTimer(seconds, 0, 0);
    readTimerPending_ = true;
  }
}

void HTTPConnection::readTimerFired() {
  readTimerPending_ = false;
  if (!readDeadlineSet_ || !asyncSocket_) return;
  const double remaining = readDeadline_ - platform::RunLoop::now();
  if (remaining > 0) {
    readTimer_->setTimer(remaining, 0, 0);
    readTimerPending_ = true;
    return;
  }
  asyncSocket_->disconnect();
}

void HTTPConnection::didReceiveBodyBytes(size_t count) {
  // Each full piece earns the next piece its time.
  bodyBytesInPiece_ += count;
  if (bodyBytesInPiece_ < kMaxBodyPiece) return;
  bodyBytesInPiece_ %= kMaxBodyPiece;
  setReadDeadline(kRequestBodyPieceTimeout);
}

void HTTPConnection::readHeaderLines() {
  // The whole head in one read, up to its empty line; the socket holds each line to its length
  // and the head to its lines as the bytes arrive, so that a line or a head over its limit is
  // refused as soon as that much came instead of once the head is complete.
  static const Bytes kHeadEnd = {'\r', '\n', '\r', '\n'};
  // The empty line that ends the head is one line more.
  const size_t lines = HTTPMessage::kMaxHeaderLines + 1 - numHeaderLines_;
  asyncSocket_->readDataToData(kHeadEnd, -1, lines * HTTPMessage::kMaxHeaderLineLength,
                               {QueuedSocket::CRLFData(), HTTPMessage::kMaxHeaderLineLength, lines},
                               kTagRequestHeader);
}

void HTTPConnection::socketDidReadData(const SocketPtr&, std::span<const uint8_t> data, long tag) {
  switch (tag) {
    case kTagRequestHeader:
      return didReadHeaderLines(data);
    case kTagRequestBody:
      return didReadBodyPiece(data);
    case kTagChunkSize:
    case kTagChunkData:
    case kTagChunkTrailer:
    case kTagChunkFooter:
      return didReadChunkedStep(data);
    default:
      break;
  }
}

void HTTPConnection::socketDidReadPartialDataOfLength(const SocketPtr&, size_t partialLength,
                                                      long tag) {
  // Each head may be long, and many together would hold more than the server can spare.
  if (tag != kTagRequestHeader || !asyncSocket_ || headCharge_.add(partialLength)) return;
  HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogWarn,
           "%@[%p]: Unfinished requests hold all the server may hold; closing",
           kHTTPConnectionLogName, static_cast<const void*>(this));
  asyncSocket_->disconnect();
}

void HTTPConnection::didReadHeaderLines(std::span<const uint8_t> data) {
  headCharge_.clear();
  if (!request_->appendData(data)) {
    HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogWarn, "%@[%p]: Malformed request",
             kHTTPConnectionLogName, static_cast<const void*>(this));
    return handleInvalidRequest();
  }
  // Every line of a head that parses ends in CR LF; the empty line that ends it does not count.
  const bool complete = request_->isHeaderComplete();
  numHeaderLines_ +=
      static_cast<uint32_t>(std::count(data.begin(), data.end(), '\n')) - (complete ? 1 : 0);
  if (numHeaderLines_ > HTTPMessage::kMaxHeaderLines) return asyncSocket_->disconnect();
  // Empty lines before the request line can end a read before the head does.
  if (!complete) return readHeaderLines();
  didReadHead();
}

void HTTPConnection::didReadHead() {
  readDeadlineSet_ = false;
  const std::string method = request_->method();
  const std::string uri = request_->url();
  const auto transferEncoding = request_->headerField("Transfer-Encoding");
  const auto contentLength = request_->headerField("Content-Length");
  const void* self = this;
  const auto invalid = [&](const char* format) {
    HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogWarn, format, kHTTPConnectionLogName, self);
    handleInvalidRequest();
  };
  // Framing that two parties could read two ways is refused: a proxy in front might take
  // another length than ours and pass what we read as body on as a request of its own.
  if (contentLength &&
      (contentLength->empty() || request_->headerFieldCount("Content-Length") != 1))
    return invalid("%@[%p]: Content-Length repeated or empty");
  if (transferEncoding && contentLength)
    return invalid("%@[%p]: Both Transfer-Encoding and Content-Length");
  // An HTTP/1.0 intermediary knows no chunked framing and would read the chunks as requests.
  if (transferEncoding && request_->version() == HTTPMessage::kVersion10)
    return invalid("%@[%p]: Transfer-Encoding in an HTTP/1.0 request");
  const bool expectsBody = expectsRequestBodyFromMethod(method, uri);
  if (expectsBody) {
    if (transferEncoding) {
      // Only chunked framing is understood; guessing at any other would misread the stream.
      if (!platform::equalsIgnoringAsciiCase(*transferEncoding, "chunked"))
        return invalid("%@[%p]: Unsupported Transfer-Encoding");
      requestContentLength_ = kChunkedLength;
    } else if (!contentLength) {
      return invalid("%@[%p]: Method expects request body, but had no specified Content-Length");
    } else if (const auto length = QLNumber::decimalDigits(*contentLength)) {
      requestContentLength_ = *length;
    } else {
      return invalid("%@[%p]: Unable to parse Content-Length header into a valid number");
    }
  } else {
    if (transferEncoding)
      return invalid("%@[%p]: Method not expecting request body had a Transfer-Encoding");
    if (contentLength) {
      const auto length = QLNumber::decimalDigits(*contentLength);
      if (!length)
        return invalid("%@[%p]: Unable to parse Content-Length header into a valid number");
      if (*length != 0)
        return invalid("%@[%p]: Method not expecting request body had non-zero Content-Length");
    }
    requestContentLength_ = 0;
  }
  requestContentLengthReceived_ = 0;
  if (!supportsMethod(method, uri)) return handleUnknownMethod(method);
  if (!expectsBody) return replyToHTTPRequest();
  prepareForBodyWithSize(requestContentLength_);
  if (requestContentLength_ > 0) {
    bodyBytesInPiece_ = 0;
    setReadDeadline(kRequestBodyPieceTimeout);
  }
  if (requestContentLength_ == kChunkedLength) {
    chunkedReader_.emplace(numHeaderLines_);
    return readChunkedStep();
  }
  if (requestContentLength_ > 0) {
    return asyncSocket_->readDataToLength(
        static_cast<size_t>(std::min<uint64_t>(requestContentLength_, kMaxBodyPiece)), -1,
        kTagRequestBody);
  }
  finishBody();
  replyToHTTPRequest();
}

void HTTPConnection::didReadBodyPiece(std::span<const uint8_t> data) {
  requestContentLengthReceived_ += data.size();
  didReceiveBodyBytes(data.size());
  processBodyData(data);
  if (requestContentLengthReceived_ < requestContentLength_) {
    const uint64_t left = requestContentLength_ - requestContentLengthReceived_;
    return asyncSocket_->readDataToLength(
        static_cast<size_t>(std::min<uint64_t>(left, kMaxBodyPiece)), -1, kTagRequestBody);
  }
  readDeadlineSet_ = false;
  finishBody();
  replyToHTTPRequest();
}

void HTTPConnection::readChunkedStep() {
  using Step = HTTPChunkedBodyReader::Step;
  const auto& reader = *chunkedReader_;
  const long tag = reader.step() == Step::kSizeLine  ? kTagChunkSize
                   : reader.step() == Step::kData    ? kTagChunkData
                   : reader.step() == Step::kDataEnd ? kTagChunkTrailer
                                                     : kTagChunkFooter;
  if (reader.nextReadIsLine())
    asyncSocket_->readDataToData(QueuedSocket::CRLFData(), -1, reader.nextReadLength(), tag);
  else
    asyncSocket_->readDataToLength(reader.nextReadLength(), -1, tag);
}

void HTTPConnection::didReadChunkedStep(std::span<const uint8_t> data) {
  using Step = HTTPChunkedBodyReader::Step;
  using Failure = HTTPChunkedBodyReader::Failure;
  auto& reader = *chunkedReader_;
  const auto body = reader.consume(data);
  if (!body.empty()) {
    requestContentLengthReceived_ += body.size();
    didReceiveBodyBytes(body.size());
    processBodyData(body);
  }
  switch (reader.step()) {
    case Step::kFailed:
      if (reader.failure() == Failure::kTooManyLines) return asyncSocket_->disconnect();
      HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogWarn,
               reader.failure() == Failure::kBadChunkSize
                   ? "%@[%p]: Method expects chunk size, but received something else"
                   : "%@[%p]: Method expects chunk trailer, but is missing",
               kHTTPConnectionLogName, static_cast<const void*>(this));
      return handleInvalidRequest();
    case Step::kDone:
      readDeadlineSet_ = false;
      chunkedReader_.reset();
      finishBody();
      return replyToHTTPRequest();
    default:
      return readChunkedStep();
  }
}

// ---------------------------------------------------------------------------------------------
// Dispatch

void HTTPConnection::replyToHTTPRequest() {
  const std::string version = request_->version();
  if (version != HTTPMessage::kVersion11 && version != HTTPMessage::kVersion10)
    return handleVersionNotSupported(version);
  const std::string uri = request_->url();
  // An upgrade is a request for the protected area like any other.
  if (isProtectedRequest(uri) && !isAuthenticated()) return handleAuthenticationFailed();
  if (WebSocket::isWebSocketRequest(*request_)) return replyToWebSocketRequest(uri);
  httpResponse_ = httpResponseForMethod(request_->method(), uri);
  if (!httpResponse_) return handleResourceNotFound();
  sendResponseHeadersAndBody();
}

bool HTTPConnection::isProtectedRequest(const std::string& uri) {
  if (isPasswordProtected(uri)) return true;
  // Another spelling of a protected path ("/x/../secret", "/%73ecret", an absolute URI) names
  // the same file.
  const auto path = servedPath(uri);
  return path && *path != uri && isPasswordProtected(*path);
}

void HTTPConnection::replyToWebSocketRequest(const std::string& uri) {
  if (!shouldAcceptWebSocketOrigin(request_->headerField("Origin"), uri)) return handleForbidden();
  const auto webSocket = webSocketForURI(uri);
  if (!webSocket) return handleResourceNotFound();
  const auto server = config_->server();
  if (server) webSocket->setHeldBytesBudget(server->heldBytesBudget());
  webSocket->start();
  if (server)
    server->addWebSocket(webSocket);
  else
    webSocket->stop();
  if (asyncSocket_->delegate().get() == this) {
    HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogWarn,
             "%@[%p]: WebSocket forgot to set itself as socket delegate", kHTTPConnectionLogName,
             static_cast<const void*>(this));
    return asyncSocket_->disconnect();
  }
  asyncSocket_.reset();  // it belongs to the WebSocket now
  die();
}

void HTTPConnection::socketDidDisconnect(const SocketPtr&, const std::optional<platform::Error>&) {
  asyncSocket_.reset();
  die();
}

void HTTPConnection::die() {
  if (died_) return;
  died_ = true;
  readDeadlineSet_ = false;
  headCharge_.clear();
  if (readTimer_) readTimer_->cancel();
  const auto self = shared_from_this();  // the server drops its reference on the notification
  if (httpResponse_) httpResponse_->connectionDidClose();
  httpResponse_.reset();
  postDidDie();
}

void HTTPConnection::postDidDie() {
  platform::NotificationCenter::defaultCenter().post("HTTPConnectionDidDie",
                                                     static_cast<const HTTPConnection*>(this));
}

void HTTPConnection::finishResponse() {
  request_.reset();
  httpResponse_.reset();
  ranges_.clear();
  rangesHeaders_.clear();
  rangesBoundary_.clear();
  rangeIndex_ = 0;
  responseDataSizes_.clear();
  pendingPrefix_.clear();
  lastWriteQueued_ = false;
}

bool HTTPConnection::shouldDie() const {
  if (!request_) return true;
  const auto connection = request_->headerField("Connection");
  if (request_->version() == HTTPMessage::kVersion11)
    return hasConnectionOption(connection, "close");
  if (request_->version() == HTTPMessage::kVersion10)
    return !hasConnectionOption(connection, "keep-alive");
  return false;
}

void HTTPConnection::readNextRequestOrClose(bool close) {
  finishResponse();
  if (!asyncSocket_) return;
  if (close) return asyncSocket_->disconnect();
  request_ = HTTPMessage::emptyRequest();
  numHeaderLines_ = 0;
  sentResponseHeaders_ = false;
  startReadingRequest();
}

// ---------------------------------------------------------------------------------------------
// Defaults of the overridable operations

bool HTTPConnection::supportsMethod(const std::string& method, const std::string&) {
  return method == "GET" || method == "HEAD";
}

bool HTTPConnection::expectsRequestBodyFromMethod(const std::string& method, const std::string&) {
  return method == "POST" || method == "PUT";
}

bool HTTPConnection::isSecureServer() {
  return false;
}

std::shared_ptr<const platform::TlsIdentity> HTTPConnection::sslIdentityAndCertificates() {
  return nullptr;
}

bool HTTPConnection::isPasswordProtected(const std::string&) {
  return false;
}

bool HTTPConnection::useDigestAccessAuthentication() {
  return true;
}

bool HTTPConnection::allowsBasicAuthenticationWithoutTLS() {
  return false;
}

std::string HTTPConnection::realm() {
  return kDefaultRealm;
}

std::optional<std::string> HTTPConnection::passwordForUser(const std::string&) {
  return std::nullopt;
}

std::shared_ptr<HTTPResponse> HTTPConnection::httpResponseForMethod(const std::string&,
                                                                    const std::string& uri) {
  const auto file = fileForURI(uri, false);
  if (!file || file->status.type != std::filesystem::file_type::regular) return nullptr;
  // Unopened, the response would open the path itself later, unchecked.
  auto handle = openDocumentFile(*file);
  if (!handle) return nullptr;
  return HTTPFileResponse::create(file->path, file->status.size, std::move(handle),
                                  weak_from_this());
}

std::shared_ptr<platform::FileHandle> HTTPConnection::openDocumentFile(const DocumentFile& file) {
  // Keep-alive clients tend to ask for the same file again: while its status shows the same,
  // unchanged file, the open handle serves it.
  if (openFile_ && openFile_->path == file.path && openFile_->status == file.status)
    return openFileHandle_;
  openFile_ = file;
  // The file was checked by its path; what opens is checked again, for the path may have
  // changed in between.
  openFileHandle_ = HTTPDocumentRoot::openInside(file.path, realRoot_->second);
  if (!openFileHandle_) openFile_.reset();
  return openFileHandle_;
}

std::shared_ptr<WebSocket> HTTPConnection::webSocketForURI(const std::string&) {
  return nullptr;
}

bool HTTPConnection::shouldAcceptWebSocketOrigin(const std::optional<std::string>&,
                                                 const std::string&) {
  return true;
}

void HTTPConnection::prepareForBodyWithSize(uint64_t) {}

void HTTPConnection::processBodyData(std::span<const uint8_t>) {}

void HTTPConnection::finishBody() {}

std::vector<std::string> HTTPConnection::directoryIndexFileNames() {
  return {"index.html", "index.htm"};
}

// ---------------------------------------------------------------------------------------------
// Helpers

std::optional<std::string> HTTPConnection::requestURI() const {
  if (!request_) return std::nullopt;
  return request_->url();
}

std::string HTTPConnection::requestPathForLog() const {
  if (!request_) return {};
  const auto& uri = request_->url();
  return uri.substr(0, uri.find('?'));
}

HTTPConnection::Params HTTPConnection::parseParams(std::string_view query) {
  Params params;
  for (;;) {
    const auto amp = query.find('&');
    const auto part = query.substr(0, amp);
    const auto equals = part.find('=');
    if (equals != std::string_view::npos && equals > 0) {
      // Decoded bytes that are not UTF-8 are no text: such a key is skipped, such a value none.
      const auto key = utf8Decoded(part.substr(0, equals));
      if (key) params[*key] = utf8Decoded(part.substr(equals + 1));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return params;
}

std::optional<HTTPConnection::Params> HTTPConnection::parseGetParams() const {
  if (!request_ || !request_->isHeaderComplete()) return std::nullopt;
  const auto url = platform::Url::parse(request_->url());
  if (!url || !url->query()) return std::nullopt;
  return parseParams(*url->query());
}

std::string HTTPConnection::dateAsString(double secondsSince1970) {
  static constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const auto seconds = static_cast<time_t>(secondsSince1970);
  struct tm parts {};
  gmtime_r(&seconds, &parts);
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %d %02d:%02d:%02d GMT", kDays[parts.tm_wday],
                parts.tm_mday, kMonths[parts.tm_mon], parts.tm_year + 1900, parts.tm_hour,
                parts.tm_min, parts.tm_sec);
  return text;
}

std::optional<std::string> HTTPConnection::filePathForURI(const std::string& uri,
                                                          bool allowDirectory) {
  auto file = fileForURI(uri, allowDirectory);
  if (!file) return std::nullopt;
  return std::move(file->path);
}

std::optional<HTTPConnection::DocumentFile> HTTPConnection::fileForURI(const std::string& uri,
                                                                       bool allowDirectory) {
  const void* self = this;
  const auto& configuredRoot = config_->documentRoot();
  if (!configuredRoot || configuredRoot->empty()) {
    HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogWarn, "%@[%p]: No configured document root",
             kHTTPConnectionLogName, self);
    return std::nullopt;
  }
  std::string root = *configuredRoot;
  if (root.front() != '/') {
    HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogWarn, "%@[%p]: Document root is invalid file path",
             kHTTPConnectionLogName, self);
    return std::nullopt;
  }
  if (!root.ends_with('/')) root.push_back('/');
  const auto url = platform::Url::parse(uri);
  if (!url) return std::nullopt;
  const auto relative = platform::Url::percentDecode(url->path());
  if (!relative || relative->find('\0') != std::string::npos) return std::nullopt;
  DocumentFile file;
  // A plain path ("/a/b.txt": no empty, "." or ".." segment) is normal as it is.
  const bool plain = relative->starts_with('/') && relative->find("//") == std::string::npos &&
                     relative->find("/.") == std::string::npos;
  file.path = plain ? root + relative->substr(1)
                    : std::filesystem::path(root + *relative).lexically_normal().string();
  if (*relative == "/" && !file.path.ends_with('/')) file.path.push_back('/');
  if (!HTTPDocumentRoot::isInside(file.path, root) && file.path + "/" != root) {
    HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogWarn,
             "%@[%p]: Request for file outside document root", kHTTPConnectionLogName, self);
    return std::nullopt;
  }
  if (!realRoot_ || realRoot_->first != root) {
    std::error_code error;
    const auto resolved = std::filesystem::canonical(root, error);
    if (error) return std::nullopt;
    realRoot_.emplace(root, resolved.string());
  }
  // Below the root, a path without symbolic links stays inside it; one with a link is resolved.
  bool linked = false;
  file.status = statusBelow(root, file.path, &linked);
  if (!allowDirectory && file.status.type == std::filesystem::file_type::directory) {
    const std::string directory = file.path.ends_with('/') ? file.path : file.path + "/";
    file.status = missingFile();
    for (const auto& name : directoryIndexFileNames()) {
      const auto status = statusBelow(directory, directory + name, &linked);
      if (status.type == std::filesystem::file_type::regular) {
        file = {directory + name, status};
        break;
      }
    }
    if (file.status.type == std::filesystem::file_type::not_found) return std::nullopt;
  }
  if (linked) {
    std::error_code error;
    const auto realPath = std::filesystem::weakly_canonical(file.path, error);
    if (error || !HTTPDocumentRoot::isInside(realPath.string(), realRoot_->second)) {
      HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogWarn,
               "%@[%p]: Request for file outside document root", kHTTPConnectionLogName, self);
      return std::nullopt;
    }
  }
  return file;
}
