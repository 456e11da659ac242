/*
 * Runs each shared keychain rule as its own test against a newly built MemoryKeychain, so no items
 * carry over from one rule to the next.
 */
#include "platform/security/MemoryKeychain.h"

#include <gtest/gtest.h>

#include "KeychainBehaviour.h"

namespace {

class MemoryKeychainTest : public ::testing::TestWithParam<kbtest::KeychainBehaviour> {};

TEST_P(MemoryKeychainTest, KeepsTheKeychainRules) {
  platform::MemoryKeychain keychain("PREFIX.com.example.app");
  GetParam().run(keychain, "PREFIX.com.example.app");
}

INSTANTIATE_TEST_SUITE_P(Rules, MemoryKeychainTest,
                         ::testing::ValuesIn(kbtest::keychainBehaviours()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
