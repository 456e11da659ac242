#include "platform/core/DispatchSource.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/DispatchSemaphore.h"
#include "platform/core/RunLoop.h"

namespace {

using platform::DispatchQueue;
using platform::DispatchSemaphore;
using platform::DispatchSource;
using platform::RunLoop;

constexpr double kRealTimeout = 5;

class Pipe {
 public:
  Pipe() { EXPECT_EQ(pipe2(fds_, O_NONBLOCK | O_CLOEXEC), 0); }
  ~Pipe() {
    closeReader();
    closeWriter();
  }
  int reader() const { return fds_[0]; }
  void write(const std::string& bytes) const {
    EXPECT_EQ(::write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  std::string drain() const {
    char buffer[256];
    const ssize_t n = ::read(fds_[0], buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
  }
  void closeReader() { closeEnd(0); }
  void closeWriter() { closeEnd(1); }

 private:
  void closeEnd(int end) {
    if (fds_[end] >= 0) close(fds_[end]);
    fds_[end] = -1;
  }
  int fds_[2] = {-1, -1};
};

class DispatchSourceTest : public ::testing::Test {
 protected:
  platform::ScopedManualClock clock;
  RunLoop& mainLoop = RunLoop::main();
  std::shared_ptr<DispatchQueue> main = DispatchQueue::main();

  // Cancelled delays stay in the main loop's schedule until due; let them pass here.
  void TearDown() override { mainLoop.runFor(3600); }
  void runMain() {
    while (mainLoop.runReady()) {
    }
  }
};

TEST_F(DispatchSourceTest, ReadSourceStartsSuspendedAndReportsBytesAvailable) {
  Pipe pipe;
  auto source = DispatchSource::createRead(pipe.reader(), main);
  std::vector<size_t> events;
  source->setEventHandler([&](size_t available) {
    events.push_back(available);
    pipe.drain();
  });
  pipe.write("hello");
  runMain();
  EXPECT_TRUE(events.empty());

  source->resume();
  runMain();
  EXPECT_EQ(events, (std::vector<size_t>{5}));

  source->suspend();
  source->suspend();
  pipe.write("abc");
  runMain();
  source->resume();
  runMain();
  EXPECT_EQ(events.size(), 1u);  // still suspended once
  source->resume();
  runMain();
  EXPECT_EQ(events, (std::vector<size_t>{5, 3}));

  pipe.closeWriter();
  runMain();
  EXPECT_EQ(events, (std::vector<size_t>{5, 3, 0}));  // end of stream
  source->cancel();
  runMain();
}

TEST_F(DispatchSourceTest, CancelWhileSuspendedStillRunsTheCancelHandlerOnce) {
  Pipe pipe;
  pipe.write("x");
  auto source = DispatchSource::createRead(pipe.reader(), main);
  int events = 0, cancels = 0;
  source->setEventHandler([&](size_t) { ++events; });
  source->setCancelHandler([&] { ++cancels; });
  source->cancel();
  source->cancel();
  EXPECT_TRUE(source->isCancelled());
  EXPECT_EQ(cancels, 0);  // runs on the target queue, not inside cancel()
  runMain();
  EXPECT_EQ(cancels, 1);

  source->resume();  // balancing the initial suspension after a cancel is harmless
  runMain();
  EXPECT_EQ(events, 0);
  EXPECT_EQ(cancels, 1);
}

TEST_F(DispatchSourceTest, NoEventAfterCancelAndHandlersAreReleased) {
  Pipe pipe;
  auto source = DispatchSource::createRead(pipe.reader(), main);
  auto captured = std::make_shared<int>(0);
  std::vector<std::string> order;
  source->setEventHandler([&, captured](size_t) {
    order.push_back("event");
    source->cancel();  // the descriptor stays readable
  });
  source->setCancelHandler([&, captured] { order.push_back("cancel"); });
  source->resume();
  pipe.write("x");
  runMain();
  runMain();
  EXPECT_EQ(order, (std::vector<std::string>{"event", "cancel"}));
  EXPECT_EQ(captured.use_count(), 1);
}

TEST_F(DispatchSourceTest, CancelHandlersRunInCancelOrderAndTheLastClosesTheDescriptor) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds), 0);
  auto counter = std::make_shared<int>(2);
  std::vector<std::string> order;
  auto makeCancel = [&, counter, fd = fds[0]](std::string name) {
    return [&, counter, fd, name] {
      order.push_back(name);
      if (--*counter == 0) {
        close(fd);
        order.push_back("closed");
      }
    };
  };
  auto reader = DispatchSource::createRead(fds[0], main);
  auto writer = DispatchSource::createWrite(fds[0], main);
  writer->setEventHandler([&](size_t) { order.push_back("writable"); });
  reader->setCancelHandler(makeCancel("read"));
  writer->setCancelHandler(makeCancel("write"));
  writer->resume();
  runMain();
  ASSERT_FALSE(order.empty());
  order.clear();
  writer->cancel();
  reader->cancel();  // never resumed
  reader->resume();
  writer.reset();
  reader.reset();  // queued cancellations keep the sources alive
  runMain();
  EXPECT_EQ(order, (std::vector<std::string>{"write", "read", "closed"}));
  close(fds[1]);
}

TEST_F(DispatchSourceTest, EventsArriveOnlyOnTheTargetQueue) {
  Pipe pipe;
  auto queue = DispatchQueue::createSerial("test.source");
  auto source = DispatchSource::createRead(pipe.reader(), queue);
  DispatchSemaphore got(0), cancelled(0);
  std::atomic<bool> onTarget{true};
  std::atomic<int> events{0};
  source->setEventHandler([&](size_t) {
    if (!queue->isCurrent() || platform::isMainThread()) onTarget = false;
    pipe.drain();
    ++events;
    got.signal();
  });
  source->setCancelHandler([&] {
    if (!queue->isCurrent()) onTarget = false;
    cancelled.signal();
  });
  source->resume();
  for (int i = 0; i < 3; ++i) {
    pipe.write("ping");
    ASSERT_TRUE(got.wait(kRealTimeout));
  }
  queue->sync([&] { source->cancel(); });
  ASSERT_TRUE(cancelled.wait(kRealTimeout));
  pipe.write("late");
  queue->sync([] {});
  queue->sync([] {});
  EXPECT_EQ(events, 3);
  EXPECT_TRUE(onTarget);
}

TEST_F(DispatchSourceTest, TimerFollowsTheManualClockAndCoalescesMissedFires) {
  auto timer = DispatchSource::createTimer(main);
  std::vector<size_t> fires;
  std::vector<double> times;
  timer->setEventHandler([&](size_t count) {
    fires.push_back(count);
    times.push_back(RunLoop::now());
  });
  timer->setTimer(2, 1, 0.1);
  mainLoop.runFor(5);
  EXPECT_TRUE(fires.empty());  // suspended until resumed

  timer->setTimer(2, 1, 0.1);
  timer->resume();
  mainLoop.runFor(1.999);
  EXPECT_TRUE(fires.empty());
  mainLoop.runFor(2.001);
  EXPECT_EQ(times, (std::vector<double>{7, 8, 9}));

  timer->suspend();
  mainLoop.runFor(3.5);  // 10, 11 and 12 missed
  EXPECT_EQ(fires.size(), 3u);
  timer->resume();
  runMain();
  EXPECT_EQ(fires, (std::vector<size_t>{1, 1, 1, 3}));
  mainLoop.runFor(0.5);
  EXPECT_EQ(times.back(), 13);

  int cancels = 0;
  timer->setCancelHandler([&] { ++cancels; });
  timer->cancel();
  mainLoop.runFor(10);
  EXPECT_EQ(fires.size(), 5u);
  EXPECT_EQ(cancels, 1);
}

TEST_F(DispatchSourceTest, OneShotTimerAndRescheduling) {
  auto timer = DispatchSource::createTimer(main);
  std::vector<double> times;
  timer->setEventHandler([&](size_t) { times.push_back(RunLoop::now()); });
  timer->setTimer(1, 0, 0);
  timer->resume();
  timer->setTimer(3, 0, 0);  // replaces the first schedule
  mainLoop.runFor(10);
  EXPECT_EQ(times, (std::vector<double>{3}));
  timer->setTimer(0, 0, 0);  // a zero delay fires at once
  runMain();
  EXPECT_EQ(times, (std::vector<double>{3, 10}));
  timer->cancel();
}

TEST_F(DispatchSourceTest, TimerOnASerialQueueFiresWhenTheClockAdvances) {
  auto queue = DispatchQueue::createSerial("test.timer");
  auto timer = DispatchSource::createTimer(queue);
  DispatchSemaphore fired(0);
  std::atomic<bool> onTarget{false};
  timer->setEventHandler([&](size_t) {
    onTarget = queue->isCurrent();
    fired.signal();
  });
  timer->setTimer(30, 0, 0);
  timer->resume();
  clock->advance(29);
  queue->sync([] {});
  queue->sync([] {});
  EXPECT_FALSE(fired.wait(0));
  clock->advance(1);
  ASSERT_TRUE(fired.wait(kRealTimeout));
  EXPECT_TRUE(onTarget);
  queue->sync([&] { timer->cancel(); });
}

TEST_F(DispatchSourceTest, DestroyedSourceStopsWithoutItsCancelHandler) {
  Pipe pipe;
  pipe.write("x");
  int events = 0, cancels = 0;
  {
    auto source = DispatchSource::createRead(pipe.reader(), main);
    source->setEventHandler([&](size_t) { ++events; });
    source->setCancelHandler([&] { ++cancels; });
    source->resume();
  }
  runMain();
  EXPECT_EQ(events, 0);
  EXPECT_EQ(cancels, 0);
}

using DispatchSourceDeathTest = DispatchSourceTest;

TEST_F(DispatchSourceDeathTest, ResumingMoreThanSuspendedIsAProgrammingError) {
  auto timer = DispatchSource::createTimer(main);
  timer->resume();
  EXPECT_DEATH(timer->resume(), "Dispatch source resumed more often than suspended");
  timer->cancel();
}

}  // namespace

namespace {

TEST_F(DispatchSourceTest, ReadinessUsedUpByAnEarlierHandlerIsNotReportedAsEndOfStream) {
  Pipe pipe;
  auto first = DispatchSource::createRead(pipe.reader(), main);
  auto second = DispatchSource::createRead(pipe.reader(), main);
  std::vector<size_t> firstEvents, secondEvents;
  first->setEventHandler([&](size_t available) {
    firstEvents.push_back(available);
    pipe.drain();
  });
  second->setEventHandler([&](size_t available) { secondEvents.push_back(available); });
  first->resume();
  second->resume();
  pipe.write("x");
  runMain();
  EXPECT_EQ(firstEvents, (std::vector<size_t>{1}));
  EXPECT_TRUE(secondEvents.empty());  // a 0 here would read as end of stream
  first->cancel();
  second->cancel();
  runMain();
}

}  // namespace
