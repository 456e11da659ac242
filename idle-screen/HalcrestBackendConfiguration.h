#pragma once

#include <array>
#include <string>

// Where the idle-screen backend lives: one HTTPS origin per environment (scheme and host, no
// trailing slash) and the two OAuth scopes of device association.
struct HalcrestBackendConfiguration {
  static constexpr int kDogfood = 0;
  static constexpr int kStaging = 1;
  static constexpr int kSandbox = 2;
  static constexpr int kProduction = 3;

  // Dogfood, staging, sandbox, production, and the second production origin used for any
  // other environment.
  std::array<std::string, 5> origins = {
      "https://kestrelbox-home-dogfood.veltra.com", "https://kestrelbox-home-staging.veltra.com",
      "https://kestrelbox-home-sandbox.veltra.com", "https://kestrelbox-home.veltra.com",
      "https://home.kestrelbox.veltra.com"};
  std::string loginScope = "https://accounts.veltra.com/accounts/OAuthLogin";
  std::string auditGrantScope = "https://www.veltra.com/auth/grants.audit";

  const std::string& originForEnvironment(int environment) const;
};

// The five request addresses, built once from an origin.
struct HalcrestBackendAddresses {
  static constexpr int kBannerImageWidth = 160;
  static constexpr int kBannerImageHeight = 120;

  explicit HalcrestBackendAddresses(const std::string& origin);

  std::string settings;
  std::string metadata;
  std::string devices;
  std::string albums;
  std::string secondScreen;
};
