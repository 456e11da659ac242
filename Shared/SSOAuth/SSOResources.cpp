/*
 * Turns sign-in string ids into localized text and image names into pictures, both read from one
 * resource bundle that can be switched at run time. A single shared object holds the bundle, its
 * requested name and its file name under one mutex. setBundleName searches for the bundle and
 * falls back to the main one, and the constructor runs it once with the default name. Every text
 * and picture getter asks for the current bundle anew, so a switch affects later calls but not
 * results already handed out.
 */
#include "Shared/SSOAuth/SSOResources.h"

#include "platform/core/Assert.h"
#include "platform/system/DeviceFacts.h"

namespace {

// Indexed by the numeric value of SSOStringID, so the order here must follow that enum: id 2 gives
// "SSOAuthVeltra". Inserting or moving an entry on one side only shifts the texts after it. The
// spelling is part of the lookup key, so correcting a word here alone would break its match with
// the string table.
constexpr std::array<const char*, SSOResources::kStringCount> kKeys = {
    "SSOAuthButtonRemove",
    "SSOAuthUnnamedAccount",
    "SSOAuthVeltra",
    "SSOAuthSelect",
    "SSOAuthButtonEdit",
    "SSOAuthErrorMismatchedEmail",
    "SSOAuthButtonSignOut",
    "SSOAuthAccountMultipleSelectionHeader",
    "SSOAuthErrorServer",
    "SSOAuthIdentityGuest",
    "SSOAuthErrorUnableToAddAcount",
    "SSOAuthRemoveAccountConfirmationMessage",
    "SSOAuthErrorInternal",
    "SSOAuthButtonManageVeltraAccount",
    "SSOAuthErrorAccountUnknownError",
    "SSOAuthMDMError",
    "SSOAuthButtonDone",
    "SSOAuthAccountSelectorMutlipleSelectionTitle",
    "SSOAuthAddAnotherAccount",
    "SSOAuthGuestAccountSwitchMessage",
    "SSOAuthButtonManage",
    "SSOAuthTitleSignIn",
    "SSOAuthButtonContinueSignInDefault",
    "SSOAuthRemoveAccountConfirmationTitle",
    "SSOAuthGuestModeSubtitleFormat",
    "SSOAuthRemoveAccount",
    "SSOAuthButtonOK",
    "SSOAuthButtonChooseAnotherAccount",
    "SSOAuthLinkLabelLearnMore",
    "SSOAuthButtonForgetAllIdentites",
    "SSOAuthButtonCancel",
    "SSOAuthGuestModeButtonLabel",
    "SSOAuthUnknownError",
    "SSOAuthButtonSignOutOfApp",
    "SSOAuthRemoveAccountConfirmationMessageAlt",
    "SSOAuthButtonManageAccount",
    "SSOAuthErrorServerError",
    "SSOAuthRemoveAccountConfirmationMessageV3",
    "SSOAuthMessageRemovingAccount",
    "SSOAuthErrorKeychain",
    "SSOAuthErrorNetworkError",
    "SSOAuthButtonAddAnotherAccount",
    "SSOAuthButtonSignIn",
    "SSOAuthSelectAccount",
    "SSOAuthErrorUnexpectedResponse",
    "SSOAuthRemoveAccountAlertTitle",
    "SSOAuthNoAccountsMessageShort",
    "SSOAuthErrorUnableToSignOut",
    "SSOAuthButtonContinueSignInFullName",
    "SSOAuthButtonSwitchAccount",
};

}  // namespace

// Built on the first call; the language makes that initialization happen once even when several
// threads arrive together.
SSOResources& SSOResources::resources() {
  static SSOResources shared;
  return shared;
}

std::vector<platform::Bundle> SSOResources::bundleSearchOrder() {
  // The library is linked into the program, so its own bundle is the main one.
  return {platform::Bundle::main()};
}

const char* SSOResources::keyForID(SSOStringID stringID) {
  // Checked before the cast below, which would turn a negative id into a huge index.
  PLATFORM_ASSERT(stringID >= 0 && stringID < kStringCount, "Unknown sign-in string id");
  return kKeys[static_cast<size_t>(stringID)];
}

SSOResources::SSOResources() : bundle_(platform::Bundle::main()) {
  setBundleName(kDefaultBundleName);
}

std::optional<std::string> SSOResources::bundleName() const {
  std::lock_guard lock(mutex_);
  return bundleName_;
}

// Keeps the requested name even when no bundle is found for it; bundle_ is then the main one, as
// it is for an empty optional.
void SSOResources::setBundleName(std::optional<std::string> name) {
  std::optional<platform::Bundle> found;
  std::optional<std::string> fileName;
  if (name) {
    for (const auto& candidate : bundleSearchOrder()) {
      const auto path = candidate.pathForResource(*name, "bundle");
      if (!path) continue;
      // A path that can't be opened as a bundle doesn't end the search; the next candidate is
      // tried.
      if (auto bundle = platform::Bundle::withPath(*path)) {
        found = std::move(bundle);
        // Just the last path component: "/a/X.bundle" gives "X.bundle".
        fileName = path->filename().string();
        break;
      }
    }
  }
  // Taken only after the search, so readers don't wait on file lookups, and the fields change
  // under one lock. When two calls overlap, the last to get here wins.
  std::lock_guard lock(mutex_);
  bundleName_ = std::move(name);
  bundle_ = found.value_or(platform::Bundle::main());
  // Without a match the earlier file name stays, so it can differ from the bundle in use.
  if (fileName) fullBundleName_ = std::move(fileName);
}

platform::Bundle SSOResources::bundle() const {
  std::lock_guard lock(mutex_);
  return bundle_;
}

std::optional<std::string> SSOResources::fullBundleName() const {
  std::lock_guard lock(mutex_);
  return fullBundleName_;
}

// bundle() returns a copy and releases the mutex, so the lookup itself runs unlocked.
std::string SSOResources::stringForID(SSOStringID stringID) const {
  const char* key = keyForID(stringID);
  return bundle().localizedString(key, key, kStringTable);
}

// The scale is read from the device profile on each call, as is the bundle.
std::shared_ptr<const platform::Image> SSOResources::imageWithResourceName(
    const std::string& name) const {
  return platform::Image::named(name, bundle(), platform::DeviceFacts::shared()->profile().scale);
}

std::shared_ptr<const platform::Image> SSOResources::checkImage() const {
  return imageWithResourceName("check");
}
std::shared_ptr<const platform::Image> SSOResources::checkEmptyImage() const {
  return imageWithResourceName("check_empty");
}
std::shared_ptr<const platform::Image> SSOResources::closeImage() const {
  return imageWithResourceName("close");
}
std::shared_ptr<const platform::Image> SSOResources::closeHighlightImage() const {
  return imageWithResourceName("close_highlighted");
}
std::shared_ptr<const platform::Image> SSOResources::deleteImage() const {
  return imageWithResourceName("delete");
}
std::shared_ptr<const platform::Image> SSOResources::deleteHighlightImage() const {
  return imageWithResourceName("delete_highlighted");
}
std::shared_ptr<const platform::Image> SSOResources::veltraLogoImage() const {
  return imageWithResourceName("veltra");
}
std::shared_ptr<const platform::Image> SSOResources::guestProfileImage() const {
  return imageWithResourceName("guest");
}
std::shared_ptr<const platform::Image> SSOResources::defaultAvatar() const {
  return imageWithResourceName("default_avatar");
}
std::shared_ptr<const platform::Image> SSOResources::addAccountImage() const {
  return imageWithResourceName("add_icon");
}
