/*
 * Exercises read, write and timer sources delivering to the main queue and to serial queues. A
 * source starts suspended, so a test sets its handlers, resumes it and then causes an event by
 * writing bytes or moving the manual clock. For the main queue the test must also drive the loop;
 * for serial queues it waits on semaphores in real time. Readiness lasts while bytes or buffer
 * space remain, so handlers drain, suspend or cancel to stop further events.
 */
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
#include "platform/core/tests/CoreTestSupport.h"

namespace {

using platform::DispatchQueue;
using platform::DispatchSemaphore;
using platform::DispatchSource;
using platform::RunLoop;

using platform::coretest::kRealTimeout;

// Owns both ends of a pipe and closes each once, whether a test closes it early or the destructor
// does.
class Pipe {
 public:
  // Non-blocking, so draining an empty pipe returns at once instead of stalling the queue that
  // runs the handler.
  Pipe() { EXPECT_EQ(pipe2(fds_, O_NONBLOCK | O_CLOEXEC), 0); }
  ~Pipe() {
    closeReader();
    closeWriter();
  }
  int reader() const { return fds_[0]; }
  void write(const std::string& bytes) const {
    EXPECT_EQ(::write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Makes one read of at most 256 bytes. End of stream, an empty pipe and an error all give an
  // empty string, so a handler tells the end of the stream by its available count instead.
  std::string drain() const {
    char buffer[256];
    const ssize_t n = ::read(fds_[0], buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
  }
  void closeReader() { closeEnd(0); }
  void closeWriter() { closeEnd(1); }

 private:
  void closeEnd(int end) {
    // The -1 left behind turns a second close into a no-op; without it the destructor could close
    // a descriptor number that has since been reused.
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
    // Repeats while a pass returns true, because a handler can queue more work, such as a cancel
    // handler.
    while (mainLoop.runReady()) {
    }
  }
};

TEST_F(DispatchSourceTest, ReadSourceStartsSuspendedAndReportsBytesAvailable) {
  // Declared before the source, so it is destroyed after it and the descriptor stays open for as
  // long as the source exists.
  Pipe pipe;
  auto source = DispatchSource::createRead(pipe.reader(), main);
  std::vector<size_t> events;
  // At the end of the stream the descriptor stays readable: its owner lets the source go.
  source->setEventHandler([&](size_t available) {
    events.push_back(available);
    pipe.drain();
    if (available == 0) source->cancel();
  });
  // Written while the source is suspended: no event arrives, but the readiness is kept and all 5
  // bytes are reported after resume.
  pipe.write("hello");
  runMain();
  EXPECT_TRUE(events.empty());

  source->resume();
  runMain();
  EXPECT_EQ(events, (std::vector<size_t>{5}));

  // Suspensions are counted: two calls need two resumes, and the 3 new bytes are reported only
  // after the second.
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

  // The pipe is empty and its last writer is gone, so the event carries 0. The handler cancels on
  // that, which makes the cancel below a repeat without effect.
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
  // Never resumed, so the source is cancelled with its initial suspension in place. That holds
  // back events but not the cancel handler, and the second call does not make it run twice.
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
  // Counts who still holds a handler: both lambdas copy it, which makes three owners with this
  // one.
  auto captured = std::make_shared<int>(0);
  std::vector<std::string> order;
  source->setEventHandler([&, captured](size_t) {
    order.push_back("event");
    // The byte is left unread, so the pipe stays readable and a source that ignored the cancel
    // would report another event.
    source->cancel();  // the descriptor stays readable
  });
  source->setCancelHandler([&, captured] { order.push_back("cancel"); });
  source->resume();
  pipe.write("x");
  runMain();
  runMain();
  EXPECT_EQ(order, (std::vector<std::string>{"event", "cancel"}));
  // Back to one owner while the source itself is still alive, so cancellation released both
  // handlers and not the destructor.
  EXPECT_EQ(captured.use_count(), 1);
}

TEST_F(DispatchSourceTest, CancelHandlersRunInCancelOrderAndTheLastClosesTheDescriptor) {
  // A socket can be both read and written, so two sources can watch the same descriptor.
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds), 0);
  // One count per source. The descriptor may be closed only when neither source uses it, so the
  // cancel handler that brings this to 0 closes it.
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
  // A socket stays writable: once told, the writer waits.
  writer->setEventHandler([&](size_t) {
    order.push_back("writable");
    writer->suspend();
  });
  reader->setCancelHandler(makeCancel("read"));
  writer->setCancelHandler(makeCancel("write"));
  writer->resume();
  // The writer reports once and suspends itself; that entry is cleared so the later check sees
  // only cancellations.
  runMain();
  ASSERT_FALSE(order.empty());
  order.clear();
  writer->cancel();
  reader->cancel();  // never resumed
  // Each source carries one suspension, the writer's from its own handler and the reader's from
  // its creation; these calls balance them.
  writer->resume();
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
    // Waiting for each event before the next write keeps three writes as three events; otherwise
    // one event could cover several.
    ASSERT_TRUE(got.wait(kRealTimeout));
  }
  // Cancelling on the target queue cannot overlap a running event handler, so no event may follow
  // once this returns.
  queue->sync([&] { source->cancel(); });
  ASSERT_TRUE(cancelled.wait(kRealTimeout));
  pipe.write("late");
  // The two round trips give a wrongly delivered "late" event the chance to run before the count
  // is checked.
  queue->sync([] {});
  queue->sync([] {});
  EXPECT_EQ(events, 3);
  EXPECT_TRUE(onTarget);
}

// A queue that takes its source events inline stays serial: an idle queue runs the event (and
// what the event queues) at once on a reactor thread; a busy one gets it after its current work.
TEST_F(DispatchSourceTest, InlineSourceEventsStaySerialOnTheirQueue) {
  Pipe pipe;
  auto queue =
      DispatchQueue::createSerial("test.inline", DispatchQueue::SourceEvents::kInlineWhenIdle);
  auto source = DispatchSource::createRead(pipe.reader(), queue);
  DispatchSemaphore got(0), followed(0);
  std::atomic<bool> busy{false};
  std::atomic<bool> serial{true};
  std::vector<std::string> order;  // touched only on the queue
  source->setEventHandler([&](size_t) {
    // The busy flag is set only while the task below is running, so an event that sees it ran
    // beside that task.
    if (!queue->isCurrent() || platform::isMainThread() || busy) serial = false;
    order.push_back("event:" + pipe.drain());
    // Queued from inside the event, so it has to wait until the event handler has ended.
    queue->async([&] {
      order.push_back("follow-up");
      followed.signal();
    });
    got.signal();
  });
  source->resume();
  pipe.write("a");
  ASSERT_TRUE(got.wait(kRealTimeout));
  ASSERT_TRUE(followed.wait(kRealTimeout));

  queue->async([&] {
    busy = true;
    // Makes the pipe readable while the queue is occupied by this very task; the event has to wait
    // until the task returns.
    pipe.write("b");
    // A real wait: an event run beside this task would end it early.
    EXPECT_FALSE(got.wait(0.2));
    // Cleared before the task ends, so the event that follows it finds the flag down.
    busy = false;
  });
  ASSERT_TRUE(got.wait(kRealTimeout));
  ASSERT_TRUE(followed.wait(kRealTimeout));
  queue->sync([&] { source->cancel(); });
  EXPECT_TRUE(serial);
  // The list belongs to the queue, so it is read there too.
  queue->sync([&] {
    EXPECT_EQ(order, (std::vector<std::string>{"event:a", "follow-up", "event:b", "follow-up"}));
  });
}

TEST_F(DispatchSourceTest, TimerFollowsTheManualClockAndCoalescesMissedFires) {
  auto timer = DispatchSource::createTimer(main);
  std::vector<size_t> fires;
  std::vector<double> times;
  timer->setEventHandler([&](size_t count) {
    fires.push_back(count);
    times.push_back(RunLoop::now());
  });
  // The clock moves from 0 to 5, past the due time, without a fire because the source is still
  // suspended.
  timer->setTimer(2, 1, 0.1);
  mainLoop.runFor(5);
  EXPECT_TRUE(fires.empty());  // suspended until resumed

  // Set again at 5, so fires are due at 7 and then every second. The loop runs to 6.999 with no
  // fire and then to 9, giving 7, 8 and 9.
  timer->setTimer(2, 1, 0.1);
  timer->resume();
  mainLoop.runFor(1.999);
  EXPECT_TRUE(fires.empty());
  mainLoop.runFor(2.001);
  EXPECT_EQ(times, (std::vector<double>{7, 8, 9}));

  timer->suspend();
  // Moves the clock from 9 to 12.5. The three missed fires arrive after resume as a single event
  // with a count of 3.
  mainLoop.runFor(3.5);  // 10, 11 and 12 missed
  EXPECT_EQ(fires.size(), 3u);
  timer->resume();
  runMain();
  EXPECT_EQ(fires, (std::vector<size_t>{1, 1, 1, 3}));
  // Reaches 13: the schedule keeps its original beat and does not restart from the resume at 12.5.
  mainLoop.runFor(0.5);
  EXPECT_EQ(times.back(), 13);

  int cancels = 0;
  timer->setCancelHandler([&] { ++cancels; });
  timer->cancel();
  mainLoop.runFor(10);
  // Four events up to the resume and the one at 13 make five; ten more seconds after the cancel
  // add none.
  EXPECT_EQ(fires.size(), 5u);
  EXPECT_EQ(cancels, 1);
}

TEST_F(DispatchSourceTest, OneShotTimerAndRescheduling) {
  auto timer = DispatchSource::createTimer(main);
  std::vector<double> times;
  timer->setEventHandler([&](size_t) { times.push_back(RunLoop::now()); });
  // An interval of 0 means one fire: running to 10 gives a single entry, at 3.
  timer->setTimer(1, 0, 0);
  timer->resume();
  timer->setTimer(3, 0, 0);  // replaces the first schedule
  mainLoop.runFor(10);
  EXPECT_EQ(times, (std::vector<double>{3}));
  // A timer that has already fired can be set again without another resume. The clock stands at
  // 10, so that is the time recorded.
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
  // One second short of the due time of 30. The two round trips let a fire that came too early
  // show up before the poll.
  clock->advance(29);
  queue->sync([] {});
  queue->sync([] {});
  EXPECT_FALSE(fired.wait(0));
  clock->advance(1);
  ASSERT_TRUE(fired.wait(kRealTimeout));
  EXPECT_TRUE(onTarget);
  // Runs between handler calls on the timer's queue, so no handler is using the test's locals once
  // it returns.
  queue->sync([&] { timer->cancel(); });
}

TEST_F(DispatchSourceTest, DestroyedSourceStopsWithoutItsCancelHandler) {
  Pipe pipe;
  pipe.write("x");
  int events = 0, cancels = 0;
  {
    // Resumed with a byte waiting, but released before the loop runs. Destruction drops the event
    // and, unlike cancel, does not run the cancel handler.
    auto source = DispatchSource::createRead(pipe.reader(), main);
    source->setEventHandler([&](size_t) { ++events; });
    source->setCancelHandler([&] { ++cancels; });
    source->resume();
  }
  runMain();
  EXPECT_EQ(events, 0);
  EXPECT_EQ(cancels, 0);
}

// Read and write sources of one socket share the reactor's one entry for it, and each side of
// the socket pair works on its own serial queue: the client streams a payload and reads the
// echo, the other side writes back what it read. A write source is suspended while there is
// nothing to write and resumed when there is.
TEST_F(DispatchSourceTest, SourcesOnSerialQueuesEchoAStream) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds), 0);
  for (const int fd : fds) {
    // A small send buffer makes writes partial, so the write sources really have to suspend and
    // resume.
    const int size = 4096;  // many rounds of readiness
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  }
  constexpr size_t kTotal = 1 << 20;
  std::string payload(kTotal, '\0');
  // i * 7 alone repeats every 256 bytes; adding i >> 11 shifts the pattern by one every 2048
  // bytes. Index 0 gives 0 and index 2048 gives 1, so a lost or repeated block shows.
  for (size_t i = 0; i < kTotal; ++i) payload[i] = static_cast<char>(i * 7 + (i >> 11));

  // The member order matters: the queue and both sources are initialised from members declared
  // before them.
  struct Side {
    explicit Side(int fd, const char* label)
        : fd(fd),
          queue(DispatchQueue::createSerial(label)),
          reader(DispatchSource::createRead(fd, queue)),
          writer(DispatchSource::createWrite(fd, queue)) {}
    // Writes what is pending; the write source runs only while something is.
    void flush(std::string& pending) {
      while (!pending.empty()) {
        const ssize_t n = ::write(fd, pending.data(), pending.size());
        if (n <= 0) break;
        pending.erase(0, static_cast<size_t>(n));
      }
      // True only when the state has to change: nothing pending while the writer runs, or bytes
      // pending while it is suspended. Each suspend thus pairs with one resume, which matters
      // because an extra resume ends the process.
      if (pending.empty() == writing) {
        pending.empty() ? writer->suspend() : writer->resume();
        writing = !writing;
      }
    }
    std::string read() {
      char buffer[8192];
      // Takes at most 8192 bytes; anything left keeps the descriptor readable and brings another
      // event.
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }
    const int fd;
    const std::shared_ptr<DispatchQueue> queue;
    const std::shared_ptr<DispatchSource> reader, writer;
    bool writing = false;
    std::atomic<int> running{0};
  };
  Side client(fds[0], "test.client"), echo(fds[1], "test.echo");
  std::atomic<bool> offQueueOrOverlapping{false};
  const auto enter = [&](Side& side) {
    // A previous count other than 0 means that two handlers of the same side overlap.
    if (!side.queue->isCurrent() || side.running.fetch_add(1) != 0) offQueueOrOverlapping = true;
  };
  const auto leave = [](Side& side) { side.running.fetch_sub(1); };

  // The unsent and echoed bytes are touched only on the client's queue, and toEcho only on the
  // echo queue, so none of them needs a lock.
  std::string unsent = payload, echoed, toEcho;
  DispatchSemaphore done(0);
  client.writer->setEventHandler([&](size_t) {
    enter(client);
    client.flush(unsent);
    leave(client);
  });
  client.reader->setEventHandler([&](size_t) {
    enter(client);
    echoed += client.read();
    if (echoed.size() == kTotal) done.signal();
    leave(client);
  });
  echo.writer->setEventHandler([&](size_t) {
    enter(echo);
    echo.flush(toEcho);
    leave(echo);
  });
  echo.reader->setEventHandler([&](size_t) {
    enter(echo);
    toEcho += echo.read();
    // Writes back right away, so the write source is needed only for what the socket would not
    // take.
    echo.flush(toEcho);
    leave(echo);
  });
  echo.reader->resume();
  client.reader->resume();
  // The writers are not resumed at setup: this first flush starts the stream and resumes the
  // client's writer if bytes remain.
  client.queue->async([&] { client.flush(unsent); });
  ASSERT_TRUE(done.wait(kRealTimeout));
  EXPECT_FALSE(offQueueOrOverlapping);
  // Compared inside EXPECT_TRUE, so a mismatch does not print two strings of a megabyte each.
  client.queue->sync([&] { EXPECT_TRUE(echoed == payload); });

  DispatchSemaphore cancelled(0);
  for (Side* side : {&client, &echo}) {
    side->queue->sync([&] {
      for (const auto& source : {side->reader, side->writer}) {
        source->setCancelHandler([&] { cancelled.signal(); });
        source->cancel();
      }
    });
  }
  // Two sides with two sources each give four signals. The descriptors may be closed only after
  // all of them, when no source uses them any more.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(cancelled.wait(kRealTimeout));
  close(fds[0]);
  close(fds[1]);
}

using DispatchSourceDeathTest = DispatchSourceTest;

TEST_F(DispatchSourceDeathTest, ResumingMoreThanSuspendedIsAProgrammingError) {
  auto timer = DispatchSource::createTimer(main);
  // Uses up the one suspension a source is created with, so the next resume has nothing to
  // balance. That one runs in a child process, which leaves this timer usable for the cancel.
  timer->resume();
  EXPECT_DEATH(timer->resume(), "Dispatch source resumed more often than suspended");
  timer->cancel();
}

}  // namespace

namespace {

TEST_F(DispatchSourceTest, ReadinessUsedUpByAnEarlierHandlerIsNotReportedAsEndOfStream) {
  // Two sources watch one descriptor, and a single byte makes both ready. The first handler takes
  // the byte, so the second finds 0 available although the writer is still open, and its event
  // must be dropped.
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
