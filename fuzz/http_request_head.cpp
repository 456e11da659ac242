// A request head as the embedded HTTP server reads it from a connection: the head whole, the
// same bytes arriving in small pieces, and the query of the request target.
#include "ThirdParty/HTTPServer/Core/HTTPConnection.h"
#include "ThirdParty/HTTPServer/Core/HTTPMessage.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Feeds the bytes in pieces of 1 to 7 bytes, up to the end of the head.
std::optional<HTTPMessage> readInPieces(std::span<const std::uint8_t> bytes) {
  auto message = HTTPMessage::emptyRequest();
  std::size_t piece = 1;
  while (!bytes.empty() && !message.isHeaderComplete()) {
    const auto length = std::min(piece, bytes.size());
    if (!message.appendData(bytes.first(length))) return std::nullopt;
    bytes = bytes.subspan(length);
    piece = piece % 7 + 1;
  }
  if (!message.isHeaderComplete()) return std::nullopt;
  return message;
}

bool sameHead(const HTTPMessage& a, const HTTPMessage& b) {
  return a.method() == b.method() && a.url() == b.url() && a.version() == b.version() &&
         a.allHeaderFields() == b.allHeaderFields();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = fuzz::bytes(data, size);
  const auto head = HTTPMessage::parseRequestHead(input);
  if (!head) return 0;
  for (const auto& [name, value] : head->allHeaderFields()) {
    fuzz::check(HTTPMessage::isToken(name), "a field name is a token");
    fuzz::check(HTTPMessage::isFieldValue(value), "a field value holds no control character");
    fuzz::check(head->headerField(name).has_value(), "every field can be looked up by its name");
  }
  const auto query = head->url().find('?');
  if (query != std::string::npos)
    (void)HTTPConnection::parseParams(std::string_view(head->url()).substr(query + 1));

  const auto pieces = readInPieces(input);
  fuzz::check(pieces && sameHead(*head, *pieces),
              "a head read in small pieces is the head read whole");
  const auto written = head->messageData();
  auto again = HTTPMessage::emptyRequest();
  fuzz::check(again.appendData(written) && again.isHeaderComplete() && sameHead(*head, again),
              "a parsed head written out reads back the same");
  return 0;
}
