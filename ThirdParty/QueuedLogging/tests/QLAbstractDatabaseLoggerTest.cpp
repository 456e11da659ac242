#include "ThirdParty/QueuedLogging/QLAbstractDatabaseLogger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "ThirdParty/QueuedLogging/QLLog.h"
#include "ThirdParty/QueuedLogging/QLLogMessage.h"
#include "ThirdParty/QueuedLogging/tests/QueuedLoggingTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/DispatchSemaphore.h"

namespace {

using logtest::kRealTimeout;

// Counts the storage hooks; the timed ones signal a semaphore.
class CountingDatabaseLogger : public QLAbstractDatabaseLogger {
 public:
  CountingDatabaseLogger() : QLAbstractDatabaseLogger("test.database") {}

  bool db_log(const QLLogMessage&) override {
    ++stored;
    return accepts;
  }
  void db_save() override {
    ++saves;
    saved.signal();
  }
  void db_delete() override {
    ++deletes;
    deleted.signal();
  }
  void db_saveAndDelete() override {
    ++saveAndDeletes;
    saved.signal();
  }

  // Hands records over the way QLLog does, on the logger's queue.
  void deliver(int count) {
    loggerQueue()->sync([&] {
      for (int i = 0; i < count; ++i) {
        logMessage(std::make_shared<const QLLogMessage>(std::make_shared<const std::string>("x"), 7,
                                                        4, 0, __FILE__, __func__, __LINE__));
      }
    });
  }
  // Waits until the logger's queue has run what is queued on it now.
  void settle() {
    loggerQueue()->sync([] {});
  }

  bool accepts = true;
  std::atomic<int> stored{0};
  std::atomic<int> saves{0};
  std::atomic<int> deletes{0};
  std::atomic<int> saveAndDeletes{0};
  platform::DispatchSemaphore saved{0};
  platform::DispatchSemaphore deleted{0};
};

class QLAbstractDatabaseLoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QLLog::addLogger(logger);
    QLLog::flushLog();
  }
  void TearDown() override {
    QLLog::removeAllLoggers();
    QLLog::flushLog();
  }

  platform::ScopedManualClock clock;
  std::shared_ptr<CountingDatabaseLogger> logger = std::make_shared<CountingDatabaseLogger>();
};

TEST_F(QLAbstractDatabaseLoggerTest, SavesWhenTheThresholdIsReached) {
  EXPECT_EQ(logger->saveThreshold(), 500u);
  logger->deliver(499);
  EXPECT_EQ(logger->saves, 0);
  logger->deliver(1);
  EXPECT_EQ(logger->saves, 1);

  // Lowering the threshold below what waits saves at once.
  logger->deliver(10);
  logger->setSaveThreshold(10);
  logger->setSaveThreshold(10);
  logger->settle();
  EXPECT_EQ(logger->saves, 2);
}

TEST_F(QLAbstractDatabaseLoggerTest, WithoutAThresholdOnlyTheTimerAndFlushesSave) {
  logger->setSaveThreshold(0);
  logger->deliver(600);
  EXPECT_EQ(logger->saves, 0);
  clock->advance(59);
  logger->settle();
  EXPECT_FALSE(logger->saved.wait(0.1));
  clock->advance(1);  // a minute after the first unsaved record
  ASSERT_TRUE(logger->saved.wait(kRealTimeout));
  EXPECT_EQ(logger->saves, 1);

  // The timer sleeps while nothing waits; a flush saves only what waits.
  clock->advance(300);
  logger->settle();
  QLLog::flushLog();
  EXPECT_EQ(logger->saves, 1);
  logger->deliver(1);
  QLLog::flushLog();
  EXPECT_EQ(logger->saves, 2);

  logger->setDeleteOnEverySave(true);
  logger->deliver(1);
  QLLog::flushLog();
  EXPECT_EQ(logger->saveAndDeletes, 1);
}

TEST_F(QLAbstractDatabaseLoggerTest, RecordsTheStorageRefusesAreNeverSaved) {
  logger->accepts = false;
  logger->setSaveThreshold(1);
  logger->deliver(5);
  clock->advance(120);
  logger->settle();
  QLLog::flushLog();
  EXPECT_EQ(logger->stored, 5);
  EXPECT_EQ(logger->saves, 0);
}

TEST_F(QLAbstractDatabaseLoggerTest, DeletesOldRecordsEveryInterval) {
  EXPECT_EQ(logger->deleteInterval(), 300);
  EXPECT_EQ(logger->maxAge(), 7 * 24 * 3600);
  clock->advance(300);
  ASSERT_TRUE(logger->deleted.wait(kRealTimeout));
  clock->advance(300);
  ASSERT_TRUE(logger->deleted.wait(kRealTimeout));

  // A shorter maximum age deletes at once; switching it off stops the timer.
  logger->setMaxAge(3600);
  ASSERT_TRUE(logger->deleted.wait(kRealTimeout));
  logger->setMaxAge(0);
  logger->settle();  // the setter runs on the logger's queue: let it stop the timer first
  clock->advance(900);
  logger->settle();
  EXPECT_FALSE(logger->deleted.wait(0.1));
  EXPECT_EQ(logger->deletes, 3);

  // Removing the logger saves what waits and stops the timers.
  logger->setMaxAge(60);
  ASSERT_TRUE(logger->deleted.wait(kRealTimeout));
  logger->deliver(3);
  QLLog::removeLogger(logger);
  QLLog::flushLog();
  EXPECT_EQ(logger->saves, 1);
  EXPECT_TRUE(logger->saved.wait(0));
  clock->advance(3600);
  logger->settle();
  EXPECT_FALSE(logger->deleted.wait(0.1));
  EXPECT_FALSE(logger->saved.wait(0.1));
}

}  // namespace
