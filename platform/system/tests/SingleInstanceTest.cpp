/*
 * Plays both sides of the single-instance protocol in one process: one claim becomes the running
 * instance, and later claims with the same id and folder hand it their URLs over a local socket.
 * Received groups arrive through a callback while the main run loop runs, so tests wait by running
 * that loop. Where a sender could block until the instance reads, it gets its own thread. Raw
 * sockets imitate what a well-behaved claim wouldn't do, a crashed instance and an oversized
 * message.
 */
#include "platform/system/SingleInstance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/core/RunLoop.h"

namespace platform {
namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  SingleInstanceTest() {
    char pattern[] = "/tmp/kb-instance-XXXXXX";
    root = ::mkdtemp(pattern);
    // This subfolder is not created here, so the first claim has to make it, with access for this
    // user only.
    directory = root + "/kestrelbox";
  }
  ~SingleInstanceTest() override { std::filesystem::remove_all(root); }

  // The returned claim must be kept for as long as the instance should run, because destroying its
  // instance ends it. The callback stores into this fixture, so the claim must not outlive the
  // test.
  SingleInstance::Claim claimAsRunning() {
    return SingleInstance::claim(
        "com.example.App", {}, [this](const auto& urls) { handOvers.push_back(urls); }, directory);
  }

  // Waits for a number of groups, not URLs: one claim's URLs arrive together as one group while
  // they fit into a hand-over.
  bool waitForHandOvers(std::size_t count) {
    return RunLoop::main().runUntil([&] { return handOvers.size() >= count; }, 10);
  }

  std::string root;
  std::string directory;
  std::vector<std::vector<std::string>> handOvers;
};

TEST_F(SingleInstanceTest, LaterStartsHandTheirUrlsToTheRunningInstance) {
  const auto running = claimAsRunning();
  ASSERT_TRUE(running.instance);
  EXPECT_FALSE(running.handedOver);
  struct stat info {};
  ASSERT_EQ(::stat(directory.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // The URL with a line break and the empty one are left out, and the other two arrive unchanged.
  // The claim still counts as handed over.
  const auto later = SingleInstance::claim(
      "com.example.App", {"kbtest:one", "kbtest:two\nthree", "", "kbtest:four?a=b&c=$(id)"}, {},
      directory);
  EXPECT_FALSE(later.instance);
  EXPECT_TRUE(later.handedOver);
  // A start without URLs also reaches the instance, which receives an empty group.
  const auto plain = SingleInstance::claim("com.example.App", {}, {}, directory);
  EXPECT_TRUE(plain.handedOver);

  ASSERT_TRUE(waitForHandOvers(2));
  // Sorted because the test does not depend on which of the two connections is served first; the
  // empty group sorts to the front.
  std::sort(handOvers.begin(), handOvers.end());
  EXPECT_EQ(handOvers[0], std::vector<std::string>{});
  EXPECT_EQ(handOvers[1], (std::vector<std::string>{"kbtest:one", "kbtest:four?a=b&c=$(id)"}));

  const auto other = SingleInstance::claim("com.example.Other", {}, {}, directory);
  EXPECT_TRUE(other.instance) << "each application runs once";
}

TEST_F(SingleInstanceTest, TheNextStartRunsOnceTheInstanceEndedOrCrashed) {
  auto first = claimAsRunning();
  ASSERT_TRUE(first.instance);
  // Ending the instance must free the name at once, so the next claim in the same process can take
  // it.
  first.instance.reset();
  auto second = claimAsRunning();
  ASSERT_TRUE(second.instance);
  second.instance.reset();

  // A crashed instance leaves its socket behind, with nobody listening.
  const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = directory + "/com.example.App.socket";
  std::strcpy(address.sun_path, path.c_str());
  // Bind creates the socket file, and closing the descriptor does not remove it. Connecting to it
  // is then refused, and a plain bind to the same path would fail, so the next claim has to
  // replace the file.
  ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(stale);
  const auto third = claimAsRunning();
  ASSERT_TRUE(third.instance);
  EXPECT_TRUE(SingleInstance::claim("com.example.App", {"kbtest:x"}, {}, directory).handedOver);
  ASSERT_TRUE(waitForHandOvers(1));
  EXPECT_EQ(handOvers[0], std::vector<std::string>{"kbtest:x"});
}

TEST_F(SingleInstanceTest, DropsAnOversizedHandOver) {
  const auto running = claimAsRunning();
  ASSERT_TRUE(running.instance);
  // Ten bytes above the maximum, sent in one connection without going through claim.
  const std::string flood(SingleInstance::kMaximumHandOverBytes + 10, 'x');
  const int raw = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, (directory + "/com.example.App.socket").c_str());
  ASSERT_EQ(::connect(raw, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Sends the flood, then waits until the instance has closed the connection: after that it
  // can deliver nothing more from it.
  std::atomic<bool> floodClosed{false};
  // Sending this much can block until the instance reads, and the instance is served by the run
  // loop on the main thread. Sending from there would leave both waiting.
  std::thread writer([&] {
    ::send(raw, flood.data(), flood.size(), MSG_NOSIGNAL);
    ::shutdown(raw, SHUT_WR);
    char byte;
    ::recv(raw, &byte, 1, 0);
    ::close(raw);
    floodClosed = true;
  });
  // Made while the flood's connection may still be open, to show that it does not keep a proper
  // hand-over from getting through.
  EXPECT_TRUE(SingleInstance::claim("com.example.App", {"kbtest:after"}, {}, directory).handedOver);
  const bool settled =
      RunLoop::main().runUntil([&] { return floodClosed && !handOvers.empty(); }, 10);
  // Joined before the assertion, because returning with a thread still joinable would end the
  // program.
  writer.join();
  ASSERT_TRUE(settled);
  ASSERT_EQ(handOvers.size(), 1u);
  EXPECT_EQ(handOvers[0], std::vector<std::string>{"kbtest:after"});
}

TEST_F(SingleInstanceTest, UrlsBeyondOneHandOverGoInFurtherOnesAndTheRestIsReported) {
  const auto running = claimAsRunning();
  ASSERT_TRUE(running.instance);
  std::vector<std::string> urls;
  // Each URL is 1024 bytes long, so this many take somewhat more than two full hand-overs and must
  // be split.
  const auto count = 2 * SingleInstance::kMaximumHandOverBytes / 1024 + 10;
  for (std::size_t i = 0; i < count; ++i) {
    std::string url = "kbtest:" + std::to_string(i) + "?";
    // The index in front makes each URL different, so a lost, repeated or misplaced one shows up
    // in the comparison below.
    urls.push_back(url + std::string(1024 - url.size(), 'q'));
  }
  // With its prefix it is 7 bytes over the maximum, so it can't fit even alone in a hand-over.
  const std::string tooLong = "kbtest:" + std::string(SingleInstance::kMaximumHandOverBytes, 'x');
  auto offered = urls;
  // The two URLs that can't be sent go into the middle, so that giving up at the first of them
  // would lose the second half.
  offered.insert(offered.begin() + static_cast<std::ptrdiff_t>(count / 2),
                 {tooLong, "kbtest:line\nbreak"});

  SingleInstance::Claim later;
  std::atomic<bool> done{false};
  // The claim may wait for the instance to read, so it runs beside the main loop that does the
  // reading. Its result is looked at only after the join.
  std::thread start([&] {
    later = SingleInstance::claim("com.example.App", offered, {}, directory);
    done = true;
  });
  const bool settled = RunLoop::main().runUntil([&] { return done.load(); }, 30);
  start.join();
  ASSERT_TRUE(settled);
  ASSERT_TRUE(RunLoop::main().runUntil(
      [&] {
        // Counts URLs across the groups, since how they are divided is left to the sender.
        std::size_t count = 0;
        for (const auto& group : handOvers) count += group.size();
        return count >= urls.size();
      },
      10));
  EXPECT_TRUE(later.handedOver);
  EXPECT_GT(handOvers.size(), 1u);
  std::vector<std::string> delivered;
  for (const auto& group : handOvers) delivered.insert(delivered.end(), group.begin(), group.end());
  EXPECT_EQ(delivered, urls) << "every URL arrives, in order";
  // Unsendable URLs are reported in the order they were offered, and they don't turn handedOver to
  // false.
  EXPECT_EQ(later.notHandedOver, (std::vector<std::string>{tooLong, "kbtest:line\nbreak"}));
}

TEST_F(SingleInstanceTest, RefusesBadIdsAndDirectoriesOthersCanEnter) {
  std::optional<Error> error;
  // The id becomes part of the socket's file name, so path separators, a leading dot, spaces and
  // an empty id are refused.
  for (const char* id : {"", "../evil", "a/b", ".hidden", "has space"}) {
    EXPECT_FALSE(SingleInstance::claim(id, {}, {}, directory, &error).instance) << id;
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), SingleInstance::kErrorDomain);
  }
  // The folder exists beforehand with mode 0755, which lets other users in. The claim refuses it
  // instead of tightening the mode, and neither runs nor hands over.
  std::filesystem::create_directories(directory);
  ::chmod(directory.c_str(), 0755);
  // Cleared so that the check below sees the error of this refusal and not one left from the loop.
  error.reset();
  EXPECT_FALSE(claimAsRunning().instance);
  EXPECT_FALSE(SingleInstance::claim("com.example.App", {}, {}, directory, &error).handedOver);
  EXPECT_TRUE(error);
  EXPECT_FALSE(SingleInstance::claim("com.example.App", {}, {}, "", &error).instance);
}

}  // namespace
}  // namespace platform
