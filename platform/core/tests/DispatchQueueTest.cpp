#include "platform/core/DispatchQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/DispatchSemaphore.h"
#include "platform/core/RunLoop.h"

namespace {

using platform::DispatchQueue;
using platform::DispatchSemaphore;
using platform::RunLoop;

constexpr double kRealTimeout = 5;

class DispatchQueueTest : public ::testing::Test {
 protected:
  platform::ScopedManualClock clock;
  RunLoop& mainLoop = RunLoop::main();
  std::shared_ptr<DispatchQueue> serial = DispatchQueue::createSerial("test.serial");

  // Cancelled delays stay in the main loop's schedule until due; let them pass here.
  void TearDown() override { mainLoop.runFor(3600); }

  // Two round trips: the loop iteration that ran the first one has fired its due timers too.
  static void drain(DispatchQueue& queue) {
    queue.sync([] {});
    queue.sync([] {});
  }
};

TEST_F(DispatchQueueTest, MainQueueRunsOnTheMainLoopInOrderAndAfterFollowsTheClock) {
  auto main = DispatchQueue::main();
  EXPECT_TRUE(main->isCurrent());
  EXPECT_EQ(main, DispatchQueue::main());
  std::vector<int> order;
  main->after(2, [&] { order.push_back(3); });
  main->async([&] { order.push_back(1); });
  main->async([&] { order.push_back(2); });
  EXPECT_TRUE(order.empty());  // nothing runs before the loop does

  mainLoop.runFor(1.999);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  mainLoop.runFor(0.001);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(DispatchQueueTest, SerialQueueRunsInOrderOnItsOwnThread) {
  std::vector<int> order;
  std::atomic<int> concurrent{0};
  bool overlapped = false;
  std::thread::id thread;
  for (int i = 0; i < 100; ++i) {
    serial->async([&, i] {
      if (++concurrent > 1) overlapped = true;
      order.push_back(i);
      thread = std::this_thread::get_id();
      --concurrent;
    });
  }
  serial->sync([] {});
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
  EXPECT_FALSE(overlapped);
  EXPECT_NE(thread, std::this_thread::get_id());
  EXPECT_FALSE(serial->isCurrent());
  EXPECT_FALSE(serial->isConcurrent());
  EXPECT_EQ(serial->label(), "test.serial");
}

TEST_F(DispatchQueueTest, SyncOntoTheCurrentQueueRunsInline) {
  std::vector<int> order;
  serial->sync([&] {
    EXPECT_TRUE(serial->isCurrent());
    serial->sync([&] {
      order.push_back(1);
      serial->sync([&] { order.push_back(2); });
    });
    order.push_back(3);
  });
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

  bool ranOnMain = false;
  DispatchQueue::main()->sync([&] { ranOnMain = platform::isMainThread(); });
  EXPECT_TRUE(ranOnMain);
}

TEST_F(DispatchQueueTest, SyncFromATaskOntoAnotherSerialQueueSeesThatQueue) {
  auto other = DispatchQueue::createSerial("test.other");
  int key = 0;
  int marker = 0;
  serial->setSpecific(&key, &marker);
  EXPECT_EQ(serial->getSpecific(&key), &marker);
  EXPECT_EQ(DispatchQueue::currentSpecific(&key), nullptr);

  struct Seen {
    bool onSerial = false, onOther = false;
    const void* specific = nullptr;
  } outer, inner;
  serial->sync([&] {
    outer = {serial->isCurrent(), other->isCurrent(), DispatchQueue::currentSpecific(&key)};
    other->sync([&] {
      inner = {serial->isCurrent(), other->isCurrent(), DispatchQueue::currentSpecific(&key)};
    });
  });
  EXPECT_TRUE(outer.onSerial);
  EXPECT_FALSE(outer.onOther);
  EXPECT_EQ(outer.specific, &marker);
  EXPECT_FALSE(inner.onSerial);
  EXPECT_TRUE(inner.onOther);
  EXPECT_EQ(inner.specific, nullptr);

  // Marking a second queue with the same key makes work there count too.
  other->setSpecific(&key, &marker);
  const void* seen = nullptr;
  other->sync([&] { seen = DispatchQueue::currentSpecific(&key); });
  EXPECT_EQ(seen, &marker);
  other->setSpecific(&key, nullptr);
  other->sync([&] { seen = DispatchQueue::currentSpecific(&key); });
  EXPECT_EQ(seen, nullptr);
}

TEST_F(DispatchQueueTest, SerialQueueDelaysFollowTheManualClock) {
  DispatchSemaphore fired(0);
  std::atomic<int> count{0};
  serial->after(5, [&] {
    ++count;
    fired.signal();
  });
  clock->advance(4.9);
  drain(*serial);
  EXPECT_EQ(count, 0);
  clock->advance(0.1);
  ASSERT_TRUE(fired.wait(kRealTimeout));
  EXPECT_EQ(count, 1);
}

TEST_F(DispatchQueueTest, GlobalQueuesRunConcurrentlyOffTheMainThread) {
  const auto high = DispatchQueue::global(DispatchQueue::Priority::High);
  const auto low = DispatchQueue::global(DispatchQueue::Priority::Low);
  EXPECT_NE(high, DispatchQueue::global());
  EXPECT_EQ(low, DispatchQueue::global(DispatchQueue::Priority::Low));
  EXPECT_TRUE(high->isConcurrent());

  // Three tasks that each wait for all three to have started: only concurrent threads pass.
  constexpr int kTasks = 3;
  DispatchSemaphore started(0), release(0), finished(0);
  std::atomic<int> onQueue{0}, offMain{0};
  for (int i = 0; i < kTasks; ++i) {
    const auto& queue = i == 0 ? high : DispatchQueue::global();
    queue->async([&, queue] {
      if (queue->isCurrent()) ++onQueue;
      if (!platform::isMainThread()) ++offMain;
      started.signal();
      if (release.wait(kRealTimeout)) finished.signal();
    });
  }
  for (int i = 0; i < kTasks; ++i) ASSERT_TRUE(started.wait(kRealTimeout));
  for (int i = 0; i < kTasks; ++i) release.signal();
  for (int i = 0; i < kTasks; ++i) ASSERT_TRUE(finished.wait(kRealTimeout));
  EXPECT_EQ(onQueue, kTasks);
  EXPECT_EQ(offMain, kTasks);
}

TEST_F(DispatchQueueTest, WorkOnAGlobalQueueComesBackToMain) {
  bool backOnMain = false;
  int result = 0;
  DispatchQueue::global()->async([&] {
    const int computed = 42;
    DispatchQueue::main()->async([&, computed] {
      result = computed;
      backOnMain = platform::isMainThread() && DispatchQueue::main()->isCurrent();
    });
  });
  ASSERT_TRUE(mainLoop.runUntil([&] { return result != 0; }, kRealTimeout));
  EXPECT_TRUE(backOnMain);
}

TEST_F(DispatchQueueTest, GlobalQueueDelaysFollowTheManualClock) {
  DispatchSemaphore fired(0);
  std::atomic<bool> onGlobal{false};
  const auto global = DispatchQueue::global();
  global->after(3, [&] {
    onGlobal = global->isCurrent();
    fired.signal();
  });
  EXPECT_FALSE(fired.wait(0));
  clock->advance(3);
  ASSERT_TRUE(fired.wait(kRealTimeout));
  EXPECT_TRUE(onGlobal);
}

TEST_F(DispatchQueueTest, SyncOntoMainFromAnotherQueueWaitsForTheMainLoop) {
  std::atomic<bool> done{false};
  bool ranOnMain = false;
  serial->async([&] {
    DispatchQueue::main()->sync([&] { ranOnMain = platform::isMainThread(); });
    done = true;
    DispatchQueue::main()->async([] {});  // wakes the loop to look at the flag again
  });
  ASSERT_TRUE(mainLoop.runUntil([&] { return done.load(); }, kRealTimeout));
  EXPECT_TRUE(ranOnMain);
}

TEST_F(DispatchQueueTest, ReleasedSerialQueueFinishesItsQueuedWork) {
  auto queue = DispatchQueue::createSerial("test.released");
  DispatchSemaphore gate(0);
  std::atomic<int> ran{0};
  queue->async([&] { gate.wait(kRealTimeout); });
  for (int i = 0; i < 10; ++i) queue->async([&] { ++ran; });
  gate.signal();
  queue.reset();  // joins the thread once the queued work is done
  EXPECT_EQ(ran, 10);
}

TEST_F(DispatchQueueTest, QueueReleasedByItsOwnTaskEndsCleanly) {
  auto queue = DispatchQueue::createSerial("test.self");
  DispatchSemaphore done(0);
  queue->async([&done, q = std::move(queue)]() mutable {
    q.reset();  // the last reference goes on the queue's own thread
    done.signal();
  });
  ASSERT_TRUE(done.wait(kRealTimeout));
}

}  // namespace
