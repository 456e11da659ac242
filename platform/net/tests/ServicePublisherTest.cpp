#include "platform/net/ServicePublisher.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include "platform/core/Format.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/ProcessSystemBus.h"
#include "tests/fixtures/ScopedAvahiDaemon.h"
#include "tests/fixtures/ScopedNetworkNamespace.h"

namespace {

struct RecordingPublisherDelegate : platform::ServicePublisherDelegate {
  std::mutex mutex;
  std::condition_variable changed;
  bool published = false;
  std::optional<platform::Error> failure;
  platform::NetService failed;

  void servicePublisherDidPublish(const platform::NetService&) override {
    std::lock_guard lock(mutex);
    published = true;
    changed.notify_all();
  }
  void servicePublisherDidNotPublish(const platform::NetService& service,
                                     const platform::Error& error) override {
    std::lock_guard lock(mutex);
    failed = service;
    failure = error;
    changed.notify_all();
  }
};

// Points the client at the process's bus address while no bus runs there, so no daemon can
// answer: the failure is reported once and the publisher can still be stopped and destroyed.
TEST(ServicePublisherTest, ReportsFailureWithoutDaemon) {
  const kbtest::ProcessSystemBus noBus;
  auto delegate = std::make_shared<RecordingPublisherDelegate>();
  auto publisher = platform::ServicePublisher::defaultFactory()(delegate);
  publisher->publish({"box", "_test._tcp", "local.", -1, -1}, 8080, {{"k", {'v'}}});
  {
    // The report comes from the publishing thread, which runs on its own.
    std::unique_lock lock(delegate->mutex);
    ASSERT_TRUE(delegate->changed.wait_for(lock, std::chrono::seconds(10),
                                           [&] { return delegate->failure.has_value(); }));
  }
  EXPECT_EQ("box", delegate->failed.name);
  EXPECT_EQ("_test._tcp", delegate->failed.type);
  EXPECT_FALSE(publisher->publishedName());
  publisher->setTXTRecord({});
  publisher->stop();
  publisher.reset();
}

// A record set while the daemon still probes the name is the one announced once the service
// is established, not the one it was published with. The daemon answers only on "lo" of a
// network namespace of the test's own.
TEST(ServicePublisherTest, AnnouncesTheRecordSetWhileTheNameIsProbed) {
  KB_REQUIRE_ROOT_FOR_NAMESPACES();
  kbtest::ScopedNetworkNamespace ns(platform::format("kb-publish-%d", ::getpid()));
  ASSERT_TRUE(ns.entered());
  ASSERT_TRUE(ns.run("ip -n %@ link set lo up"));
  kbtest::ScopedAvahiDaemon avahi;
  ASSERT_TRUE(avahi.ready()) << avahi.output();
  // Real seconds: probing a name takes about one.
  constexpr double kDaemonLimit = 10;

  auto delegate = std::make_shared<RecordingPublisherDelegate>();
  auto publisher = platform::ServicePublisher::defaultFactory()(delegate);
  publisher->publish({"Porch", "_kbtest._tcp", "local.", -1, -1}, 8080, {{"rev", {'1'}}});
  publisher->setTXTRecord({{"rev", {'2'}}});
  {
    std::unique_lock lock(delegate->mutex);
    ASSERT_TRUE(delegate->changed.wait_for(lock, std::chrono::duration<double>(kDaemonLimit), [&] {
      return delegate->published || delegate->failure;
    }));
    ASSERT_FALSE(delegate->failure) << delegate->failure->description();
  }

  kbtest::ChildProcess browse(
      {"avahi-browse", "--resolve", "--parsable", "--terminate", "_kbtest._tcp"});
  EXPECT_EQ(browse.waitForExit(kDaemonLimit), 0);
  EXPECT_NE(browse.output().find("=;lo;IPv4;Porch;_kbtest._tcp;local;"), std::string::npos)
      << browse.output();
  EXPECT_NE(browse.output().find("\"rev=2\""), std::string::npos) << browse.output();
  EXPECT_EQ(browse.output().find("\"rev=1\""), std::string::npos) << browse.output();
  publisher.reset();
}

}  // namespace
