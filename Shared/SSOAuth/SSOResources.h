#pragma once

#include <array>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Bundle.h"
#include "platform/gfx/Image.h"

// The sign-in's visible texts, by id; each id names the key of the text in the string table
// "SSOAuth".
enum SSOStringID : int {
  kSSOAuthButtonRemove = 0,
  kSSOAuthUnnamedAccount = 1,
  kSSOAuthVeltra = 2,
  kSSOAuthSelect = 3,
  kSSOAuthButtonEdit = 4,
  kSSOAuthErrorMismatchedEmail = 5,
  kSSOAuthButtonSignOut = 6,
  kSSOAuthAccountMultipleSelectionHeader = 7,
  kSSOAuthErrorServer = 8,
  kSSOAuthIdentityGuest = 9,
  kSSOAuthErrorUnableToAddAcount = 10,
  kSSOAuthRemoveAccountConfirmationMessage = 11,
  kSSOAuthErrorInternal = 12,
  kSSOAuthButtonManageVeltraAccount = 13,
  kSSOAuthErrorAccountUnknownError = 14,
  kSSOAuthMDMError = 15,
  kSSOAuthButtonDone = 16,
  kSSOAuthAccountSelectorMutlipleSelectionTitle = 17,
  kSSOAuthAddAnotherAccount = 18,
  kSSOAuthGuestAccountSwitchMessage = 19,
  kSSOAuthButtonManage = 20,
  kSSOAuthTitleSignIn = 21,
  kSSOAuthButtonContinueSignInDefault = 22,
  kSSOAuthRemoveAccountConfirmationTitle = 23,
  kSSOAuthGuestModeSubtitleFormat = 24,
  kSSOAuthRemoveAccount = 25,
  kSSOAuthButtonOK = 26,
  kSSOAuthButtonChooseAnotherAccount = 27,
  kSSOAuthLinkLabelLearnMore = 28,
  kSSOAuthButtonForgetAllIdentites = 29,
  kSSOAuthButtonCancel = 30,
  kSSOAuthGuestModeButtonLabel = 31,
  kSSOAuthUnknownError = 32,
  kSSOAuthButtonSignOutOfApp = 33,
  kSSOAuthRemoveAccountConfirmationMessageAlt = 34,
  kSSOAuthButtonManageAccount = 35,
  kSSOAuthErrorServerError = 36,
  kSSOAuthRemoveAccountConfirmationMessageV3 = 37,
  kSSOAuthMessageRemovingAccount = 38,
  kSSOAuthErrorKeychain = 39,
  kSSOAuthErrorNetworkError = 40,
  kSSOAuthButtonAddAnotherAccount = 41,
  kSSOAuthButtonSignIn = 42,
  kSSOAuthSelectAccount = 43,
  kSSOAuthErrorUnexpectedResponse = 44,
  kSSOAuthRemoveAccountAlertTitle = 45,
  kSSOAuthNoAccountsMessageShort = 46,
  kSSOAuthErrorUnableToSignOut = 47,
  kSSOAuthButtonContinueSignInFullName = 48,
  kSSOAuthButtonSwitchAccount = 49,
};

// Finds the sign-in's resource bundle ("SSOAuth.bundle" unless renamed) and hands out its
// localised texts and its pictures. Safe to use from any thread.
class SSOResources {
 public:
  static constexpr const char* kDefaultBundleName = "SSOAuth";
  static constexpr const char* kStringTable = "SSOAuth";
  static constexpr int kStringCount = 50;

  // The shared instance, made once.
  static SSOResources& resources();
  // Where bundles are looked for: the library's own place (the program's resources), then the
  // main bundle.
  static std::vector<platform::Bundle> bundleSearchOrder();
  // The table key of a text id.
  static const char* keyForID(SSOStringID stringID);

  SSOResources();
  SSOResources(const SSOResources&) = delete;
  SSOResources& operator=(const SSOResources&) = delete;

  std::optional<std::string> bundleName() const;
  // Looks the bundle up: the first "<name>.bundle" of the search order, else the main bundle.
  void setBundleName(std::optional<std::string> name);
  platform::Bundle bundle() const;
  // The file name of the bundle found ("SSOAuth.bundle"); none when none was found.
  std::optional<std::string> fullBundleName() const;

  // The localised text; the key itself when the bundle has none.
  std::string stringForID(SSOStringID stringID) const;

  // The picture of that name in the bundle, at the screen's scale; null when there is none.
  std::shared_ptr<const platform::Image> imageWithResourceName(const std::string& name) const;
  std::shared_ptr<const platform::Image> checkImage() const;
  std::shared_ptr<const platform::Image> checkEmptyImage() const;
  std::shared_ptr<const platform::Image> closeImage() const;
  std::shared_ptr<const platform::Image> closeHighlightImage() const;
  std::shared_ptr<const platform::Image> deleteImage() const;
  std::shared_ptr<const platform::Image> deleteHighlightImage() const;
  std::shared_ptr<const platform::Image> veltraLogoImage() const;
  std::shared_ptr<const platform::Image> guestProfileImage() const;
  std::shared_ptr<const platform::Image> defaultAvatar() const;
  std::shared_ptr<const platform::Image> addAccountImage() const;

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> bundleName_;
  platform::Bundle bundle_;
  std::optional<std::string> fullBundleName_;
};
