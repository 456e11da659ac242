#pragma once

#include <memory>
#include <string>

#include "Shared/SSOAuth/SSOService.h"
#include "Shared/SSOAuth/tests/SSOTestEnvironment.h"
#include "tests/fixtures/UiTestEnvironment.h"

// A window on the phone profile and the sign-in's stand-ins (keychain, defaults, account
// servers on loopback) with the profile endpoints answering for every account.
class SSOUITestSupport {
 public:
  SSOUITestSupport();
  // Closes what a test left on the modal window and forgets the page cookies.
  ~SSOUITestSupport();

  // Writes an account to the shared keychain, as another app of the maker would.
  void storeIdentity(const std::string& userID, const std::string& email,
                     const std::optional<std::string>& fullName = std::nullopt);
  std::shared_ptr<SSOService> makeService();
  // Runs the main loop until done holds (at most 10 s).
  static bool waitFor(const std::function<bool()>& done) {
    return SSOTestEnvironment::waitFor(done);
  }
  // A small PNG picture.
  static std::string pngBytes(float width, float height);
  size_t profileRequests() const;
  // A token reply whose ID token names the account.
  static SSOTestEnvironment::Reply tokenFor(const std::string& userID, const std::string& email);
  // The advice that sends a new account to the embedded page on the test server.
  void adviseEmbeddedPage();
  std::string pagePath() const { return "/o/oauth2/programmatic_auth"; }
  // What the account page sets once the user has signed in: the code cookie.
  void pageSetsCode(const std::string& code);
  void setAdvice(SSOTestEnvironment::Reply reply) { advice_ = std::move(reply); }

  kbtest::UiWindowTestEnvironment ui;
  SSOTestEnvironment environment;
  std::shared_ptr<SSOConfiguration> configuration = SSOTestEnvironment::configuration();

 private:
  SSOTestEnvironment::Reply advice_ = SSOTestEnvironment::json(200, "{}");
};
