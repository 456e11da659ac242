/*
 * Runs the feedback service against a local HTTP server, with fake routing, toasts and
 * announcements. A submission notifies observers at once, posts the report and keeps it in the
 * outbox until the server accepts it. Tests drive the main run loop to let answers, retries and
 * delayed announcements arrive, then compare what the server received with the outbox and the
 * recorded statuses. Later tests cover names and the lookup of localized strings.
 */
#include "Shared/Feedback/Classes/VSHFeedback.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>

#include "Shared/Feedback/Classes/VSHFeedbackLocalizedString.h"
#include "Shared/Feedback/Classes/tests/FeedbackTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "tests/fixtures/FakeRoutingSource.h"
#include "tests/fixtures/ScopedLocaleEnvironment.h"
#include "tests/fixtures/TestHttpServer.h"
#include "toolbox/VXTHTTPFetcher.h"

namespace {

using feedbacktest::FakeAnnouncer;
using feedbacktest::FakeToastPresenter;
using feedbacktest::ScopedDeviceFacts;
using feedbacktest::TemporaryDirectory;
using kbtest::TestHttpServer;
using platform::RunLoop;

constexpr const char* kSending = "Thanks, your report is being sent.";
constexpr const char* kOffline =
    "Your device seems to be offline. We will retry when you are connected.";

platform::RoutingTable withDefaultRoute() {
  platform::RoutingTable table;
  table.links = {{2, true, true, false, false}};
  table.addresses = {{2, *platform::Ipv4Address::parse("192.0.2.10")}};
  table.routes = {{*platform::Ipv4Address::parse("192.0.2.0"), 24, std::nullopt, 2},
                  {{}, 0, *platform::Ipv4Address::parse("192.0.2.1"), 2}};
  return table;
}

// Every status a crash report is given, in order.
struct StatusLog {
  std::vector<std::int32_t> statuses;
  // An observer serves for one change, so the callback registers itself again; otherwise just the
  // first status would be recorded. It captures this, so the log must outlive any further status
  // change.
  void watch(VSHCrashReportData& report) {
    report.observeStatus([this](VSHCrashReportData& changed) {
      statuses.push_back(changed.reportStatus());
      watch(changed);
    });
  }
};

mode_t permissionsOf(const std::filesystem::path& path) {
  // Zeroed first, so a failed stat yields 0, which matches neither of the modes the tests expect.
  // The mask then removes the file type bits.
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

class VSHFeedbackTest : public ::testing::Test {
 protected:
  VSHFeedbackTest() {
    // Routing is set before the service is made, so that it starts out online.
    setOnline(true);
    feedback_ = makeFeedback();
    VSHFeedback::setSharedInstance(feedback_);
  }
  // Clears the shared instance while the fixture's members still exist, so the service does not
  // outlive the fakes and folder it uses.
  ~VSHFeedbackTest() override { VSHFeedback::setSharedInstance(nullptr); }

  // Called again within a test, this stands for a new process: the service and fetcher are new,
  // while the folder, outbox and server stay the same.
  std::shared_ptr<VSHFeedback> makeFeedback() {
    VSHFeedback::Settings settings;
    settings.bundle = feedbacktest::makeAppBundle(directory_.path() / "App");
    settings.serviceOrigin = server_.url("");
    settings.fetcherService = VXTHTTPFetcherService::create();
    // The test server runs on this machine, so requests to localhost have to be allowed.
    settings.fetcherService->setAllowLocalhostRequest(true);
    settings.reachability = Reachability::reachabilityWithHostName("www.example.com", routing_);
    settings.outboxDirectory = outboxDirectory();
    settings.toastPresenter = toast_;
    settings.announcer = announcer_;
    return VSHFeedback::create(std::move(settings));
  }

  std::filesystem::path outboxDirectory() const { return directory_.path() / "outbox"; }
  // Only changes the table. Tests that go offline call runReady() next, so that the change is
  // delivered before they submit.
  void setOnline(bool online) {
    routing_->setTable(online ? withDefaultRoute() : platform::RoutingTable());
  }
  void replyWith(int status) {
    server_.route("POST", VSHFeedback::kSubmitPath,
                  kbtest::TestHttpServer::Reply::text(status, ""));
  }
  // The 10 bounds the wait. Callers assert the result, so a condition that is not met ends the
  // test instead of letting it read missing data.
  bool runUntil(const std::function<bool()>& done) { return RunLoop::main().runUntil(done, 10); }
  std::shared_ptr<VSHFeedbackCollectedData> crashData() {
    auto crash = std::make_shared<VSHCrashReportData>(6, std::vector<std::string>{"frame"});
    crash->setCrashDate(1400000000.0);
    // Watching starts before the report is handed out, so the first status is not missed.
    statusLog_.watch(*crash);
    return VSHFeedbackCollectedData::collectedDataWithCrashReport(crash);
  }
  std::size_t outboxCount() const { return feedback_->outbox().entries().size(); }

  platform::ScopedManualClock clock_;
  kbtest::ScopedLocaleEnvironment locale_{"en", nullptr, nullptr};
  ScopedDeviceFacts device_;
  TemporaryDirectory directory_;
  kbtest::TestHttpServer server_;
  std::shared_ptr<kbtest::FakeRoutingSource> routing_ =
      std::make_shared<kbtest::FakeRoutingSource>();
  std::shared_ptr<FakeToastPresenter> toast_ = std::make_shared<FakeToastPresenter>();
  std::shared_ptr<FakeAnnouncer> announcer_ = std::make_shared<FakeAnnouncer>();
  StatusLog statusLog_;
  // Declared last, so it is released before the server, routing and other fakes it works with.
  std::shared_ptr<VSHFeedback> feedback_;
};

TEST_F(VSHFeedbackTest, SubmitPostsTheReportToTheServiceAndTellsTheUser) {
  replyWith(200);
  const auto data = crashData();
  const VSHFeedback* postedBy = nullptr;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      kVSHFeedbackDidSubmitFeedbackNotification,
      [&](const platform::Notification& note) { postedBy = note.senderAs<VSHFeedback>(); });

  VSHFeedback::submitFeedbackWithCollectedData(*data);
  // Checked without running the loop: the notification must be posted inside the submit call, by
  // the shared instance.
  EXPECT_EQ(postedBy, feedback_.get());
  ASSERT_EQ(toast_->toasts.size(), 1u);
  EXPECT_EQ(toast_->toasts[0].message, kSending);
  EXPECT_EQ(toast_->toasts[0].seconds, 3.0);
  // The toast appears at once but the spoken announcement comes later, so none may exist yet; it
  // is expected after the loop has run for a second.
  EXPECT_TRUE(announcer_->announcements.empty());

  ASSERT_TRUE(runUntil([&] { return !statusLog_.statuses.empty(); }));
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/tools/feedback/mobile/__submit");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/x-protobuf");
  // Exports the data again after sending, so submitting must neither alter it nor add anything to
  // the message.
  EXPECT_EQ(requests[0].body, data->exportAsProto().SerializeAsString());
  EXPECT_EQ(statusLog_.statuses, std::vector<std::int32_t>{1});
  EXPECT_EQ(outboxCount(), 0u);

  RunLoop::main().runFor(1.0);
  EXPECT_EQ(announcer_->announcements, std::vector<std::string>{kSending});
}

TEST_F(VSHFeedbackTest, OfflineSubmitStillPostsAndKeepsTheCrashReportFirst) {
  replyWith(200);
  // Offline here is just what the fake routing reports. The local server can still be reached,
  // which is how the post succeeds.
  setOnline(false);
  RunLoop::main().runReady();
  bool posted = false;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      kVSHFeedbackDidSubmitFeedbackNotification,
      [&](const platform::Notification&) { posted = true; });

  feedback_->submitFeedback(*crashData());
  EXPECT_TRUE(posted);
  ASSERT_EQ(toast_->toasts.size(), 1u);
  EXPECT_EQ(toast_->toasts[0].message, kOffline);
  ASSERT_TRUE(runUntil([&] { return statusLog_.statuses.size() == 2; }));
  // Status 0 comes first, while the report is kept, and 1 follows once the server has accepted it.
  EXPECT_EQ(statusLog_.statuses, (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(server_.requestCount(), 1u);
}

TEST_F(VSHFeedbackTest, FailedReportIsSentAgainAtTheNextStart) {
  replyWith(500);
  feedback_->submitFeedback(*crashData());
  ASSERT_TRUE(runUntil([&] { return !statusLog_.statuses.empty(); }));
  // A 500 answer gives status 2 and leaves the report waiting in the outbox.
  EXPECT_EQ(statusLog_.statuses, std::vector<std::int32_t>{2});
  const auto waiting = feedback_->outbox().entries();
  ASSERT_EQ(waiting.size(), 1u);
  // Reports hold personal data, so the folder and file must be accessible to their owner alone.
  EXPECT_EQ(permissionsOf(outboxDirectory()), 0700u);
  EXPECT_EQ(permissionsOf(outboxDirectory() / waiting[0]), 0600u);
  const std::string firstBody = server_.requests()[0].body;

  // The process ends; the next one makes its feedback service at start.
  VSHFeedback::setSharedInstance(nullptr);
  // The shared instance and this member both hold the service; both must let go before the new one
  // opens the same outbox.
  feedback_.reset();
  replyWith(200);
  feedback_ = makeFeedback();

  ASSERT_TRUE(runUntil([&] { return outboxCount() == 0; }));
  const auto requests = server_.requests();
  // The server's list spans both services: the failed post and the repeated one, whose body must
  // match byte for byte.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].body, firstBody);
  EXPECT_EQ(requests[1].header("Content-Type"), "application/x-protobuf");
}

TEST_F(VSHFeedbackTest, WaitingReportsAreSentWhenTheNetworkReturns) {
  std::atomic<int> posts = 0;
  server_.route("POST", VSHFeedback::kSubmitPath, [&](const kbtest::TestHttpServer::Request&) {
    // The first post gets 502 and later ones 200, so the report fails once and then goes through.
    return kbtest::TestHttpServer::Reply::text(++posts == 1 ? 502 : 200, "");
  });
  setOnline(false);
  RunLoop::main().runReady();
  feedback_->submitFeedback(*VSHFeedbackCollectedData::collectedData());
  ASSERT_TRUE(runUntil([&] {
    // The count rises before the answer gets back, so it is not enough alone. Waiting for
    // isSending to turn false ensures the report is free to be claimed when the network returns.
    return posts == 1 && !feedback_->outbox().isSending(feedback_->outbox().entries().at(0));
  }));
  EXPECT_EQ(outboxCount(), 1u);

  setOnline(true);
  ASSERT_TRUE(runUntil([&] { return outboxCount() == 0; }));
  EXPECT_EQ(posts, 2);
}

TEST_F(VSHFeedbackTest, SilentSubmitRetriesAndShowsNothing) {
  std::atomic<int> posts = 0;
  server_.route("POST", VSHFeedback::kSubmitPath, [&](const kbtest::TestHttpServer::Request&) {
    return kbtest::TestHttpServer::Reply::text(++posts == 1 ? 503 : 200, "");
  });
  bool posted = false;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      kVSHFeedbackDidSubmitFeedbackNotification,
      [&](const platform::Notification&) { posted = true; });
  bool backingOff = false;
  const auto retryToken = platform::NotificationCenter::defaultCenter().addObserver(
      kVXTHTTPFetcherRetryDelayStartedNotification,
      [&](const platform::Notification&) { backingOff = true; });

  VSHFeedback::submitFeedbackWithCollectedDataNoToast(*crashData());
  EXPECT_TRUE(posted);
  // A silent submit sets status 1 straight away, before any answer. The 503 that follows must not
  // change it, as the last check confirms.
  EXPECT_EQ(statusLog_.statuses, std::vector<std::int32_t>{1});
  // The fetcher waits out its back-off on the run loop's clock, then tries again. The back-off
  // starts once the failed answer reaches the fetcher, after the server has counted the post.
  ASSERT_TRUE(runUntil([&] { return backingOff; }));
  EXPECT_EQ(posts, 1);
  RunLoop::main().runFor(5.0);
  ASSERT_TRUE(runUntil([&] { return outboxCount() == 0; }));
  EXPECT_EQ(posts, 2);
  EXPECT_EQ(server_.requests()[1].path, VSHFeedback::kSubmitPath);
  EXPECT_TRUE(toast_->toasts.empty());
  EXPECT_TRUE(announcer_->announcements.empty());
  EXPECT_EQ(statusLog_.statuses, std::vector<std::int32_t>{1});
}

TEST_F(VSHFeedbackTest, IdentityAndReportTypeNames) {
  EXPECT_EQ(feedback_->crashCategoryTag(), "com.example.Probe.CRASH_REPORT");
  EXPECT_EQ(feedback_->userInitiatedFeedbackCategoryTag(),
            "com.example.Probe.USER_INITIATED_FEEDBACK_REPORT");
  EXPECT_EQ(feedback_->appDisplayName(), "Probe");
  EXPECT_EQ(VSHFeedback::reportTypeAsString(0), "Crash");
  EXPECT_EQ(VSHFeedback::reportTypeAsString(1), "User-Initiated");
  // Types other than 0 and 1 have no name, so the result is empty rather than a default text.
  EXPECT_EQ(VSHFeedback::reportTypeAsString(2), std::nullopt);
  EXPECT_TRUE(VSHFeedback::hasInternetConnection());
}

TEST_F(VSHFeedbackTest, StringsComeFromTheResourceBundleOrTheirFallback) {
  EXPECT_EQ(feedback_->stringTableName(), "VeltraFeedback");
  EXPECT_EQ(VSHFeedbackLocalizedString::sendMessageString(), kSending);
  // The trailing space belongs to the fallback string.
  EXPECT_EQ(VSHFeedbackLocalizedString::noThanksString(), "No, thanks ");

  // Resources that appear later are found after a low-memory warning; the table stays.
  const auto resources = directory_.path() / "App" / "FeedbackResources.bundle";
  feedbacktest::writeFile(resources / "Info.json",
                          R"({"CFBundleIdentifier": "com.veltra.FeedbackResources"})");
  feedbacktest::writeFile(resources / "strings/en/VeltraFeedback.json", R"({"send": "Submit"})");
  // A second table with a different text for the same key: getting "Other" would mean the wrong
  // table was read.
  feedbacktest::writeFile(resources / "strings/en/VSHFeedback.json", R"({"send": "Other"})");
  // The new files are already on disk, but the earlier lookup still holds until the warning makes
  // the service look again.
  EXPECT_EQ(VSHFeedbackLocalizedString::sendString(), "Send");
  feedback_->handleLowMemoryWarning();
  EXPECT_EQ(VSHFeedbackLocalizedString::sendString(), "Submit");
  EXPECT_EQ(feedback_->stringTableName(), "VeltraFeedback");
}

TEST_F(VSHFeedbackTest, ResourceBundleOfTheLibraryUsesItsOwnTable) {
  const auto resources = directory_.path() / "App" / "FeedbackResources.bundle";
  feedbacktest::writeFile(resources / "Info.json",
                          R"({"CFBundleIdentifier": "com.veltra.FeedbackResources"})");
  // The only table present this time, so its name must be adopted. The non-English text under "en"
  // proves the string came from the file.
  feedbacktest::writeFile(resources / "strings/en/VSHFeedback.json", R"({"back": "Zurück"})");
  feedback_->handleLowMemoryWarning();
  EXPECT_EQ(feedback_->stringTableName(), "VSHFeedback");
  EXPECT_EQ(VSHFeedbackLocalizedString::backString(), "Zurück");
  // This key is not in the table, so the built-in text is used for it alone.
  EXPECT_EQ(VSHFeedbackLocalizedString::okString(), "OK");
}

}  // namespace
