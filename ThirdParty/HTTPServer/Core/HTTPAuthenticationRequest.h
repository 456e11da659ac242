#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

class HTTPMessage;

// The "Authorization" field of a request, read as basic or digest credentials. Digest
// parameters are parsed as a list of name=value pairs (token or quoted string, names without
// regard to case), so one parameter is never read out of another's name or value; a malformed
// list, or a parameter given twice, leaves the request neither basic nor digest.
class HTTPAuthenticationRequest {
 public:
  explicit HTTPAuthenticationRequest(const HTTPMessage& request);
  // The field's value alone (needs no request or socket).
  explicit HTTPAuthenticationRequest(std::optional<std::string_view> authorization);

  bool isBasic() const { return isBasic_; }
  bool isDigest() const { return isDigest_; }
  const std::optional<std::string>& base64Credentials() const { return base64Credentials_; }
  const std::optional<std::string>& username() const { return param("username"); }
  const std::optional<std::string>& realm() const { return param("realm"); }
  const std::optional<std::string>& nonce() const { return param("nonce"); }
  const std::optional<std::string>& uri() const { return param("uri"); }
  const std::optional<std::string>& qop() const { return param("qop"); }
  const std::optional<std::string>& nc() const { return param("nc"); }
  const std::optional<std::string>& cnonce() const { return param("cnonce"); }
  const std::optional<std::string>& response() const { return param("response"); }
  const std::optional<std::string>& algorithm() const { return param("algorithm"); }

  // A digest parameter list as name (lower case) to value; none when it is malformed.
  static std::optional<std::map<std::string, std::string>> parseParameters(std::string_view text);

 private:
  const std::optional<std::string>& param(const std::string& name) const;

  bool isBasic_ = false;
  bool isDigest_ = false;
  std::optional<std::string> base64Credentials_;
  std::map<std::string, std::optional<std::string>> params_;
};
