#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A URL or relative reference, split into its components as written (percent-escapes kept).
// Parsing is strict: spaces, control characters and malformed escapes make it fail.
class Url {
 public:
  // Empty when the text is not a valid URL or relative reference.
  static std::optional<Url> parse(std::string_view text);
  // Why parse(text) gives none, for a person to read ("a space at position 5", counted from 1);
  // empty when the text parses.
  static std::string whyNotParsed(std::string_view text);
  // Parses reference and resolves it against base.
  static std::optional<Url> parse(std::string_view reference, const Url& base);

  const std::string& scheme() const { return scheme_; }
  // Whether the URL has an authority ("//..."); the host may still be empty.
  bool hasAuthority() const { return hasAuthority_; }
  // The user-info part before "@", as written; user() and password() split it at the first ":".
  const std::optional<std::string>& userInfo() const { return userInfo_; }
  std::string user() const;
  std::optional<std::string> password() const;
  // The host without brackets ("::1" for "[::1]").
  const std::string& host() const { return host_; }
  std::optional<int> port() const { return port_; }
  // The port, or the scheme's default (80 for http, 443 for https); empty when neither.
  std::optional<int> effectivePort() const;
  // Same scheme, host (both ignoring case) and effective port.
  bool hasSameOrigin(const Url& other) const;
  const std::string& path() const { return path_; }
  const std::optional<std::string>& query() const { return query_; }
  const std::optional<std::string>& fragment() const { return fragment_; }

  bool isAbsolute() const { return !scheme_.empty(); }
  // The path and the query as sent in an HTTP request line ("/" for an empty path).
  std::string pathAndQuery() const;
  // Everything after the scheme's colon.
  std::string resourceSpecifier() const;
  std::string absoluteString() const;
  std::string description() const { return absoluteString(); }

  // Resolves a reference against this URL by the rules of RFC 3986 section 5.2.
  Url resolve(const Url& reference) const;
  std::optional<Url> resolve(std::string_view reference) const;

  Url withScheme(std::string scheme) const;
  Url withFragment(std::optional<std::string> fragment) const;

  // Escapes every byte outside the unreserved set and `keep` as %XX (upper-case hex).
  static std::string percentEncode(std::string_view text, std::string_view keep = "");
  // Decodes %XX escapes; empty when an escape is malformed.
  static std::optional<std::string> percentDecode(std::string_view text);

  bool operator==(const Url& other) const { return absoluteString() == other.absoluteString(); }

 private:
  Url() = default;
  // Empty when text parses, else why not (as whyNotParsed says it).
  static std::optional<Url> parse(std::string_view text, std::string& whyNot);
  // Empty when the authority is valid, else why not.
  std::string parseAuthority(std::string_view authority);

  std::string scheme_;
  bool hasAuthority_ = false;
  std::optional<std::string> userInfo_;
  std::string host_;
  std::optional<int> port_;
  std::string path_;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

}  // namespace platform
