#pragma once

#include <string>

#include "Shared/SSOAuth/SSOResources.h"

// Helpers shared by the files of the SSO screens.
namespace sso_auth_ui {

inline std::string text(SSOStringID stringID) {
  return SSOResources::resources().stringForID(stringID);
}

}  // namespace sso_auth_ui
