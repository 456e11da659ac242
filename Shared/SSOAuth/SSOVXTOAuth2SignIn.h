#pragma once

#include <memory>
#include <optional>

#include "oauth2/VXTOAuth2SignInInternal.h"

// The sign-in of the embedded sign-in screen. It starts only on the second of two calls: the
// service's beginSignIn() when the advice asks for the embedded page, and startSigningIn() when
// the web view is ready, whichever comes first.
class SSOVXTOAuth2SignIn : public VXTOAuth2SignInInternal {
 public:
  static std::shared_ptr<SSOVXTOAuth2SignIn> create(
      std::shared_ptr<VXTOAuth2Authentication> authentication,
      std::optional<platform::Url> authorizationURL, WebRequestHandler webRequestHandler,
      FinishedHandler finishedHandler);
  SSOVXTOAuth2SignIn(PassKey, std::shared_ptr<VXTOAuth2Authentication> authentication,
                     std::optional<platform::Url> authorizationURL,
                     WebRequestHandler webRequestHandler, FinishedHandler finishedHandler);

  bool shouldBeginSignIn() const { return shouldBeginSignIn_; }
  void beginSignIn();
  bool startSigningIn() override;
  // The page needs no fields: the advice's address carries them.
  std::optional<VXTOAuth2FormFields> parametersForWebRequest() const override;

 protected:
  // Adds "X-IOS-Device-ID" (the device identifier) and "X-Browser-View: embedded".
  platform::UrlRequest webRequestWithURL(const platform::Url& url,
                                         const std::string& paramString) const override;

 private:
  bool startOnSecondCall();

  bool shouldBeginSignIn_ = false;
};
