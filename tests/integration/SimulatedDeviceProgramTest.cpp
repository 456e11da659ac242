/*
 * Runs the simulated device program as a child process and judges it by its exit codes, its
 * printed text and its answer to a device-info request. The request test depends on order: it
 * enters its own network namespace, brings loopback up, starts the program there and waits for a
 * line of output before sending anything. It then turns the main run loop until the delegate has
 * been called, and reads the outcome from the recorder and the device record.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "FinishRecorder.h"
#include "SetupLib/Source/GetDeviceInfoRequestAsyncOperation.h"
#include "SetupLib/Source/SetupPlixDevice.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/ScopedNetworkNamespace.h"

namespace {

using platform::RunLoop;

TEST(SimulatedDeviceProgramTest, HelpListsTheOptions) {
  kbtest::ChildProcess program({KB_SIMDEVICE_PATH, "--help"});
  EXPECT_EQ(program.waitForExit(), 0);
  for (const char* option : {"--name", "--address", "--network", "--state", "--fault", "--dns-sd"})
    EXPECT_NE(program.output().find(option), std::string::npos) << option;

  kbtest::ChildProcess wrong({KB_SIMDEVICE_PATH, "--fault", "gremlins"});
  EXPECT_EQ(wrong.waitForExit(), 2);
  EXPECT_NE(wrong.output().find("unknown fault: gremlins"), std::string::npos) << wrong.output();
}

// The program in a namespace of the test's own says where it listens, and answers there.
TEST(SimulatedDeviceProgramTest, PrintsItsReadyLineAndAnswersTheSetUpApi) {
  KB_REQUIRE_ROOT_FOR_NAMESPACES();
  // The process id keeps test processes that run side by side from sharing a namespace name.
  kbtest::ScopedNetworkNamespace ns(platform::format("kb-simdev-%d", ::getpid()));
  ASSERT_TRUE(ns.entered());
  ASSERT_TRUE(ns.run("ip -n %@ link set lo up"));
  kbtest::ChildProcess program({KB_SIMDEVICE_PATH, "--name", "Den", "--network", "Home:secret"});
  // Terminated, not killed: it removes its temporary files as it ends.
  program.endGentlyOnDestruction(10);
  // Waiting for the newline means the whole first line has arrived; the exact comparison below
  // could otherwise see half of it.
  ASSERT_TRUE(program.waitForOutput("\n")) << program.output();
  EXPECT_EQ(program.output(),
            "kb_simdevice ready: http=127.0.0.1:8008 channel=127.0.0.1:8009 "
            "ssdp=239.255.255.250:1900\n");

  const auto record = std::make_shared<SetupPlixDevice>("127.0.0.1");
  const auto info = GetDeviceInfoRequestAsyncOperation::create("Kestrelbox/1.0", record);
  const auto recorder = std::make_shared<FinishRecorder>();
  info->setDelegate(recorder);
  info->start();
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return recorder->calls > 0; }, 10));
  EXPECT_EQ(recorder->result, std::nullopt);
  // "Den" was given on the command line, so finding it here shows that the answer reached the
  // record the request was created with.
  EXPECT_EQ(record->friendlyName(), "Den");
  EXPECT_EQ(record->setupState(), 10);
}

}  // namespace
