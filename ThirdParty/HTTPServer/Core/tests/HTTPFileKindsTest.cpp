#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>

#include "HTTPServerTestSupport.h"
#include "ThirdParty/HTTPServer/Core/Responses/HTTPFileResponse.h"
#include "internal/HTTPDocumentRoot.h"

namespace {

using httptest::readResponse;
using httptest::ServerTest;
using kbtest::TcpTestPeer;

void makeFifo(const std::filesystem::path& path) {
  ASSERT_EQ(0, mkfifo(path.c_str(), 0600)) << path;
}

// Ends an open of the FIFO at path that waits for a writer, if there is one.
void releaseReaders(const std::filesystem::path& path) {
  const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
  if (writer >= 0) ::close(writer);
}

// Runs work on a thread of its own: whether it ended within a few seconds. When it did not (an
// open waits on the FIFO at fifo), a writer comes by so that it ends after all.
bool endsPromptly(const std::function<void()>& work, const std::filesystem::path& fifo) {
  auto done = std::async(std::launch::async, work);
  if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return true;
  releaseReaders(fifo);
  done.wait();
  return false;
}

// Serves "/raced/NAME" as the file NAME, but a FIFO (NAME.fifo) takes the file's place between
// the response's look at the file and its open, as a local user who can write in the root could
// arrange.
class RacedConnection : public httptest::TestConnection {
 protected:
  using TestConnection::TestConnection;
  std::shared_ptr<HTTPResponse> httpResponseForMethod(const std::string& method,
                                                      const std::string& uri) override {
    if (!uri.starts_with("/raced/")) return TestConnection::httpResponseForMethod(method, uri);
    const auto path = filePathForURI(uri.substr(6));
    auto response = path ? HTTPFileResponse::create(*path, weak_from_this()) : nullptr;
    if (response) std::filesystem::rename(*path + ".fifo", *path);
    return response;
  }
};

class FileKindsTest : public ServerTest {
 protected:
  static constexpr int kRaces = 8;

  void SetUp() override {
    ServerTest::SetUp();
    makeFifo(root / "pipe");
    server->setConnectionClass<RacedConnection>();
    startServer();
  }
  void TearDown() override {
    for (int i = 0; i < kRaces; ++i) releaseReaders(root / ("raced" + std::to_string(i) + ".txt"));
    ServerTest::TearDown();
  }
  std::optional<httptest::RawResponse> get(const std::string& path) {
    TcpTestPeer peer;
    EXPECT_TRUE(peer.connect(port));
    peer.send("GET " + path + " HTTP/1.1\r\nConnection: close\r\n\r\n");
    return readResponse(peer);
  }
  void expectPlainGetsServed() {
    const auto response = get("/ten.txt");
    ASSERT_TRUE(response);
    EXPECT_EQ("0123456789", response->body);
  }
};

// Only regular files are served, by the default response and by those made from a path alike.
TEST_F(FileKindsTest, NonRegularFilesAreNotFound) {
  for (const char* path : {"/pipe", "/async/pipe", "/dynamic/pipe"}) {
    const auto response = get(path);
    ASSERT_TRUE(response) << path;
    EXPECT_EQ(404, response->status()) << path;
  }
  expectPlainGetsServed();
}

// The open of a FIFO that took a served file's place does not wait for a writer: the server
// ends those responses and goes on serving everyone. There are more of them than the reactor has
// threads, which such opens would hold for good, one each.
TEST_F(FileKindsTest, FifosInFilesPlacesDoNotHoldTheServer) {
  std::vector<std::unique_ptr<TcpTestPeer>> peers;
  for (int i = 0; i < kRaces; ++i) {
    const std::string name = "raced" + std::to_string(i) + ".txt";
    writeFile(name, "raced file");
    makeFifo(root / (name + ".fifo"));
    auto& peer = *peers.emplace_back(std::make_unique<TcpTestPeer>());
    ASSERT_TRUE(peer.connect(port));
    // An idle connection's request reaches it on a reactor thread, which runs its work inline.
    const int writes = httptest::behaviour().writesHandled;
    peer.send("GET /ten.txt HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(readResponse(peer)) << name;
    ASSERT_TRUE(platform::RunLoop::main().runUntil(
        [&] { return httptest::behaviour().writesHandled > writes; }, 10));
    peer.send("GET /raced/" + name + " HTTP/1.1\r\n\r\n");
    // The FIFO has moved: the response opens it next.
    ASSERT_TRUE(platform::RunLoop::main().runUntil(
        [&] { return !std::filesystem::exists(root / (name + ".fifo")); }, 10))
        << name;
  }
  expectPlainGetsServed();
  for (const auto& peer : peers) {
    EXPECT_EQ(std::string::npos, peer->receiveUntilClosed(10).find("raced file"));
    EXPECT_TRUE(peer->waitForClose(0));
  }
}

// What the connection opens is a regular file or nothing, whatever stands at the path now.
TEST_F(FileKindsTest, OpeningInsideTheRootRefusesOtherKinds) {
  const std::string realRoot = std::filesystem::canonical(root).string();
  for (const char* name : {"pipe", "dir"}) {
    std::shared_ptr<platform::FileHandle> opened;
    EXPECT_TRUE(endsPromptly(
        [&] { opened = HTTPDocumentRoot::openInside((root / name).string(), realRoot); },
        root / name))
        << name;
    EXPECT_FALSE(opened) << name;
  }
}

// The file responses made from a path refuse a FIFO, whether it is there when they are made or
// takes the file's place before they open it.
TEST_F(FileKindsTest, FileResponsesFromAPathRefuseFifos) {
  using Make = std::function<std::shared_ptr<HTTPResponse>(const std::string&)>;
  const std::pair<const char*, Make> kinds[] = {
      {"file", [](const std::string& path) { return HTTPFileResponse::create(path, {}); }},
      {"async", [](const std::string& path) { return HTTPAsyncFileResponse::create(path, {}); }},
      {"dynamic",
       [](const std::string& path) { return HTTPDynamicFileResponse::create(path, {}, "%%", {}); }},
  };
  const std::string path = (root / "swapped.txt").string();
  for (const auto& [kind, make] : kinds) {
    EXPECT_FALSE(make((root / "pipe").string())) << kind;

    writeFile(path, "0123456789");
    const auto response = make(path);
    ASSERT_TRUE(response) << kind;
    makeFifo(path + ".fifo");
    std::filesystem::rename(path + ".fifo", path);
    HTTPResponse::Data data;
    EXPECT_TRUE(endsPromptly([&] { data = response->readDataOfLength(4); }, path)) << kind;
    EXPECT_FALSE(data) << kind;
    std::filesystem::remove(path);
  }
}

}  // namespace
