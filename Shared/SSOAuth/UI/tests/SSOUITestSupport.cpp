/*
 * Sets up the loopback server, clock and keychain contents that the sign-in UI tests share. The
 * constructor installs routes for tokens, profile, pictures, revocation and advice; the helpers
 * then store accounts, choose the advice or plant the page's cookie before a test starts its flow.
 * The advice is looked up at request time, so it can change between sign-ins. The destructor
 * clears the modal windows and the cookie storage, which are shared across the process and would
 * otherwise leak into the next test.
 */
#include "Shared/SSOAuth/UI/tests/SSOUITestSupport.h"

#include <gtest/gtest.h>

#include "Shared/SSOAuth/SSOKeychain.h"
#include "platform/core/Base64.h"
#include "platform/core/Clock.h"
#include "platform/gfx/GraphicsContextStack.h"
#include "toolbox/VXTHTTPFetcher.h"
#include "ui-toolkit/dialogs/VELModalView.h"
#include "ui-toolkit/dialogs/VELModalWindowController.h"

using Reply = SSOTestEnvironment::Reply;

SSOUITestSupport::SSOUITestSupport() {
  // Profiles fetched in a test must not look older than the program.
  const double realNow = platform::SystemClock().now();
  // Only ever moves the test clock forward, to one second past real time: at 100 against a real
  // 160 it advances by 61, to 161. A clock already ahead is left alone.
  if (realNow > environment.clock->now())
    environment.clock->advance(realNow - environment.clock->now() + 1);
  auto& server = environment.server;
  server.route("POST", "/o/oauth2/token", SSOTestEnvironment::json(200, R"({"access_token":"l"})"));
  server.route("POST", "/oauth2/v2/IssueToken", SSOTestEnvironment::json(200, R"({"token":"p"})"));
  // This handler and the advice one capture this, so the object must stay at its address while the
  // server can answer.
  server.route("GET", "/wexa/v2whitelisted/people/me", [this](const auto&) {
    return SSOTestEnvironment::json(
        200, R"({"names":[{"displayName":"Ada Lovelace","metadata":{"primary":true}}],)"
             R"("images":[{"url":")" +
                 environment.server.url("/photos/me.png") +
                 R"(","metadata":{"primary":true}}],)"
                 R"("coverPhotos":[{"url":")" +
                 environment.server.url("/covers/c.png") + R"("}]})");
  });
  server.route("POST", "/o/oauth2/revoke", Reply::text(200, ""));
  server.route("POST", "/oauth2/v3/authadvice", [this](const auto&) { return advice_; });
  const std::string png = pngBytes(60, 60);
  // The profile names /photos/me.png, yet the picture is served with a size segment before the
  // file name, because that is the address the client asks for. The cover is fetched under its
  // plain path.
  server.route("GET", "/photos/s120-c/me.png", Reply::text(200, png, "image/png"));
  server.route("GET", "/covers/c.png", Reply::text(200, png, "image/png"));
}

SSOUITestSupport::~SSOUITestSupport() {
  auto& controller = VELModalWindowController::sharedController();
  for (const auto& modalView : controller.modalViewStack())
    modalView->dismissWithCancelAction(true);
  // Lets the dismissals finish while the window environment still exists; members are destroyed
  // only after this body.
  ui.run(1);
  VXTHTTPFetcher::staticCookieStorage()->removeAllCookies();
}

// Builds an ID token of three dot-separated parts in which only the middle one, the claims, has
// real content. Both arguments go into the JSON unescaped, so they must not contain quotes or
// backslashes.
Reply SSOUITestSupport::tokenFor(const std::string& userID, const std::string& email) {
  const std::string json = R"({"sub":")" + userID + R"(","email":")" + email + R"("})";
  std::string claims = platform::base64Encode(std::vector<uint8_t>(json.begin(), json.end()));
  // Turns standard Base64 into the URL-safe, unpadded form that tokens use: "ab+/cQ==" becomes
  // "ab-_cQ". Without padding, find returns npos and substr keeps the whole string.
  for (char& c : claims) c = c == '+' ? '-' : c == '/' ? '_' : c;
  claims = claims.substr(0, claims.find('='));
  return SSOTestEnvironment::json(200, R"({"access_token":"a","refresh_token":"new-refresh",)"
                                       R"("id_token":"h.)" +
                                           claims + R"(.s"})");
}

void SSOUITestSupport::adviseEmbeddedPage() {
  setAdvice(SSOTestEnvironment::json(
      200, R"({"advice_code":"EMBEDDED","uri":")" + environment.server.url(pagePath()) + R"("})"));
}

void SSOUITestSupport::pageSetsCode(const std::string& code) {
  // Bound to the test server's address, so the cookie belongs to the host of the page that the
  // advice names.
  platform::HttpCookie cookie("oauth_code", code, environment.server.address());
  cookie.setSecure(true);
  cookie.setHttpOnly(true);
  VXTHTTPFetcher::staticCookieStorage()->setCookies({cookie});
}

void SSOUITestSupport::storeIdentity(const std::string& userID, const std::string& email,
                                     const std::optional<std::string>& fullName) {
  auto identity = SSOIdentityPrivate::create(configuration);
  identity->auth()->setUserID(userID);
  identity->auth()->setUserEmail(email);
  identity->auth()->setRefreshToken("refresh-" + userID);
  EXPECT_TRUE(SSOKeychain::writeIdentity(*identity, nullptr));
  // The full name is a separate keychain item attached to the identity, so it is written after the
  // account. Without a name no item is made at all, which differs from storing an empty one.
  if (fullName) {
    EXPECT_TRUE(SSOKeychain::setOptionalData(SSOKeychain::Data(fullName->begin(), fullName->end()),
                                             SSOIdentityPrivate::kFullNameDataKey, identity.get(),
                                             nullptr));
  }
}

std::shared_ptr<SSOService> SSOUITestSupport::makeService() {
  return SSOService::create(configuration);
}

std::string SSOUITestSupport::pngBytes(float width, float height) {
  platform::GraphicsContextStack::beginImageContext(platform::Size{width, height}, true, 1);
  // The image has to be taken before the context ends. Nothing is drawn, as the tests need just a
  // valid PNG of the given size.
  const auto image = platform::GraphicsContextStack::imageFromCurrentImageContext();
  platform::GraphicsContextStack::endImageContext();
  const auto png = image->pngData();
  // Built from iterators, so the zero bytes inside a PNG don't cut the string short.
  return std::string(png.begin(), png.end());
}

// Counts what reached the server, so loads answered from a cache or joined to a running fetch
// don't add to it.
size_t SSOUITestSupport::profileRequests() const {
  return environment.requestsFor("/wexa/v2whitelisted/people/me").size();
}
