/*
 * Lets request tests run against a local HTTP server that plays the device. The fixture points a
 * SetupPlixDevice at the server's address, and the recorder turns each delegate callback into a
 * string. A test routes a reply, runs a request with the recorder as its delegate, then spins the
 * main run loop until enough events have arrived.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SetupLib/Source/NetworkRequestDelegate.h"
#include "SetupLib/Source/SetupPlixDevice.h"
#include "SetupLib/Source/SetupRequest.h"
#include "platform/core/RunLoop.h"
#include "tests/fixtures/TestHttpServer.h"

// Records how a request ended.
class RequestRecorder : public NetworkRequestDelegate {
 public:
  void networkRequestDidComplete(NetworkRequest&) override { events.push_back("complete"); }
  void networkRequest(NetworkRequest&, const platform::Error& e) override {
    events.push_back("fail " + std::to_string(e.code()));
    error = e;
  }
  void networkRequestWasCancelled(NetworkRequest&) override { events.push_back("cancelled"); }

  std::vector<std::string> events;
  std::optional<platform::Error> error;
};

// A fake device: the test HTTP server on the set-up port of its own loopback address.
class FakeSetupDeviceTest : public ::testing::Test {
 protected:
  // The count covers every event since the fixture was built, so a second wait in the same test
  // needs a higher number.
  bool runUntilEvents(size_t count = 1, double seconds = 10) {
    return platform::RunLoop::main().runUntil([&] { return recorder->events.size() >= count; },
                                              seconds);
  }
  void routeJson(const std::string& path, const std::string& body, int status = 200) {
    server.route("GET", path,
                 kbtest::TestHttpServer::Reply::text(status, body, "application/json"));
  }

  kbtest::TestHttpServer server{kbtest::TestHttpServer::Transport::kPlain,
                                SetupRequest::kSetupPort};
  // Must stay below server: members are initialised in order, and this one reads the server's
  // address.
  std::shared_ptr<SetupPlixDevice> device = std::make_shared<SetupPlixDevice>(server.address());
  std::shared_ptr<RequestRecorder> recorder = std::make_shared<RequestRecorder>();
};
