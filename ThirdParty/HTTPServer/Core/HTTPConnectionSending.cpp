/*
 * Turns the current response into socket writes: a head, then body pieces for the whole body, one
 * range or several. The tag of each finished write leads socketDidWriteDataWithTag to the method
 * that reads the next piece, and a response that had no data resumes the same methods through
 * responseHasAvailableData. responseDataSizes_ holds the sizes of body pieces still queued, so
 * that reads ask for no more than fills kReadChunkSize. pendingPrefix_ holds bytes that must
 * precede the next piece, and lastWriteQueued_ stops further body reads once the final write is
 * queued. Error replies share the same write and tag path.
 */
#include <cmath>
#include <numeric>
#include <utility>

#include "ThirdParty/HTTPServer/Core/HTTPConnection.h"
#include "ThirdParty/HTTPServer/Core/HTTPRangeRequest.h"
#include "ThirdParty/HTTPServer/Core/QLData.h"
#include "internal/HTTPLog.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Uuid.h"

namespace {

// Their order here is their order in the Allow field.
constexpr const char* kAllowCandidates[] = {"GET",    "HEAD",    "POST", "PUT",
                                            "DELETE", "OPTIONS", "PATCH"};

HTTPResponse::Data shared(std::string_view text) {
  return std::make_shared<const HTTPResponse::Bytes>(text.begin(), text.end());
}

// The last position is inclusive: location 0 and length 500 of 1234 bytes give "bytes 0-499/1234".
std::string rangeText(const QLRange& range, uint64_t contentLength) {
  return "bytes " + std::to_string(range.location) + "-" + std::to_string(range.end() - 1) + "/" +
         std::to_string(contentLength);
}

// No data means "nothing at the moment", not the end of the body; for a standard body isDone tells
// the end.
bool isEmpty(const HTTPResponse::Data& data) {
  return !data || data->empty();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Calls from the response

void HTTPConnection::responseHasAvailableData(const HTTPResponse* sender) {
  onQueue([sender](HTTPConnection& self) {
    // The sender is compared but never dereferenced, so a late call from a response that was
    // already replaced ends here.
    if (sender != self.httpResponse_.get()) {
      HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogWarn,
               "%@[%p]: %@ - Sender is not current httpResponse", kHTTPConnectionLogName,
               static_cast<const void*>(&self), "responseHasAvailableData:");
      return;
    }
    if (!self.asyncSocket_) return;
    // The head is still unsent when the response delayed its headers; this call makes the
    // connection ask again.
    if (!self.sentResponseHeaders_)
      self.sendResponseHeadersAndBody();
    else if (self.ranges_.empty())
      self.continueSendingStandardResponseBody();
    else if (self.ranges_.size() == 1)
      self.continueSendingSingleRangeResponseBody();
    else
      self.continueSendingMultiRangeResponseBody();
  });
}

void HTTPConnection::responseDidAbort(const HTTPResponse* sender) {
  onQueue([sender](HTTPConnection& self) {
    if (sender != self.httpResponse_.get()) {
      HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogWarn,
               "%@[%p]: %@ - Sender is not current httpResponse", kHTTPConnectionLogName,
               static_cast<const void*>(&self), "responseDidAbort:");
      return;
    }
    // The head may already be out, so no error status can replace it. Closing is what tells the
    // client that the body stays incomplete.
    if (self.asyncSocket_) self.asyncSocket_->disconnectAfterWriting();
  });
}

// ---------------------------------------------------------------------------------------------
// Writing

size_t HTTPConnection::writeQueueSize() const {
  // Counts body bytes only, not heads, part headers or chunk framing. The size_t start value
  // matters: accumulate sums in the type of that argument.
  return std::accumulate(responseDataSizes_.begin(), responseDataSizes_.end(), size_t{0});
}

void HTTPConnection::write(Bytes data, double timeout, long tag) {
  // Set before the write is handed over, so that no continue method adds body bytes behind the
  // final one.
  if (tag == kTagResponse || tag == kTagFinalResponse) lastWriteQueued_ = true;
  asyncSocket_->writeData(std::move(data), timeout, tag);
}

void HTTPConnection::queuePrefix(std::span<const uint8_t> bytes) {
  pendingPrefix_.insert(pendingPrefix_.end(), bytes.begin(), bytes.end());
}

// Sends a head or part header alone when no body data is ready. The completion of its tag starts
// no further read, so the response has to call responseHasAvailableData to go on.
void HTTPConnection::flushPrefix() {
  if (pendingPrefix_.empty()) return;
  asyncSocket_->writeData(std::exchange(pendingPrefix_, {}), kWriteHeadTimeout,
                          kTagPartialResponse);
}

// Needs non-empty data: callers test it with isEmpty first. Prefix, data and suffix leave as one
// write under one tag, but only the size of the data is recorded, matching the single entry that
// the completion removes.
void HTTPConnection::writeBody(const HTTPResponse::Data& data, long tag,
                               std::span<const uint8_t> suffix) {
  if (tag == kTagResponse) lastWriteQueued_ = true;
  responseDataSizes_.push_back(data->size());
  if (pendingPrefix_.empty() && suffix.empty())
    return asyncSocket_->writeData(data, kWriteBodyPieceTimeout, tag);
  // One write: small writes in a row would each wait for the previous one to be acknowledged.
  Bytes combined = std::exchange(pendingPrefix_, {});
  combined.reserve(combined.size() + data->size() + suffix.size());
  combined.insert(combined.end(), data->begin(), data->end());
  combined.insert(combined.end(), suffix.begin(), suffix.end());
  asyncSocket_->writeData(std::move(combined), kWriteBodyPieceTimeout, tag);
}

// May run several times for one response: while headers are delayed it returns with nothing sent
// or changed.
void HTTPConnection::sendResponseHeadersAndBody() {
  auto& response = *httpResponse_;
  if (response.delayResponeHeaders()) return;
  const bool chunked = response.isChunked();
  // A chunked body has no length known in advance, so Range is ignored for it.
  const uint64_t contentLength = chunked ? 0 : response.contentLength();
  std::optional<HTTPMessage> head;
  if (!chunked) {
    // A missing or unusable Range leaves head unset, and the whole body follows with the
    // response's own status.
    if (const auto field = request_->headerField("Range");
        field && parseRangeRequest(*field, contentLength))
      head = ranges_.size() == 1 ? newUniRangeResponse(contentLength)
                                 : newMultiRangeResponse(contentLength);
  }
  if (!head) {
    head = HTTPMessage::response(response.status(), std::nullopt, HTTPMessage::kVersion11);
    if (chunked)
      head->setHeaderField("Transfer-Encoding", "chunked");
    else
      head->setHeaderField("Content-Length", std::to_string(contentLength));
  }
  Bytes headData = preprocessResponse(*head);
  sentResponseHeaders_ = true;
  // HEAD gets the headers but no body, and an empty body has nothing to follow, so the head is
  // already the final write. An empty chunked body does not stop here, as it still needs its last
  // chunk.
  if (request_->method() == "HEAD" || (!chunked && contentLength == 0))
    return write(std::move(headData), kWriteHeadTimeout, kTagResponse);
  // The head goes out with the first piece of the body, or alone when there is none yet.
  pendingPrefix_ = std::move(headData);
  if (ranges_.size() == 1) return sendFirstRangePiece();
  if (ranges_.size() > 1) return sendFirstRangesPiece();
  sendStandardPiece(response.readDataOfLength(kReadChunkSize));
}

void HTTPConnection::sendFirstRangePiece() {
  const auto& range = ranges_.front();
  httpResponse_->setOffset(range.location);
  const auto data = httpResponse_->readDataOfLength(
      static_cast<size_t>(std::min<uint64_t>(range.length, kReadChunkSize)));
  if (isEmpty(data)) return flushPrefix();
  // A read that covers the whole range makes this the final write. After a shorter one the partial
  // tag leads to continueSendingSingleRangeResponseBody.
  writeBody(data, data->size() == range.length ? kTagResponse : kTagPartialRangeResponseBody);
}

void HTTPConnection::sendFirstRangesPiece() {
  sendRangesPart(kReadChunkSize);
}

void HTTPConnection::sendRangesPart(size_t room) {
  const auto& range = ranges_[rangeIndex_];
  // Queued once for each part. If no data is ready, flushPrefix sends it alone and rangeIndex_
  // stays, so the continue method later reads on from the offset without repeating the header.
  queuePrefix(*rangesHeaders_[rangeIndex_]);
  httpResponse_->setOffset(range.location);
  const auto data =
      httpResponse_->readDataOfLength(static_cast<size_t>(std::min<uint64_t>(range.length, room)));
  if (isEmpty(data)) return flushPrefix();
  writeRangesPiece(data);
}

void HTTPConnection::writeRangesPiece(const HTTPResponse::Data& data) {
  // The offset is asked for after the read, so it already includes the data about to be written.
  const bool lastRangeDone =
      rangeIndex_ + 1 == ranges_.size() && httpResponse_->offset() >= ranges_[rangeIndex_].end();
  if (!lastRangeDone) return writeBody(data, kTagPartialRangesResponseBody);
  // The same text whose size newMultiRangeResponse added to Content-Length; the two must change
  // together.
  const std::string closing = "\r\n--" + rangesBoundary_ + "--\r\n";
  writeBody(data, kTagResponse, QLData::bytesOf(closing));
}

// Takes data that was already read and asks isDone afterwards, because that read may have been the
// one that finished the response. For a chunked body, 26 bytes go out as "1a" CR LF, the data and
// CR LF; the final piece gets the footer instead of the plain CR LF.
void HTTPConnection::sendStandardPiece(const HTTPResponse::Data& data) {
  static constexpr std::string_view kLineEnd = "\r\n";
  auto& response = *httpResponse_;
  const bool chunked = response.isChunked();
  if (isEmpty(data)) {
    // A chunked response may learn that it is done only after its last piece went out. No
    // chunk is open then (none was sent, or the last one ended with its CR LF), so only the
    // last chunk and the empty trailer follow.
    if (chunked && response.isDone()) {
      static constexpr std::string_view kLastChunk = "0\r\n\r\n";
      queuePrefix(QLData::bytesOf(kLastChunk));
      return write(std::exchange(pendingPrefix_, {}), kWriteHeadTimeout, kTagResponse);
    }
    // Not finished, merely out of data: a waiting head goes out now and the rest waits for the
    // response to call.
    return flushPrefix();
  }
  const bool done = response.isDone();
  if (!chunked) return writeBody(data, done ? kTagResponse : kTagPartialResponseBody);
  queuePrefix(chunkedTransferSizeLineForLength(data->size()));
  // The footer is a temporary that lives until this call returns, which is long enough because
  // writeBody copies the suffix.
  writeBody(data, done ? kTagResponse : kTagPartialResponseBody,
            done ? std::span<const uint8_t>(chunkedTransferFooter()) : QLData::bytesOf(kLineEnd));
}

void HTTPConnection::continueSendingStandardResponseBody() {
  // Late calls from the response or from earlier writes still arrive after the final piece was
  // queued. Reading again then would put bytes behind the end of the reply.
  if (lastWriteQueued_ || !httpResponse_) return;
  const size_t queued = writeQueueSize();
  if (queued >= kReadChunkSize) return;
  // Tops the queue up rather than refilling it: with a quarter of kReadChunkSize still queued, it
  // asks for three quarters.
  sendStandardPiece(httpResponse_->readDataOfLength(kReadChunkSize - queued));
}

void HTTPConnection::continueSendingSingleRangeResponseBody() {
  if (lastWriteQueued_ || !httpResponse_) return;
  const size_t queued = writeQueueSize();
  if (queued >= kReadChunkSize) return;
  const auto& range = ranges_.front();
  const uint64_t offset = httpResponse_->offset();
  // Keeps the unsigned subtraction below from wrapping around.
  if (offset >= range.end()) return;
  const uint64_t left = range.end() - offset;
  const auto data = httpResponse_->readDataOfLength(
      static_cast<size_t>(std::min<uint64_t>(left, kReadChunkSize - queued)));
  if (isEmpty(data)) return;
  // Compared with what was left before this read: with 300 bytes left, 300 read is the final piece
  // and 200 read is a partial one.
  writeBody(data, data->size() == left ? kTagResponse : kTagPartialRangeResponseBody);
}

// Each call queues at most one piece: more of the current range, or the next range's header with
// its first data.
void HTTPConnection::continueSendingMultiRangeResponseBody() {
  if (lastWriteQueued_ || !httpResponse_ || rangeIndex_ >= ranges_.size()) return;
  const size_t queued = writeQueueSize();
  if (queued >= kReadChunkSize) return;
  const size_t room = kReadChunkSize - queued;
  const auto& range = ranges_[rangeIndex_];
  const uint64_t offset = httpResponse_->offset();
  if (offset < range.end()) {
    const auto data = httpResponse_->readDataOfLength(
        static_cast<size_t>(std::min<uint64_t>(range.end() - offset, room)));
    if (!isEmpty(data)) writeRangesPiece(data);
    return;
  }
  // The current range is used up. Moving past the last one leaves only the closing boundary, and
  // the index test at the top then stops later calls.
  if (++rangeIndex_ < ranges_.size()) return sendRangesPart(room);
  const std::string closing = "\r\n--" + rangesBoundary_ + "--\r\n";
  write(Bytes(closing.begin(), closing.end()), kWriteHeadTimeout, kTagResponse);
}

// Writes complete in the order they were queued, so the finished body piece is the front entry of
// responseDataSizes_.
void HTTPConnection::socketDidWriteDataWithTag(const SocketPtr&, long tag) {
  if (!asyncSocket_) return;
  const auto dropOldest = [this] {
    // Final writes made through write, such as an error reply or the last chunk, recorded no size,
    // so the queue may be empty here.
    if (!responseDataSizes_.empty()) responseDataSizes_.pop_front();
  };
  switch (tag) {
    case kTagPartialResponseBody:
      dropOldest();
      return continueSendingStandardResponseBody();
    case kTagPartialRangeResponseBody:
      dropOldest();
      return continueSendingSingleRangeResponseBody();
    case kTagPartialRangesResponseBody:
      dropOldest();
      return continueSendingMultiRangeResponseBody();
    case kTagResponse:
    case kTagFinalResponse:
      dropOldest();
      return didWriteLastPiece(tag);
    // A head sent alone ends here: it has no recorded size to remove and asks for no more data.
    default:
      return;
  }
}

void HTTPConnection::didWriteLastPiece(long tag) {
  // Called even if the connection stays open for another request, since this response is finished
  // either way.
  if (httpResponse_) httpResponse_->connectionDidClose();
  const bool close = tag == kTagFinalResponse || shouldDie();
  readNextRequestOrClose(close);
}

// ---------------------------------------------------------------------------------------------
// Ranges

bool HTTPConnection::parseRangeRequest(const std::string& field, uint64_t contentLength) {
  // A new request starts at its first range. On failure the old ranges must go too, because the
  // number of ranges selects the sending method later.
  rangeIndex_ = 0;
  auto ranges = HTTPRangeRequest::parse(field, contentLength);
  if (!ranges) {
    ranges_.clear();
    return false;
  }
  ranges_ = std::move(*ranges);
  return true;
}

HTTPMessage HTTPConnection::newUniRangeResponse(uint64_t contentLength) {
  const auto& range = ranges_.front();
  auto response = HTTPMessage::response(206, std::nullopt, HTTPMessage::kVersion11);
  // The length of the part sent; the full length appears only in Content-Range.
  response.setHeaderField("Content-Length", std::to_string(range.length));
  response.setHeaderField("Content-Range", rangeText(range, contentLength));
  return response;
}

// Builds all part headers up front, because Content-Length must cover them before any part is
// sent. Ranges of 100 and 50 bytes give 150 plus both headers and the closing line, which is 44
// bytes for a boundary of 36 characters. sendRangesPart later sends these same stored headers.
HTTPMessage HTTPConnection::newMultiRangeResponse(uint64_t contentLength) {
  auto response = HTTPMessage::response(206, std::nullopt, HTTPMessage::kVersion11);
  rangesBoundary_ = platform::Uuid::random().string();
  rangesHeaders_.clear();
  uint64_t length = 0;
  for (const auto& range : ranges_) {
    const std::string header = "\r\n--" + rangesBoundary_ + "\r\n" +
                               "Content-Range: " + rangeText(range, contentLength) + "\r\n\r\n";
    rangesHeaders_.push_back(shared(header));
    length += header.size() + range.length;
  }
  length += ("\r\n--" + rangesBoundary_ + "--\r\n").size();
  response.setHeaderField("Content-Length", std::to_string(length));
  response.setHeaderField("Content-Type", "multipart/byteranges; boundary=" + rangesBoundary_);
  return response;
}

HTTPConnection::Bytes HTTPConnection::chunkedTransferSizeLineForLength(uint64_t length) {
  // Room for the longest line: 16 hex digits, CR LF and the terminating zero make 19 bytes.
  char text[24];
  const int count =
      std::snprintf(text, sizeof text, "%llx\r\n", static_cast<unsigned long long>(length));
  return Bytes(text, text + count);
}

// Starts with the CR LF that ends the data of the open chunk, so it may only follow chunk data
// directly. With no chunk open, sendStandardPiece sends its shorter kLastChunk instead.
HTTPConnection::Bytes HTTPConnection::chunkedTransferFooter() {
  static constexpr std::string_view kFooter = "\r\n0\r\n\r\n";
  return Bytes(kFooter.begin(), kFooter.end());
}

// ---------------------------------------------------------------------------------------------
// Heads and error replies

HTTPConnection::Bytes HTTPConnection::preprocessResponse(HTTPMessage& response) {
  // Formatted once a second: responses in between share the text.
  const auto second = static_cast<int64_t>(std::floor(platform::Clock::current().now()));
  if (date_.first != second || date_.second.empty()) date_ = {second, dateAsString(second)};
  response.setHeaderField("Date", date_.second);
  response.setHeaderField("Accept-Ranges", "bytes");
  // Applied last, so a response's own Date or Accept-Ranges replaces the one above. A refused
  // field is left out while the others still go.
  if (httpResponse_) {
    for (const auto& [name, value] : httpResponse_->httpHeaders()) {
      if (!response.setHeaderField(name, value))
        HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogWarn,
                 "%@[%p]: Refused a response header with a line break or control character",
                 kHTTPConnectionLogName, static_cast<const void*>(this));
    }
  }
  return response.messageData();
}

HTTPConnection::Bytes HTTPConnection::preprocessErrorResponse(HTTPMessage& response) {
  return preprocessResponse(response);
}

// The tag decides what follows: kTagFinalResponse closes the connection after the write, and the
// Connection field announces that. With kTagResponse shouldDie decides, and the explicit zero
// length shows the client where this reply ends.
void HTTPConnection::writeErrorReply(HTTPMessage& response, long tag) {
  response.setHeaderField("Content-Length", "0");
  if (tag == kTagFinalResponse) response.setHeaderField("Connection", "close");
  write(preprocessErrorResponse(response), kWriteHeadTimeout, tag);
}

// The reply itself is written as HTTP/1.1, whatever version was asked for.
void HTTPConnection::handleVersionNotSupported(const std::string& version) {
  HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogWarn,
           "HTTP Server: Error 505 - Version Not Supported: %@ (%@)", version, requestPathForLog());
  auto response = HTTPMessage::response(505, std::nullopt, HTTPMessage::kVersion11);
  writeErrorReply(response, kTagResponse);
}

void HTTPConnection::handleAuthenticationFailed() {
  auto response = HTTPMessage::response(401, std::nullopt, HTTPMessage::kVersion11);
  // The same choice as in isAuthenticated. The reply does not force a close, so the client can
  // repeat the request with credentials.
  if (usesDigest())
    addDigestAuthChallenge(response);
  else
    addBasicAuthChallenge(response);
  writeErrorReply(response, kTagResponse);
}

void HTTPConnection::handleInvalidRequest() {
  HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogWarn, "HTTP Server: Error 400 - Bad Request (%@)",
           requestPathForLog());
  auto response = HTTPMessage::response(400, std::nullopt, HTTPMessage::kVersion11);
  // Closes afterwards: behind a malformed request the start of the next one cannot be relied on.
  writeErrorReply(response, kTagFinalResponse);
}

void HTTPConnection::handleUnknownMethod(const std::string& method) {
  HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogWarn,
           "HTTP Server: Error 405 - Method Not Allowed: %@ (%@)", method, requestPathForLog());
  auto response = HTTPMessage::response(405, std::nullopt, HTTPMessage::kVersion11);
  std::string allow;
  const std::string uri = request_->url();
  for (const char* candidate : kAllowCandidates) {
    // Asked for this URL, so the list can differ between resources. With GET and HEAD supported it
    // becomes "GET, HEAD".
    if (!supportsMethod(candidate, uri)) continue;
    if (!allow.empty()) allow += ", ";
    allow += candidate;
  }
  response.setHeaderField("Allow", allow);
  writeErrorReply(response, kTagFinalResponse);
}

void HTTPConnection::handleResourceNotFound() {
  auto response = HTTPMessage::response(404, std::nullopt, HTTPMessage::kVersion11);
  writeErrorReply(response, kTagResponse);
}

void HTTPConnection::handleForbidden() {
  HTTP_LOG(kHTTPConnectionLogLevel, kHTTPLogWarn, "HTTP Server: Error 403 - Origin refused (%@)",
           requestPathForLog());
  auto response = HTTPMessage::response(403, std::nullopt, HTTPMessage::kVersion11);
  writeErrorReply(response, kTagResponse);
}
