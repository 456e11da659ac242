#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/security/Keychain.h"

namespace kbtest {

// The rules every keychain keeps, run against a fresh, empty keychain whose default access
// group is given; each is one named check.
struct KeychainBehaviour {
  std::string name;
  std::function<void(platform::Keychain& keychain, const std::string& defaultGroup)> run;
};

const std::vector<KeychainBehaviour>& keychainBehaviours();

}  // namespace kbtest
