/*
 * Builds x-callback URLs from optional parts and takes queries apart into a key-ordered map.
 * Building gathers finished "key=value" pairs first and joins them at the end, so absent parts
 * leave no stray separators. Both parsers share the same two splitting helpers and differ only in
 * whether keys and values are unescaped afterwards.
 */
#include "app-interop/XCallbackURL.h"

#include <vector>

#include "platform/core/Utf8.h"

namespace {

constexpr std::string_view kXCallbackHost = "x-callback-url";

std::string unescapedOrAsWritten(std::string_view text) {
  return urlDecode(text).value_or(std::string(text));
}

// Gives at least one piece: empty text yields one empty piece, and "a&&b" yields "a", "" and "b".
// Both parsers therefore record an empty key for an empty piece. The views point into the text,
// which has to outlive them.
std::vector<std::string_view> splitIntoViews(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    pieces.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return pieces;
    start = end + 1;
  }
}

std::pair<std::string_view, std::optional<std::string_view>> splitAtFirstEquals(
    std::string_view piece) {
  const std::size_t equals = piece.find('=');
  if (equals == std::string_view::npos) return {piece, std::nullopt};
  return {piece.substr(0, equals), piece.substr(equals + 1)};
}

}  // namespace

std::optional<platform::Url> XCallbackURLWithScheme(
    const std::optional<std::string>& scheme, const std::optional<std::string>& action,
    const std::optional<std::string>& source, const std::optional<platform::Url>& sourceIconURL,
    const std::optional<platform::Url>& successURL, const std::optional<platform::Url>& errorURL,
    const std::optional<platform::Url>& cancelURL, const VSHQueryParameters& parameters,
    bool encodeParameters) {
  if (!scheme) return std::nullopt;
  std::vector<std::string> pairs;
  const auto addUrl = [&pairs](const char* key, const std::optional<platform::Url>& url) {
    if (url) pairs.push_back(std::string(key) + "=" + urlEncode(url->absoluteString()));
  };
  if (source) pairs.push_back("x-source=" + urlEncode(*source));
  addUrl("x-source-icon", sourceIconURL);
  addUrl("x-success", successURL);
  addUrl("x-error", errorURL);
  addUrl("x-cancel", cancelURL);
  for (const auto& [key, value] : parameters) {
    // With encoding off, the caller must have escaped "&", "=" and "#" in the parameters, since
    // the text goes into the query as it is.
    std::string pair = encodeParameters ? urlEncode(key) : key;
    if (value) pair += "=" + (encodeParameters ? urlEncode(*value) : *value);
    pairs.push_back(std::move(pair));
  }
  std::string text = *scheme + "://" + std::string(kXCallbackHost) + "/" +
                     urlEncode(action.value_or(std::string()));
  for (std::size_t i = 0; i < pairs.size(); ++i) text += (i == 0 ? "?" : "&") + pairs[i];
  return platform::Url::parse(text);
}

std::string urlEncode(std::string_view text) {
  return platform::Url::percentEncode(text);
}

std::optional<std::string> urlDecode(std::string_view text) {
  auto decoded = platform::Url::percentDecode(text);
  // Well-formed escapes can still give bytes that are no text: "%FF" decodes to a lone 0xFF, which
  // UTF-8 does not allow.
  if (!decoded || !platform::isValidUtf8(*decoded)) return std::nullopt;
  return decoded;
}

VSHQueryParameters xCallbackURL_queryParameters(const platform::Url& url) {
  VSHQueryParameters parameters;
  if (!url.query()) return parameters;
  for (const std::string_view piece : splitIntoViews(*url.query(), '&')) {
    // Unescaping comes after both splits, so escaped separators stay part of the value:
    // "a=b%26c%3Dd" gives "a" the value "b&c=d". Unescaping first would cut it into two
    // parameters.
    const auto [key, value] = splitAtFirstEquals(piece);
    parameters[unescapedOrAsWritten(key)] =
        value ? std::optional(unescapedOrAsWritten(*value)) : std::nullopt;
  }
  return parameters;
}

bool isXCallbackURL(const platform::Url& url) {
  return url.host() == kXCallbackHost;
}

VSHQueryParameters vsh_parseQueryPieces(std::string_view query) {
  VSHQueryParameters parameters;
  for (const std::string_view piece : splitIntoViews(query, '&')) {
    const auto [key, value] = splitAtFirstEquals(piece);
    parameters[std::string(key)] = value ? std::optional(std::string(*value)) : std::nullopt;
  }
  return parameters;
}
