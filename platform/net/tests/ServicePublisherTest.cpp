#include "platform/net/ServicePublisher.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <condition_variable>
#include <mutex>
#include <optional>

namespace {

struct RecordingPublisherDelegate : platform::ServicePublisherDelegate {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<platform::Error> failure;
  platform::NetService failed;

  void servicePublisherDidPublish(const platform::NetService&) override {}
  void servicePublisherDidNotPublish(const platform::NetService& service,
                                     const platform::Error& error) override {
    std::lock_guard lock(mutex);
    failed = service;
    failure = error;
    changed.notify_all();
  }
};

// Points the client at a message bus that does not exist, so no daemon can answer: the
// failure is reported once and the publisher can still be stopped and destroyed.
TEST(ServicePublisherTest, ReportsFailureWithoutDaemon) {
  const char* previous = getenv("DBUS_SYSTEM_BUS_ADDRESS");
  const std::optional<std::string> saved =
      previous ? std::optional<std::string>(previous) : std::nullopt;
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/kestrelbox-test-bus", 1);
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
  if (saved)
    setenv("DBUS_SYSTEM_BUS_ADDRESS", saved->c_str(), 1);
  else
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

}  // namespace
