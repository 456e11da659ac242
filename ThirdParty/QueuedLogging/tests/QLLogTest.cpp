/*
 * Drives the process-wide QLLog with recording loggers and checks delivery order, queue use, the
 * limit on undelivered records, flushing at termination and formatter changes. Records pass from
 * the caller through the logging queue to each logger's own queue, so the tests call flushLog or
 * log synchronously before reading what arrived. Loggers are shared state, which the fixture
 * clears after each of its tests. The remaining tests cover the message object, the file name
 * helper and per-class log levels without any logger.
 */
#include "ThirdParty/QueuedLogging/QLLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ThirdParty/QueuedLogging/QLAbstractLogger.h"
#include "ThirdParty/QueuedLogging/QLFileNameFromPath.h"
#include "ThirdParty/QueuedLogging/QLLogFormatter.h"
#include "ThirdParty/QueuedLogging/QLLogMessage.h"
#include "ThirdParty/QueuedLogging/tests/QueuedLoggingTestSupport.h"
#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/DispatchSemaphore.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ThreadIdentity.h"

namespace {

using logtest::kRealTimeout;

// Records what QLLog asks of it, and on which queue.
class RecordingLogger : public QLAbstractLogger {
 public:
  explicit RecordingLogger(std::string name = "test.recording") : QLAbstractLogger(name) {}

  void logMessage(const std::shared_ptr<const QLLogMessage>& message) override {
    // The gate is waited on before the mutex is taken, so received() stays usable while a delivery
    // is held up.
    if (gate) gate->wait();
    std::lock_guard lock(mutex);
    texts.push_back(*message->logMsg());
    // Once false it stays false, so a single record delivered on the wrong queue shows at the end.
    onOwnQueue = onOwnQueue && isOnLoggerQueue();
  }
  void didAddLogger() override { added = QLLog::loggingQueue()->isCurrent(); }
  void willRemoveLogger() override { ++removals; }
  // A flush on the wrong queue adds 1000, so an expected total of 1 or 2 proves both the count and
  // the queue.
  void flush() override { flushes += isOnLoggerQueue() ? 1 : 1000; }

  std::vector<std::string> received() {
    std::lock_guard lock(mutex);
    return texts;
  }

  std::shared_ptr<platform::DispatchSemaphore> gate;
  std::mutex mutex;
  std::vector<std::string> texts;
  bool onOwnQueue = true;
  std::atomic<bool> added{false};
  std::atomic<int> removals{0};
  std::atomic<int> flushes{0};
};

class QLLogTest : public ::testing::Test {
 protected:
  // Flushing after the removal waits until it has taken effect, so no logger of one test hears the
  // next.
  void TearDown() override {
    QLLog::removeAllLoggers();
    QLLog::flushLog();
  }
  static void logInfo(const std::string& text, bool asynchronous = true) {
    // The text is passed as an argument to "%@", so percent signs in it are not read as format
    // directives.
    QLLog::log(asynchronous, 7, 4, 80, __FILE__, __func__, __LINE__, "%@", text);
  }
};

TEST_F(QLLogTest, EveryLoggerGetsEveryRecordInOrderOnItsOwnQueue) {
  const auto a = std::make_shared<RecordingLogger>("test.a");
  const auto b = std::make_shared<RecordingLogger>("test.b");
  QLLog::addLogger(a);
  QLLog::addLogger(b);
  // A null logger must be ignored; the records and the flush below still have to reach the other
  // two.
  QLLog::addLogger(nullptr);
  std::vector<std::string> expected;
  for (int i = 0; i < 200; ++i) {
    expected.push_back(std::to_string(i));
    logInfo(expected.back());
  }
  // Blocks until all 200 records are delivered and also flushes each logger once, which the counts
  // below rely on.
  QLLog::flushLog();
  EXPECT_EQ(a->received(), expected);
  EXPECT_EQ(b->received(), expected);
  EXPECT_TRUE(a->onOwnQueue && b->onOwnQueue);
  EXPECT_TRUE(a->added && b->added);
  EXPECT_EQ(a->flushes, 1);
  EXPECT_EQ(b->flushes, 1);

  // Synchronous logging returns after delivery; a removed logger gets nothing more.
  QLLog::removeLogger(a);
  // This record is logged after the removal was requested, so it reaches only b, and a stays at
  // 200.
  logInfo("sync", false);
  EXPECT_EQ(b->received().back(), "sync");
  EXPECT_EQ(a->received().size(), 200u);
  EXPECT_EQ(a->removals, 1);
  // Removing again (no longer listed) still says goodbye.
  QLLog::removeLogger(a);
  // Waits for the second removal to run before its count is read.
  QLLog::flushLog();
  EXPECT_EQ(a->removals, 2);
}

TEST_F(QLLogTest, NothingIsWrittenForANullFormatAndWithoutLoggers) {
  const auto logger = std::make_shared<RecordingLogger>();
  QLLog::log(true, 7, 4, 80, __FILE__, __func__, __LINE__, nullptr);
  QLLog::flushLog();
  // With nobody listening, records pass through and free their slots: more than the limit go
  // through without blocking.
  for (int i = 0; i < QLLog::kMaxMessagesInFlight + 10; ++i) logInfo("dropped");
  QLLog::flushLog();
  // Added only after the earlier records have drained: receiving just "seen" shows that they were
  // not kept for a later logger.
  QLLog::addLogger(logger);
  logInfo("seen", false);
  EXPECT_EQ(logger->received(), (std::vector<std::string>{"seen"}));
}

TEST_F(QLLogTest, AtMostAThousandRecordsAreInFlight) {
  const auto logger = std::make_shared<RecordingLogger>();
  // Starting at zero, the gate holds the very first delivery, so no record completes and every
  // slot stays taken.
  logger->gate = std::make_shared<platform::DispatchSemaphore>(0);
  QLLog::addLogger(logger);
  // Takes exactly the last free slot; one more call here would block the test's own thread, hence
  // the producer thread below.
  for (int i = 0; i < QLLog::kMaxMessagesInFlight; ++i) logInfo("held");

  platform::DispatchSemaphore returned(0);
  std::thread producer([&] {
    logInfo("one too many");
    returned.signal();
  });
  EXPECT_FALSE(returned.wait(0.3));  // blocked while a thousand are undelivered
  logger->gate->signal();            // one delivery ends
  // The single signal lets one record finish, and the slot it frees is what unblocks the producer.
  EXPECT_TRUE(returned.wait(kRealTimeout));
  producer.join();
  // The limit plus one records were logged and one was already released, so exactly the limit
  // remains. With fewer signals flushLog would wait forever.
  for (int i = 0; i < QLLog::kMaxMessagesInFlight; ++i) logger->gate->signal();
  QLLog::flushLog();
  EXPECT_EQ(logger->received().size(), static_cast<size_t>(QLLog::kMaxMessagesInFlight + 1));
}

TEST_F(QLLogTest, TerminationFlushesEveryLogger) {
  const auto logger = std::make_shared<RecordingLogger>();
  QLLog::addLogger(logger);
  QLLog::flushLog();
  ASSERT_EQ(logger->flushes, 1);
  platform::NotificationCenter::defaultCenter().post(
      platform::kApplicationWillTerminateNotification);
  // Read straight after the post with no wait between, so the flush must be finished before post
  // returns.
  EXPECT_EQ(logger->flushes, 2);
}

// Serves only as a distinct object to set and read back; the test does not check its output.
class FixedFormatter : public QLLogFormatter {
 public:
  std::shared_ptr<const std::string> formatLogMessage(const QLLogMessage& message) override {
    return std::make_shared<const std::string>("formatted " + *message.logMsg());
  }
};

TEST_F(QLLogTest, FormatterChangesGoThroughTheLoggingQueue) {
  const auto logger = std::make_shared<RecordingLogger>();
  EXPECT_EQ(logger->logFormatter(), nullptr);
  const auto formatter = std::make_shared<FixedFormatter>();
  logger->setLogFormatter(formatter);
  EXPECT_EQ(logger->logFormatter(), formatter);  // queued ahead of the read
  std::shared_ptr<QLLogFormatter> inside;
  // On the logger's own queue both calls must act directly: waiting there for a block queued
  // behind the running one would deadlock.
  logger->loggerQueue()->sync([&] {
    logger->setLogFormatter(nullptr);  // at once on the logger's own queue
    inside = logger->logFormatter();
  });
  EXPECT_EQ(inside, nullptr);
}

TEST(QLLogMessageTest, RecordsItsSourceAndMakesDerivedTexts) {
  // With time standing still, the timestamp can be compared exactly instead of within a tolerance.
  platform::ScopedManualClock clock;
  const auto text = std::make_shared<const std::string>("text");
  const QLLogMessage message(text, 7, 1, 80, "/src/dir.v2/HTTPConnection.cpp", "start", 42);
  // Compares the pointers, so the message must share the caller's string and not hold a copy.
  EXPECT_EQ(message.logMsg(), text);
  EXPECT_EQ(message.logLevel(), 7);
  EXPECT_EQ(message.logFlag(), 1);
  EXPECT_EQ(message.logContext(), 80);
  EXPECT_EQ(message.lineNumber(), 42);
  EXPECT_EQ(message.timestamp(), clock->now());
  EXPECT_EQ(message.machThreadID(), platform::currentKernelThreadId());
  EXPECT_EQ(message.threadID(), platform::format("%x", platform::currentKernelThreadId()));
  // The dot in "dir.v2" must not be taken for the start of the extension.
  EXPECT_EQ(message.fileName(), "HTTPConnection");
  EXPECT_EQ(message.methodName(), "start");
  // A null path or function gives an absent name, which differs from an empty one.
  const QLLogMessage anonymous(text, 7, 1, 80, nullptr, nullptr, 1);
  EXPECT_FALSE(anonymous.methodName());
  EXPECT_FALSE(anonymous.fileName());
}

TEST(QLFileNameFromPathTest, CutsDirectoryAndLastExtension) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"/src/Core/HTTPConnection.m", "HTTPConnection"},
      {"/a.b/c.d/Makefile", "Makefile"},
      {"plain", "plain"},
      {"archive.tar.gz", "archive.tar"},
      {"/dir/", ""},
  };
  // Only the last extension goes, so "archive.tar.gz" keeps ".tar", and dots in directories do not
  // count. A trailing slash leaves a name that is present but empty.
  for (const auto& c : cases) EXPECT_EQ(QLFileNameFromPath(c.path), c.name) << c.path;
  EXPECT_FALSE(QLFileNameFromPath(nullptr));
  // A view of the path's own bytes, not a copy.
  const char* path = "/x/Name.cpp";
  // The name starts after the three bytes of "/x/". As a view it is valid only while the path's
  // own bytes are.
  EXPECT_EQ(QLFileNameFromPath(path)->data(), path + 3);
}

// The static level is the class's whole state, so the tests can see whether a setter reached it.
struct Levelled {
  static int ddLogLevel() { return level; }
  static void ddSetLogLevel(int value) { level = value; }
  static inline int level = 3;
};
struct Unlevelled {};

TEST(QLLogClassLevelsTest, OnlyClassesWithBothAccessorsTakePart) {
  // Checked while compiling: whether a class takes part depends on its accessors, not on
  // registration at run time.
  static_assert(QLLog::isRegisteredClass<Levelled>());
  static_assert(!QLLog::isRegisteredClass<Unlevelled>());
  EXPECT_EQ(QLLog::logLevelForClass<Unlevelled>(), -1);
  QLLog::setLogLevelForClass<Unlevelled>(7);  // ignored
  QLLog::setLogLevelForClass<Levelled>(7);
  EXPECT_EQ(QLLog::logLevelForClass<Levelled>(), 7);

  // Having the accessors is not enough for lookup by name; until registerClass links the name to
  // the type, the answer is -1.
  EXPECT_EQ(QLLog::logLevelForClassWithName("Levelled"), -1);
  QLLog::registerClass<Levelled>("Levelled");
  // Compares the entire registry, so another class registered earlier in the same process would
  // make this fail.
  EXPECT_EQ(QLLog::registeredClassNames(), (std::vector<std::string>{"Levelled"}));
  // Setting by name reaches the same static member as setting by type, taking it from 7 to 1. The
  // unknown name next to it changes nothing.
  QLLog::setLogLevelForClassWithName(1, "Levelled");
  QLLog::setLogLevelForClassWithName(5, "Unknown");
  EXPECT_EQ(QLLog::logLevelForClassWithName("Levelled"), 1);
  EXPECT_EQ(Levelled::level, 1);
}

}  // namespace
