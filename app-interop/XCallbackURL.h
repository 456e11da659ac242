#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Url.h"

// Query parameters of x-callback URLs, mail URLs and app rules. An empty value is the null
// marker: a key written without "=".
using VSHQueryParameters = std::map<std::string, std::optional<std::string>>;

// "<scheme>://x-callback-url/<action>?x-source=..&x-source-icon=..&x-success=..&x-error=..&
// x-cancel=..&<parameters>": each fixed pair only when given and always escaped; the parameters
// in key order, escaped only when encodeParameters is on, a null marker as the bare key. No
// pairs, no "?". Empty without a scheme or when the text is no URL.
std::optional<platform::Url> XCallbackURLWithScheme(
    const std::optional<std::string>& scheme, const std::optional<std::string>& action,
    const std::optional<std::string>& source, const std::optional<platform::Url>& sourceIconURL,
    const std::optional<platform::Url>& successURL, const std::optional<platform::Url>& errorURL,
    const std::optional<platform::Url>& cancelURL, const VSHQueryParameters& parameters,
    bool encodeParameters = true);

// Percent-escapes every UTF-8 byte except letters, digits and "-._~".
std::string urlEncode(std::string_view text);
// Replaces every percent escape; empty when an escape is malformed or the result is not UTF-8.
std::optional<std::string> urlDecode(std::string_view text);

// The URL's query split at "&", each piece at its first "=" only (a value may hold "="), key and
// value unescaped (a piece that does not unescape stays as written); a later key replaces an
// earlier one.
VSHQueryParameters xCallbackURL_queryParameters(const platform::Url& url);
// Whether the URL's host is exactly "x-callback-url".
bool isXCallbackURL(const platform::Url& url);

// Splits "a=b&c" at "&" and each piece at its first "=", without unescaping (shared by the mail
// parser and the app rules).
VSHQueryParameters vsh_parseQueryPieces(std::string_view query);
