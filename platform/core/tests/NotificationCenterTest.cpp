/*
 * Checks delivery of notifications inside one process. An observer is registered under a name, and
 * optionally for one sender, and stays registered as long as its token lives; post then calls the
 * matching ones on the posting thread. The tests keep tokens in local variables for that reason,
 * and the later ones change registrations during a delivery, drop the center first, or post from
 * several threads.
 */
#include "platform/core/NotificationCenter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::Notification;
using platform::NotificationCenter;
using platform::NotificationToken;

struct Poster {
  int value = 0;
};

TEST(NotificationCenterTest, DeliversByNameInOrderOfRegistration) {
  NotificationCenter center;
  std::vector<std::string> seen;
  auto first = center.addObserver("A", [&](const Notification&) { seen.push_back("first A"); });
  // The empty name matches any notification, including "C" below, which nobody has asked for by
  // name. It takes its turn by order of registration, between the two observers of "A".
  auto any =
      center.addObserver("", [&](const Notification& n) { seen.push_back("any " + n.name()); });
  auto second = center.addObserver("A", [&](const Notification&) { seen.push_back("second A"); });
  auto other = center.addObserver("B", [&](const Notification&) { seen.push_back("B"); });

  center.post("A");
  EXPECT_EQ(seen, (std::vector<std::string>{"first A", "any A", "second A"}));
  seen.clear();
  center.post("C");
  EXPECT_EQ(seen, (std::vector<std::string>{"any C"}));
}

TEST(NotificationCenterTest, FiltersBySenderAndGivesTheSenderBackTyped) {
  NotificationCenter center;
  Poster mine{7};
  Poster theirs{9};
  std::vector<int> fromMine;
  std::vector<int> fromAnyone;
  // The filter goes by the address of the sender, so the post from theirs and the one without a
  // sender are both passed over.
  auto filtered = center.addObserver("changed", &mine, [&](const Notification& n) {
    fromMine.push_back(n.senderAs<Poster>()->value);
  });
  auto open = center.addObserver("changed", [&](const Notification& n) {
    const Poster* poster = n.senderAs<Poster>();
    // A post without a sender gives a null pointer here, recorded as -1.
    fromAnyone.push_back(poster ? poster->value : -1);
    EXPECT_EQ(n.senderAs<int>(), nullptr);  // wrong type reads as none
  });

  center.post("changed", &mine);
  center.post("changed", &theirs);
  center.post("changed");
  EXPECT_EQ(fromMine, (std::vector<int>{7}));
  EXPECT_EQ(fromAnyone, (std::vector<int>{7, 9, -1}));
}

TEST(NotificationCenterTest, CarriesUserInfo) {
  NotificationCenter center;
  std::optional<double> delay;
  auto token = center.addObserver("delay", [&](const Notification& n) {
    if (const double* value = n.userInfoValue<double>("interval")) delay = *value;
    // The value was stored as a double, and a request for another type finds nothing, even under
    // the right key.
    EXPECT_EQ(n.userInfoValue<std::string>("interval"), nullptr);
  });
  center.post("delay", {{"interval", 2.5}});
  EXPECT_EQ(delay, 2.5);
}

TEST(NotificationCenterTest, TokenRemovesObserverWhenResetMovedOrDestroyed) {
  NotificationCenter center;
  int calls = 0;
  auto count = [&](const Notification&) { ++calls; };
  {
    auto scoped = center.addObserver("N", count);
    center.post("N");
  }
  center.post("N");
  EXPECT_EQ(calls, 1);

  auto token = center.addObserver("N", count);
  NotificationToken moved = std::move(token);
  // The registration has gone over to the other token. It is still a single one, so the next post
  // raises the count by one, to 2.
  EXPECT_FALSE(token.isActive());
  EXPECT_TRUE(moved.isActive());
  center.post("N");
  EXPECT_EQ(calls, 2);
  moved = center.addObserver("other", count);  // assigning drops the old registration
  center.post("N");
  EXPECT_EQ(calls, 2);
  moved.reset();
  EXPECT_FALSE(moved.isActive());
}

TEST(NotificationCenterTest, ObserverRemovedDuringDeliveryIsNotToldButAddedOneWaits) {
  NotificationCenter center;
  std::vector<std::string> seen;
  // Both tokens are declared before the first observer because its callback captures them by
  // reference and changes them while a delivery is running.
  NotificationToken second;
  NotificationToken late;
  auto first = center.addObserver("N", [&](const Notification&) {
    seen.push_back("first");
    // The second observer is registered and would be next in this very delivery, but must no
    // longer be called.
    second.reset();
    // Without this check the second post would replace the late registration by a new one, which
    // would again have to wait, and "late" would never be seen.
    if (!late.isActive()) {
      late = center.addObserver("N", [&](const Notification&) { seen.push_back("late"); });
    }
  });
  second = center.addObserver("N", [&](const Notification&) { seen.push_back("second"); });

  center.post("N");
  EXPECT_EQ(seen, (std::vector<std::string>{"first"}));
  seen.clear();
  center.post("N");
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "late"}));
}

TEST(NotificationCenterTest, ObserverMayRemoveItselfWhileBeingTold) {
  NotificationCenter center;
  int calls = 0;
  NotificationToken self;
  self = center.addObserver("N", [&](const Notification&) {
    ++calls;
    // This drops the registration whose callback is running at the moment, so the delivery must
    // keep the callback alive until it returns.
    self.reset();
  });
  center.post("N");
  center.post("N");
  EXPECT_EQ(calls, 1);
}

TEST(NotificationCenterTest, TokenOutlivingItsCenterIsHarmless) {
  // The token is declared outside the block so that it outlives the center. After that it has to
  // read as inactive, and reset must do no harm.
  NotificationToken token;
  {
    NotificationCenter center;
    token = center.addObserver("N", [](const Notification&) {});
  }
  EXPECT_FALSE(token.isActive());
  token.reset();
}

TEST(NotificationCenterTest, DeliversOnThePostingThread) {
  NotificationCenter center;
  // It is written on the posting thread and read after the join, so it needs no lock.
  std::thread::id deliveredOn;
  auto token = center.addObserver(
      "N", [&](const Notification&) { deliveredOn = std::this_thread::get_id(); });
  std::thread::id posterId;
  std::thread poster([&] {
    posterId = std::this_thread::get_id();
    center.post("N");
  });
  poster.join();
  EXPECT_EQ(deliveredOn, posterId);
  EXPECT_NE(deliveredOn, std::this_thread::get_id());
}

TEST(NotificationCenterTest, ConcurrentPostsAndRegistrationsAreSafe) {
  NotificationCenter center;
  std::atomic<int> calls{0};
  auto steady = center.addObserver("N", [&](const Notification&) { ++calls; });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        // Each round adds an observer and drops it again while other threads are posting. These do
        // nothing, so only the steady observer counts: 4 threads times 200 posts make 800.
        auto churn = center.addObserver("N", [](const Notification&) {});
        center.post("N");
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(calls, 800);
}

TEST(NotificationCenterTest, DefaultCenterIsOneInstance) {
  EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}

}  // namespace
