/*
 * Decides whether a request carries valid credentials and builds the challenge for a reply that
 * refuses it. usesDigest picks the scheme for both the check and the challenge, so a client is
 * asked for the scheme it will be judged by. The Digest path recomputes the client's hash from the
 * stored password and then has the process-wide nonce store accept the request count. The nonces
 * it looks up there were put in by addDigestAuthChallenge.
 */
#include "ThirdParty/HTTPServer/Core/HTTPAuthenticationRequest.h"
#include "ThirdParty/HTTPServer/Core/HTTPConnection.h"
#include "ThirdParty/HTTPServer/Core/QLData.h"
#include "ThirdParty/HTTPServer/Core/QLNumber.h"
#include "internal/HTTPDigestNonces.h"
#include "platform/core/Text.h"
#include "platform/core/Utf8.h"

namespace {

// Takes as long for every pair of texts of the same length, wherever they differ.
bool equalInConstantTime(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  // OR keeps every differing bit, so the loop has no reason to stop early.
  for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

std::string md5Hex(const std::string& text) {
  return QLData::hexStringValue(QLData::md5Digest(QLData::bytesOf(text)));
}

}  // namespace

bool HTTPConnection::usesDigest() {
  // A connection without a socket counts as not secure. Basic sends the password merely encoded,
  // so it needs TLS or explicit permission.
  const bool secure = asyncSocket_ && asyncSocket_->isSecure();
  return useDigestAccessAuthentication() || !(secure || allowsBasicAuthenticationWithoutTLS());
}

bool HTTPConnection::isAuthenticated() {
  const HTTPAuthenticationRequest auth(*request_);
  return usesDigest() ? isDigestAuthenticated(auth) : isBasicAuthenticated(auth);
}

bool HTTPConnection::isDigestAuthenticated(const HTTPAuthenticationRequest& auth) {
  if (!auth.isDigest() || !auth.username()) return false;
  const auto password = passwordForUser(*auth.username());
  if (!password) return false;
  if (auth.uri() != request_->url()) return false;
  // The optional fields are compared with plain values, so a missing realm or qop also fails here.
  // That makes the dereferences below valid.
  if (auth.realm() != realm() || auth.qop() != "auth") return false;
  if (auth.algorithm() && !platform::equalsIgnoringAsciiCase(*auth.algorithm(), "MD5"))
    return false;
  if (!auth.nonce() || !auth.nc() || !auth.cnonce() || !auth.response()) return false;
  // Checked on every request: a nonce expires however often it is used.
  auto& nonces = HTTPDigestNonces::shared();
  if (!nonces.contains(*auth.nonce())) return false;
  // Eight hex digits fit 32 bits: "0000000a" gives 10. Zero is refused because the nonce store
  // uses a highest count of 0 for "not answered yet".
  const auto nc = auth.nc()->size() <= 8 ? QLNumber::hexDigits(*auth.nc()) : std::nullopt;
  if (!nc || *nc == 0) return false;
  const std::string ha1 = md5Hex(*auth.username() + ":" + *auth.realm() + ":" + *password);
  const std::string ha2 = md5Hex(request_->method() + ":" + *auth.uri());
  // Hashes nc as the text received, not as the parsed number: "00000001" and "1" give different
  // hashes.
  const std::string expected = md5Hex(ha1 + ":" + *auth.nonce() + ":" + *auth.nc() + ":" +
                                      *auth.cnonce() + ":" + *auth.qop() + ":" + ha2);
  if (!equalInConstantTime(expected, *auth.response())) return false;
  // Only a verified answer moves the count; one the process has seen with this nonce before,
  // on any connection, is a replay.
  return nonces.acceptCount(*auth.nonce(), *nc);
}

bool HTTPConnection::isBasicAuthenticated(const HTTPAuthenticationRequest& auth) {
  if (!auth.isBasic() || !auth.base64Credentials()) return false;
  const auto decoded = QLData::base64Decoded(*auth.base64Credentials());
  const std::string credentials(decoded.begin(), decoded.end());
  if (!platform::isValidUtf8(credentials)) return false;
  // Splits at the first colon, so "ann:a:b" is user "ann" with password "a:b". A user name cannot
  // contain a colon.
  const auto colon = credentials.find(':');
  if (colon == std::string::npos) return false;
  const auto password = passwordForUser(credentials.substr(0, colon));
  return password &&
         equalInConstantTime(*password, std::string_view(credentials).substr(colon + 1));
}

void HTTPConnection::addDigestAuthChallenge(HTTPMessage& response) {
  // The nonce is booked to the peer's host, which lets the store limit each peer. Connections
  // without a known host are counted as one peer.
  const auto host = asyncSocket_ ? asyncSocket_->connectedHost() : std::nullopt;
  const std::string nonce = HTTPDigestNonces::shared().generate(host.value_or(""));
  response.setHeaderField("WWW-Authenticate", "Digest realm=\"" + realm() +
                                                  "\", qop=\"auth\", nonce=\"" + nonce + "\"");
}

void HTTPConnection::addBasicAuthChallenge(HTTPMessage& response) {
  response.setHeaderField("WWW-Authenticate", "Basic realm=\"" + realm() + "\"");
}
