#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One HTTP/1.x request or response: start line, header fields and body. A request can be built
// by feeding its head as it arrives (appendData); parsing is strict, so that what the server
// acts on is exactly what the peer meant: a malformed start line or field line, a folded line,
// a bare CR or LF or a control character fails. Header names compare without regard to case;
// a field that occurs twice reads as the values joined by ", ".
class HTTPMessage {
 public:
  using Bytes = std::vector<uint8_t>;
  using Fields = std::vector<std::pair<std::string, std::string>>;

  static constexpr const char* kVersion10 = "HTTP/1.0";
  static constexpr const char* kVersion11 = "HTTP/1.1";
  // Limits a connection applies to a request head, also used by parseRequestHead().
  static constexpr size_t kMaxHeaderLineLength = 8190;
  static constexpr uint32_t kMaxHeaderLines = 100;

  // A request to be filled by appendData().
  static HTTPMessage emptyRequest();
  static HTTPMessage request(std::string method, std::string url, std::string version);
  // No description: the standard reason phrase of the code.
  static HTTPMessage response(int statusCode, std::optional<std::string> description,
                              std::string version);

  // Feeds bytes of a request head; lines end in CR LF and may arrive in any pieces. Bytes after
  // the head become the body. False when the bytes cannot be a request; the message is then
  // unusable.
  bool appendData(std::span<const uint8_t> data);
  bool isHeaderComplete() const { return headerComplete_; }

  const std::string& version() const { return version_; }
  const std::string& method() const { return method_; }
  // The request target as sent ("/path?query").
  const std::string& url() const { return url_; }
  int statusCode() const { return statusCode_; }
  const std::string& statusDescription() const { return description_; }

  // In the order they were added; names as given.
  const Fields& allHeaderFields() const { return fields_; }
  std::optional<std::string> headerField(std::string_view name) const;
  // How many field lines of that name the head carried (0 when absent); set fields count 1.
  size_t headerFieldCount(std::string_view name) const;
  // Replaces a field of the same name or adds one. A name that is not a token or a value with
  // CR, LF or another control character is refused: nothing changes and the answer is false.
  bool setHeaderField(std::string_view name, std::string_view value);

  // Start line, header lines, empty line, body.
  Bytes messageData() const;
  const Bytes& body() const { return body_; }
  void setBody(Bytes body) { body_ = std::move(body); }

  // Reads a whole request head from a buffer the way a connection reads it from its socket
  // (lines within kMaxHeaderLineLength, at most kMaxHeaderLines lines): the message once its
  // head is complete, none when it is malformed, over a limit or unfinished. Needs no socket.
  static std::optional<HTTPMessage> parseRequestHead(std::span<const uint8_t> bytes);

  static std::string reasonPhrase(int statusCode);
  // Without leading and trailing spaces and tabs.
  static std::string_view trimmed(std::string_view text);
  static bool isToken(std::string_view text);
  // Whether the text can stand in a header value: no control character but tab.
  static bool isFieldValue(std::string_view text);

 private:
  HTTPMessage() = default;
  bool parseLine(std::string_view line);
  bool parseRequestLine(std::string_view line);
  bool parseFieldLine(std::string_view line);

  bool isRequest_ = true;
  bool headerComplete_ = false;
  bool failed_ = false;
  std::string method_;
  std::string url_;
  std::string version_;
  int statusCode_ = 0;
  std::string description_;
  Fields fields_;
  std::vector<uint32_t> fieldLineCounts_;  // per field of fields_
  Bytes body_;
  std::string pending_;  // an unfinished line
};
