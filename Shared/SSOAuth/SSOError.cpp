/*
 * Sorts errors into broad categories by domain and code, and builds errors of the sign-in domain
 * with a localized text. The domain is tested first, because the same number means different
 * things in different domains.
 */
#include "Shared/SSOAuth/SSOError.h"

#include "platform/core/Json.h"
#include "platform/net/UrlError.h"
#include "toolbox/VXTHTTPFetcher.h"

namespace {

// Takes the reply's JSON from the error's user info; a missing or non-object reply counts as not
// an invalid grant.
bool isInvalidGrant(const platform::Error& error) {
  const auto* json = error.userInfoValue<platform::Json>("json");
  if (!json || !json->is_object()) return false;
  const auto it = json->find("error");
  return it != json->end() && it->is_string() && it->get<std::string>() == "invalid_grant";
}

}  // namespace

SSOErrorCategory SSOError::errorCategoryForError(const platform::Error& error) {
  const auto& domain = error.domain();
  const long code = error.code();
  if (domain == kVXTHTTPFetcherStatusDomain) {
    if (code == 401 || code == 403) return kSSOErrorCategoryCredentials;
    // Only 500 itself is transient among the HTTP statuses; a 503 falls through to the other
    // category.
    if (code == 500) return kSSOErrorCategoryTransient;
    // A 400 blames the credentials just for "invalid_grant"; with "invalid_request" it ends as
    // other.
    if (code == 400 && isInvalidGrant(error)) return kSSOErrorCategoryCredentials;
    return kSSOErrorCategoryOther;
  }
  if (domain == kSSOErrorDomain) {
    if (code == kSSOErrorInvalidToken) return kSSOErrorCategoryCredentials;
    if (code == kSSOErrorCanceled) return kSSOErrorCategoryCanceled;
    // Any further code of this domain, including one added later, lands here.
    return kSSOErrorCategoryTransient;
  }
  if (domain == platform::UrlError::kDomain) return kSSOErrorCategoryTransient;
  return kSSOErrorCategoryOther;
}

bool SSOError::isCanceledError(const platform::Error& error) {
  return error.domain() == kSSOErrorDomain && error.code() == kSSOErrorCanceled;
}

platform::Error SSOError::errorWithCode(SSOErrorCode code, SSOStringID description,
                                        std::optional<std::string> debugDescription) {
  platform::Error::UserInfo userInfo{{platform::Error::kLocalizedDescriptionKey,
                                      SSOResources::resources().stringForID(description)}};
  if (debugDescription) userInfo[kSSODebugDescriptionKey] = std::move(*debugDescription);
  return platform::Error(kSSOErrorDomain, code, std::move(userInfo));
}
