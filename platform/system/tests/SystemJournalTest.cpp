/*
 * Takes the journal's side of a Unix datagram socket in a temporary directory and checks the exact
 * bytes that SystemJournal sends. The fixture binds the listener before a test runs, and receive()
 * takes one waiting datagram without blocking, so a missing entry shows as an empty string and not
 * as a hang.
 */
#include "platform/system/SystemJournal.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace platform {
namespace {

class SystemJournalTest : public ::testing::Test {
 protected:
  SystemJournalTest() {
    char pattern[] = "/tmp/kb-journal-XXXXXX";
    root = ::mkdtemp(pattern);
    socketPath = root + "/socket";
    listener = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socketPath.c_str());
    // Stored for the test to check, as ASSERT macros cannot be used in a constructor.
    bound = ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~SystemJournalTest() override {
    ::close(listener);
    std::filesystem::remove_all(root);
  }

  std::string receive() const {
    std::string datagram(4096, '\0');
    const ssize_t n = ::recv(listener, datagram.data(), datagram.size(), MSG_DONTWAIT);
    datagram.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return datagram;
  }

  std::string root;
  std::string socketPath;
  int listener = -1;
  bool bound = false;
};

TEST_F(SystemJournalTest, SendsOneDatagramOfFieldsPerEntry) {
  ASSERT_TRUE(bound);
  const SystemJournal journal(socketPath, "kbtest");
  EXPECT_TRUE(journal.send(3, "plain text"));
  EXPECT_EQ(receive(), "PRIORITY=3\nSYSLOG_IDENTIFIER=kbtest\nMESSAGE=plain text\n");
  // A value with a line break carries its length instead of ending at the break.
  EXPECT_TRUE(journal.send(9, "two\nlines"));
  // "two\nlines" has 3 + 1 + 5 = 9 bytes, written as eight bytes with the lowest first. The
  // explicit 8 keeps the zero bytes in the string.
  const std::string length("\x09\0\0\0\0\0\0\0", 8);
  EXPECT_EQ(receive(), "PRIORITY=7\nSYSLOG_IDENTIFIER=kbtest\nMESSAGE\n" + length + "two\nlines\n");
}

TEST_F(SystemJournalTest, NoJournalListeningTakesNothing) {
  EXPECT_FALSE(SystemJournal(root + "/missing", "kbtest").send(3, "lost"));
  ::close(listener);
  // Keeps the destructor from closing a descriptor number that may have been reused.
  listener = -1;
  EXPECT_FALSE(SystemJournal(socketPath, "kbtest").send(3, "lost")) << "a socket left behind";
}

}  // namespace
}  // namespace platform
