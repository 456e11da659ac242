#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Shared/SSOAuth/SSOIdentity.h"
#include "toolbox/VXTFetcherAuthorizationProtocol.h"

// An authorizer of one identity, as the app and the sign-in screens see it.
class SSOAuthorization : public VXTFetcherAuthorizationProtocol {
 public:
  virtual std::optional<std::string> accessToken() const = 0;
  virtual std::shared_ptr<SSOIdentity> identity() const = 0;
};
