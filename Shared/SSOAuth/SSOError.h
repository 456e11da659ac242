#pragma once

#include <optional>
#include <string>

#include "Shared/SSOAuth/SSOResources.h"
#include "platform/core/Error.h"

inline constexpr const char* kSSOErrorDomain = "com.veltra.sso";
inline constexpr const char* kSSOKeychainErrorDomain = "com.veltra.sso.keychain";
// User-info key of the texts meant for developers.
inline constexpr const char* kSSODebugDescriptionKey = "DebugDescription";

enum SSOErrorCode : long {
  kSSOErrorIdentityNotSignedIn = -201,
  kSSOErrorInvalidToken = -202,
  kSSOErrorUnexpectedCallback = -203,
  kSSOErrorCanceled = -204,
  kSSOErrorMismatchedEmail = -205,
  kSSOErrorUnexpectedResponse = -206,
  kSSOErrorNoProfileImage = -207,
  kSSOErrorInsecureRequest = -208,
  kSSOErrorIdentityMissing = -209,
  kSSOErrorNoProfile = -210,
  kSSOErrorNoCoverImage = -211,
};

// How the app reacts to an error of a sign-in flow.
enum SSOErrorCategory : int {
  kSSOErrorCategoryOther = 0,
  // The provider refuses the credentials: sign out.
  kSSOErrorCategoryCredentials = 1,
  // The server or the network failed: try again later.
  kSSOErrorCategoryTransient = 2,
  kSSOErrorCategoryCanceled = 3,
};

class SSOError {
 public:
  SSOError() = delete;

  static SSOErrorCategory errorCategoryForError(const platform::Error& error);
  static bool isCanceledError(const platform::Error& error);
  // An error of the sign-in domain described by a sign-in text, with a text for developers.
  static platform::Error errorWithCode(SSOErrorCode code, SSOStringID description,
                                       std::optional<std::string> debugDescription = std::nullopt);
};
