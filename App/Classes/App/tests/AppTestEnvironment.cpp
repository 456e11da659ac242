#include <gtest/gtest.h>

#include "platform/security/Keychain.h"
#include "platform/security/MemoryKeychain.h"

namespace {

// The sign-in service of the signed-in user reads the keychain: tests use one in memory.
class AppTestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    platform::Keychain::setShared(std::make_shared<platform::MemoryKeychain>());
  }
  void TearDown() override { platform::Keychain::setShared(nullptr); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new AppTestEnvironment);

}  // namespace
