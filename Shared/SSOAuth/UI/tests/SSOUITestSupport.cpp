#include "Shared/SSOAuth/UI/tests/SSOUITestSupport.h"

#include <gtest/gtest.h>

#include "Shared/SSOAuth/SSOKeychain.h"
#include "platform/core/Clock.h"
#include "platform/gfx/GraphicsContextStack.h"

using Reply = SSOTestEnvironment::Reply;

SSOUITestSupport::SSOUITestSupport() {
  // Profiles fetched in a test must not look older than the program.
  const double realNow = platform::SystemClock().now();
  if (realNow > environment.clock->now())
    environment.clock->advance(realNow - environment.clock->now() + 1);
  auto& server = environment.server;
  server.route("POST", "/o/oauth2/token", SSOTestEnvironment::json(200, R"({"access_token":"l"})"));
  server.route("POST", "/oauth2/v2/IssueToken", SSOTestEnvironment::json(200, R"({"token":"p"})"));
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
  const std::string png = pngBytes(60, 60);
  server.route("GET", "/photos/s120-c/me.png", Reply::text(200, png, "image/png"));
  server.route("GET", "/covers/c.png", Reply::text(200, png, "image/png"));
}

void SSOUITestSupport::storeIdentity(const std::string& userID, const std::string& email,
                                     const std::optional<std::string>& fullName) {
  auto identity = SSOIdentityPrivate::create(configuration);
  identity->auth()->setUserID(userID);
  identity->auth()->setUserEmail(email);
  identity->auth()->setRefreshToken("refresh-" + userID);
  EXPECT_TRUE(SSOKeychain::writeIdentity(*identity, nullptr));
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
  const auto image = platform::GraphicsContextStack::imageFromCurrentImageContext();
  platform::GraphicsContextStack::endImageContext();
  const auto png = image->pngData();
  return std::string(png.begin(), png.end());
}

size_t SSOUITestSupport::profileRequests() const {
  return environment.requestsFor("/wexa/v2whitelisted/people/me").size();
}
