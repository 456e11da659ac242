/*
 * Holds back a web sign-in until two separate calls have arrived, and shapes its page request.
 * beginSignIn() and startSigningIn() share one flag and one helper, so their order does not
 * matter.
 */
#include "Shared/SSOAuth/SSOVXTOAuth2SignIn.h"

#include "Shared/SSOAuth/SSOService.h"

std::shared_ptr<SSOVXTOAuth2SignIn> SSOVXTOAuth2SignIn::create(
    std::shared_ptr<VXTOAuth2Authentication> authentication,
    std::optional<platform::Url> authorizationURL, WebRequestHandler webRequestHandler,
    FinishedHandler finishedHandler) {
  return std::make_shared<SSOVXTOAuth2SignIn>(
      PassKey(), std::move(authentication), std::move(authorizationURL),
      std::move(webRequestHandler), std::move(finishedHandler));
}

SSOVXTOAuth2SignIn::SSOVXTOAuth2SignIn(PassKey key,
                                       std::shared_ptr<VXTOAuth2Authentication> authentication,
                                       std::optional<platform::Url> authorizationURL,
                                       WebRequestHandler webRequestHandler,
                                       FinishedHandler finishedHandler)
    : VXTOAuth2SignInInternal(key, std::move(authentication), std::move(authorizationURL),
                              std::move(webRequestHandler), std::move(finishedHandler)) {}

// The first caller sets the flag and gets true although nothing has started; each later one runs
// the base start and gets its result. The flag is not cleared again in this class.
bool SSOVXTOAuth2SignIn::startOnSecondCall() {
  if (!shouldBeginSignIn_) {
    shouldBeginSignIn_ = true;
    return true;
  }
  return VXTOAuth2SignInInternal::startSigningIn();
}

// The result of the start is dropped here; only startSigningIn() hands it to its caller.
void SSOVXTOAuth2SignIn::beginSignIn() {
  startOnSecondCall();
}

bool SSOVXTOAuth2SignIn::startSigningIn() {
  return startOnSecondCall();
}

// An empty set of fields, not nullopt.
std::optional<VXTOAuth2FormFields> SSOVXTOAuth2SignIn::parametersForWebRequest() const {
  return VXTOAuth2FormFields();
}

platform::UrlRequest SSOVXTOAuth2SignIn::webRequestWithURL(const platform::Url& url,
                                                           const std::string& paramString) const {
  // The base builds the request first, so the two headers are added to a finished one.
  auto request = VXTOAuth2SignInInternal::webRequestWithURL(url, paramString);
  request.setValueForHeader("X-IOS-Device-ID", SSOService::deviceIdentifier());
  request.setValueForHeader("X-Browser-View", "embedded");
  return request;
}
