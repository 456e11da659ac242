#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <string>

#include "platform/core/Format.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/DesktopSession.h"
#include "tests/fixtures/HeldProcess.h"
#include "tests/fixtures/ScopedNetworkNamespace.h"

namespace kbtest {

// A desktop of its own (display and runtime directory, so parallel tests never meet) in a
// network namespace where the program finds no device and reaches nothing.
class OfflineDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KB_REQUIRE_ROOT_FOR_NAMESPACES();
    std::string error;
    ASSERT_TRUE(session.startDisplay(error)) << error;
    namespace_ =
        std::make_unique<ScopedNetworkNamespace>(platform::format("kb-offline-%d", ::getpid()));
    ASSERT_TRUE(namespace_->entered());
    ASSERT_TRUE(namespace_->run("ip -n %@ link set lo up"));
  }

  // Asks the program that the session started, not the session's keeper, to end (SIGTERM);
  // false when it was not found.
  static bool askToEnd(const ChildProcess& started) {
    for (const auto& process : HeldProcess::descendantsOf(started.pid()))
      if (process.name() == "kestrelbox") return process.signal(SIGTERM);
    return false;
  }

  DesktopSession session;

 private:
  std::unique_ptr<ScopedNetworkNamespace> namespace_;
};

}  // namespace kbtest
