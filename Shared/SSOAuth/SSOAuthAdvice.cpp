/*
 * Turns the advice server's JSON reply into typed fields once, at construction, and renders them
 * as text with the listed secret keys masked. The lookups yield nothing for a missing key or a
 * value of the wrong type, so an odd reply gives empty fields instead of an exception. The
 * description works on a masked copy, so the stored reply keeps its real values.
 */
#include "Shared/SSOAuth/SSOAuthAdvice.h"

#include <set>

#include "platform/core/Format.h"

namespace {

constexpr const char* kRedacted = "(redacted)";

// Checks the type before get(), which would throw on a number or null; a reply that is not an
// object, such as an array, gives none too.
std::optional<std::string> stringFor(const platform::Json& json, const char* key) {
  if (!json.is_object()) return std::nullopt;
  const auto it = json.find(key);
  if (it == json.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<platform::Url> urlFor(const platform::Json& json, const char* key) {
  const auto text = stringFor(json, key);
  return text ? platform::Url::parse(*text) : std::nullopt;
}

// The match is exact and case-sensitive: "EXTERNAL" gives kExternal, while "external", an unknown
// word or no text at all gives kNone.
SSOAuthAdvice::AdviceCode adviceCodeFor(const std::optional<std::string>& text) {
  if (text == "KEYCHAIN") return SSOAuthAdvice::kKeychain;
  if (text == "EMBEDDED") return SSOAuthAdvice::kEmbedded;
  if (text == "EXTERNAL") return SSOAuthAdvice::kExternal;
  return SSOAuthAdvice::kNone;
}

// The reply with every secret value replaced.
platform::Json redacted(platform::Json json) {
  static const std::set<std::string> secrets = {"verifier", "client_state", "code",
                                                "token",    "access_token", "refresh_token",
                                                "id_token", "assertion"};
  if (!json.is_object()) return json;
  // The argument was taken by value, so overwriting entries here leaves the caller's JSON intact.
  for (auto& [key, value] : json.items())
    if (secrets.count(key)) value = kRedacted;
  return json;
}

std::string textOrNull(const std::optional<std::string>& text) {
  return text.value_or("(null)");
}

// Still tells a present secret from an absent one, without showing its value.
std::string secretOf(const std::optional<std::string>& text) {
  return text ? kRedacted : "(null)";
}

std::string urlText(const std::optional<platform::Url>& url) {
  return url ? url->absoluteString() : "(null)";
}

}  // namespace

// json_ is declared first in the class and so is initialized first; the other initializers must
// read json_, because the parameter has been moved from by then.
SSOAuthAdvice::SSOAuthAdvice(platform::Json json)
    : json_(std::move(json)),
      adviceCode_(adviceCodeFor(stringFor(json_, "advice_code"))),
      uri_(urlFor(json_, "uri")),
      verifier_(stringFor(json_, "verifier")),
      clientState_(stringFor(json_, "client_state")),
      error_(stringFor(json_, "error")),
      errorDescription_(stringFor(json_, "error_description")),
      errorURI_(urlFor(json_, "error_uri")) {}

std::string SSOAuthAdvice::description() const {
  return platform::format(
      "AuthAdvice: {\n  json             : %@\n  adviceCode       : %d\n  URI              : %@\n"
      "  verifier         : %@\n  clientState      : %@\n  error            : %@\n"
      "  errorDescription : %@\n  errorURI         : %@\n}",
      platform::writeJson(redacted(json_)), static_cast<int>(adviceCode_), urlText(uri_),
      secretOf(verifier_), secretOf(clientState_), textOrNull(error_),
      textOrNull(errorDescription_), urlText(errorURI_));
}
