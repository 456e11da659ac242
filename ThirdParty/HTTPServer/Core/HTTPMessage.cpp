/*
 * Parses request heads that arrive in arbitrary pieces and builds and serializes messages.
 * appendData cuts the input into lines for parseLine, which expects a request line, then fields,
 * then an empty line; whatever follows is body. A parse error sets failed_ for good. fields_ and
 * fieldLineCounts_ are parallel, so an entry added to one needs one in the other.
 */
#include "ThirdParty/HTTPServer/Core/HTTPMessage.h"

#include <algorithm>
#include <array>

#include "platform/core/Text.h"

namespace {

bool isTokenChar(unsigned char c) {
  static constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         kSymbols.find(static_cast<char>(c)) != std::string_view::npos;
}

bool isTargetChar(unsigned char c) {
  // Excludes space, control characters, DEL and bytes from 0x80 up; such bytes have to be
  // percent-encoded.
  return c > 0x20 && c < 0x7F;
}

bool isVersion(std::string_view text) {
  // One digit on each side: "HTTP/1.1" passes, "HTTP/1.10" does not. The size test comes first and
  // makes the indexing valid.
  return text.size() == 8 && text.substr(0, 5) == "HTTP/" && text[5] >= '0' && text[5] <= '9' &&
         text[6] == '.' && text[7] >= '0' && text[7] <= '9';
}

}  // namespace

HTTPMessage HTTPMessage::emptyRequest() {
  return HTTPMessage();
}

HTTPMessage HTTPMessage::request(std::string method, std::string url, std::string version) {
  HTTPMessage message;
  message.method_ = std::move(method);
  message.url_ = std::move(url);
  message.version_ = std::move(version);
  // With the head complete, appendData adds straight to the body.
  message.headerComplete_ = true;
  return message;
}

HTTPMessage HTTPMessage::response(int statusCode, std::optional<std::string> description,
                                  std::string version) {
  HTTPMessage message;
  message.isRequest_ = false;
  message.statusCode_ = statusCode;
  message.description_ = description ? std::move(*description) : reasonPhrase(statusCode);
  message.version_ = std::move(version);
  message.headerComplete_ = true;
  message.fields_.reserve(8);  // a response's usual fields, without growing
  message.fieldLineCounts_.reserve(8);
  return message;
}

// True means no error so far, not that the head is complete. "GET / HT" is kept in pending_, and a
// following "TP/1.1" with CR LF completes the line.
bool HTTPMessage::appendData(std::span<const uint8_t> data) {
  if (failed_) return false;
  if (headerComplete_) {
    body_.insert(body_.end(), data.begin(), data.end());
    return true;
  }
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  size_t start = 0;
  while (start < text.size()) {
    const size_t lineFeed = text.find('\n', start);
    if (lineFeed == std::string_view::npos) {
      pending_.append(text.substr(start));
      break;
    }
    // A line that arrived whole is parsed where it lies.
    std::string_view line = text.substr(start, lineFeed + 1 - start);
    if (!pending_.empty()) line = pending_.append(line);
    start = lineFeed + 1;
    // A line feed without a carriage return before it is an error. The assignment inside the
    // return marks the message as failed and yields false.
    if (line.size() < 2 || line[line.size() - 2] != '\r') return !(failed_ = true);
    const bool parsed = parseLine(line.substr(0, line.size() - 2));
    // Only now, because line may be a view into pending_.
    pending_.clear();
    if (!parsed) return !(failed_ = true);
    if (headerComplete_) {
      // Bytes behind the empty line in the same block already belong to the body.
      const auto rest = data.subspan(start);
      body_.insert(body_.end(), rest.begin(), rest.end());
      break;
    }
  }
  return true;
}

bool HTTPMessage::parseLine(std::string_view line) {
  // The final CR LF is already cut off, so a CR found here is a stray one, which other readers
  // might take for a line end.
  if (line.find_first_of("\r\n") != std::string_view::npos) return false;
  if (method_.empty()) {
    // Empty lines before the request line are tolerated.
    return line.empty() || parseRequestLine(line);
  }
  if (line.empty()) {
    headerComplete_ = true;
    return true;
  }
  return parseFieldLine(line);
}

// Splits at the first two spaces, and the checks catch the rest: in "GET /a b HTTP/1.1" the
// version becomes "b HTTP/1.1" and fails, while a doubled space gives an empty target.
bool HTTPMessage::parseRequestLine(std::string_view line) {
  const auto firstSpace = line.find(' ');
  if (firstSpace == std::string_view::npos) return false;
  const auto secondSpace = line.find(' ', firstSpace + 1);
  if (secondSpace == std::string_view::npos) return false;
  const auto method = line.substr(0, firstSpace);
  const auto target = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
  const auto version = line.substr(secondSpace + 1);
  if (!isToken(method) || target.empty() || !isVersion(version)) return false;
  if (!std::all_of(target.begin(), target.end(),
                   [](char c) { return isTargetChar(static_cast<unsigned char>(c)); }))
    return false;
  method_ = method;
  url_ = target;
  version_ = version;
  return true;
}

bool HTTPMessage::parseFieldLine(std::string_view line) {
  // A line starting with white space would continue the previous one (obsolete folding).
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  const auto name = line.substr(0, colon);
  const auto value = trimmed(line.substr(colon + 1));
  // The name is not trimmed, so a space before the colon or at the start of a folded line makes it
  // fail as a token.
  if (!isToken(name) || !isFieldValue(value)) return false;
  // Repeated fields are joined under the first spelling of the name: lines with "x", nothing and
  // "y" give "x, y" and a line count of 3.
  for (size_t i = 0; i < fields_.size(); ++i) {
    auto& [existing, existingValue] = fields_[i];
    if (platform::equalsIgnoringAsciiCase(existing, name)) {
      // An empty occurrence adds no element to the list.
      if (existingValue.empty())
        existingValue = value;
      else if (!value.empty())
        existingValue.append(", ").append(value);
      ++fieldLineCounts_[i];
      return true;
    }
  }
  fields_.emplace_back(name, value);
  fieldLineCounts_.push_back(1);
  return true;
}

std::optional<std::string> HTTPMessage::headerField(std::string_view name) const {
  for (const auto& [existing, value] : fields_)
    if (platform::equalsIgnoringAsciiCase(existing, name)) return value;
  return std::nullopt;
}

// Counts lines, not list elements: "a, b" on one line is 1. This reveals repetitions that the
// joined value hides.
size_t HTTPMessage::headerFieldCount(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (platform::equalsIgnoringAsciiCase(fields_[i].first, name)) return fieldLineCounts_[i];
  return 0;
}

// Replaces the field, including everything joined from repeated lines. On false the message is
// unchanged; refusing CR and LF keeps a value from starting new header lines.
bool HTTPMessage::setHeaderField(std::string_view name, std::string_view value) {
  if (!isToken(name) || !isFieldValue(value)) return false;
  for (size_t i = 0; i < fields_.size(); ++i) {
    auto& [existing, existingValue] = fields_[i];
    if (platform::equalsIgnoringAsciiCase(existing, name)) {
      existingValue = value;
      fieldLineCounts_[i] = 1;
      return true;
    }
  }
  fields_.emplace_back(name, value);
  fieldLineCounts_.push_back(1);
  return true;
}

HTTPMessage::Bytes HTTPMessage::messageData() const {
  Bytes data;
  // A first estimate for the head; the buffer grows if it is longer.
  data.reserve(256 + body_.size());
  const auto append = [&data](std::string_view text) {
    data.insert(data.end(), text.begin(), text.end());
  };
  if (isRequest_) {
    append(method_);
    append(" ");
    append(url_);
    append(" ");
    append(version_);
  } else {
    append(version_);
    append(" ");
    append(std::to_string(statusCode_));
    append(" ");
    append(description_);
  }
  append("\r\n");
  for (const auto& [name, value] : fields_) {
    append(name);
    append(": ");
    append(value);
    append("\r\n");
  }
  append("\r\n");
  data.insert(data.end(), body_.begin(), body_.end());
  return data;
}

// Parses a head that must be there in full: running out of bytes before the empty line gives
// nullopt. Lines are passed on one at a time, so bytes behind the head are ignored and never reach
// the body.
std::optional<HTTPMessage> HTTPMessage::parseRequestHead(std::span<const uint8_t> bytes) {
  auto message = emptyRequest();
  uint32_t lines = 0;
  size_t start = 0;
  while (start < bytes.size()) {
    const auto rest = bytes.subspan(start);
    const auto end =
        std::search(rest.begin(), rest.end(), std::begin("\r\n"), std::end("\r\n") - 1);
    if (end == rest.end()) return std::nullopt;
    // Includes the CR LF, so the length limit covers it too.
    const size_t length = static_cast<size_t>(end - rest.begin()) + 2;
    if (length > kMaxHeaderLineLength) return std::nullopt;
    if (!message.appendData(rest.first(length))) return std::nullopt;
    if (message.isHeaderComplete()) return message;
    // The empty line that ends the head has returned above and is not counted, but empty lines
    // before the request line are.
    if (++lines > kMaxHeaderLines) return std::nullopt;
    start += length;
  }
  return std::nullopt;
}

std::string HTTPMessage::reasonPhrase(int statusCode) {
  switch (statusCode) {
    case 100:
      return "Continue";
    case 101:
      return "Switching Protocols";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 204:
      return "No Content";
    case 206:
      return "Partial Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 304:
      return "Not Modified";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 411:
      return "Length Required";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    case 416:
      return "Range Not Satisfiable";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    case 505:
      return "HTTP Version Not Supported";
    default:
      return "Unknown";
  }
}

std::string_view HTTPMessage::trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  // Text of blanks only becomes empty; last needs no such test afterwards.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool HTTPMessage::isToken(std::string_view text) {
  // Empty text must be ruled out explicitly, since all_of is true for it; a line starting with a
  // colon is refused this way.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return isTokenChar(static_cast<unsigned char>(c));
  });
}

bool HTTPMessage::isFieldValue(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // CR and LF fall below 0x20. Tabs and bytes from 0x80 up pass, so UTF-8 values are accepted.
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
  });
}
