/*
 * Keeps the process-wide keychain in one slot that shared and setShared both use, and hands that
 * slot a factory for a Secret Service keychain.
 */
#include "platform/security/Keychain.h"

#include "platform/core/Bundle.h"
#include "platform/core/SharedInstance.h"
#include "platform/security/SecretServiceKeychain.h"

namespace platform {
namespace {

SharedInstance<Keychain>& sharedKeychain() {
  static SharedInstance<Keychain> instance;
  return instance;
}

// An empty info string counts as missing. With neither key set, the default access group becomes
// "local.kestrelbox".
std::string infoText(const char* key, const char* fallback) {
  const auto value = Bundle::main().infoString(key);
  return value && !value->empty() ? *value : fallback;
}

}  // namespace

std::shared_ptr<Keychain> Keychain::shared() {
  return sharedKeychain().get([] {
    return std::make_shared<SecretServiceKeychain>(infoText("AppIdentifierPrefix", "local") + "." +
                                                   infoText("CFBundleIdentifier", "kestrelbox"));
  });
}

void Keychain::setShared(std::shared_ptr<Keychain> keychain) {
  sharedKeychain().set(std::move(keychain));
}

}  // namespace platform
