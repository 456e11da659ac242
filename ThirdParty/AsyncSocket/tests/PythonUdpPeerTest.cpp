#include <gtest/gtest.h>

#include "ThirdParty/AsyncSocket/tests/UdpTestSupport.h"

namespace udptest {
namespace {

// The peer's output may be read partway through a line (unbuffered, it writes each printed
// word on its own): until the line is finished it reports nothing.
TEST(PythonUdpPeerTest, ALineReadInPartIsNotYetAReport) {
  const std::string line = "got 127.0.0.1 5353 6869\n";
  for (size_t cut = 0; cut < line.size(); ++cut) {
    SCOPED_TRACE("read up to " + std::to_string(cut));
    const std::string output = line + line.substr(0, cut);
    EXPECT_EQ(PythonUdpPeer::countLines(output, "got "), 1u);
    EXPECT_EQ(PythonUdpPeer::datagramsIn(output), (std::vector<std::string>{"127.0.0.1 5353 hi"}));
  }
  EXPECT_EQ(PythonUdpPeer::countLines("sent 2\nsent", "sent "), 1u);
}

}  // namespace
}  // namespace udptest
