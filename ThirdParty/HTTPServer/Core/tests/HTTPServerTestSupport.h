/*
 * Gives the server tests their common ground: a fixture with a temporary document root, a
 * connection class with test hooks, WebSockets and responses with special behaviour, and a reader
 * for raw replies. ServerTest creates the server in SetUp but does not start it, so a test can
 * change settings before startServer. The server makes a TestConnection for each client, which
 * picks a response or WebSocket by URI. Connections and tests share the one object from
 * behaviour(): tests set its switches and watch its counters, and SetUp resets it.
 */
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ThirdParty/HTTPServer/Core/HTTPConnection.h"
#include "ThirdParty/HTTPServer/Core/HTTPServer.h"
#include "ThirdParty/HTTPServer/Core/Responses/HTTPAsyncFileResponse.h"
#include "ThirdParty/HTTPServer/Core/Responses/HTTPDataResponse.h"
#include "ThirdParty/HTTPServer/Core/Responses/HTTPDynamicFileResponse.h"
#include "ThirdParty/HTTPServer/Core/Responses/HTTPRedirectResponse.h"
#include "ThirdParty/HTTPServer/Core/WebSocket.h"
#include "platform/core/RunLoop.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/TcpTestPeer.h"

namespace httptest {

struct TestBehaviour;
TestBehaviour& behaviour();

// Echoes every message back.
class EchoWebSocket : public WebSocket {
 public:
  void socketDidWriteDataWithTag(const SocketPtr& socket, long tag) override;

 protected:
  using WebSocket::WebSocket;
  // The base class sees the message first. A message "hi" comes back as "echo:hi", and one that
  // arrives without a value as "echo:<invalid>".
  void didReceiveMessage(const std::optional<std::string>& message) override {
    WebSocket::didReceiveMessage(message);
    sendMessage(message ? "echo:" + *message : "echo:<invalid>");
  }
};

// Pushes kMessages messages of kMessageLength bytes once open, counting those refused.
class PushWebSocket : public WebSocket {
 public:
  // Together 64 messages of 128 KiB come to 8 MiB, so output piles up when the peer does not read.
  static constexpr int kMessages = 64;
  static constexpr size_t kMessageLength = 128 * 1024;

 protected:
  using WebSocket::WebSocket;
  void didOpen() override;
};

// A chunked body that learns it is done only after its one piece went out.
class LateDoneResponse : public HTTPResponse {
 public:
  // The length says nothing about the body here, since the response is chunked and ends when
  // isDone says so.
  uint64_t contentLength() override { return 0; }
  uint64_t offset() override { return 0; }
  void setOffset(uint64_t) override {}
  Data readDataOfLength(size_t) override {
    // The first read gives the piece and leaves isDone false, as reads_ is 1. Only the second,
    // empty read makes it 2 and ends the body.
    if (reads_++ == 0) return std::make_shared<const Bytes>(Bytes{'a', 'b', 'c'});
    return nullptr;
  }
  bool isDone() override { return reads_ > 1; }
  bool isChunked() override { return true; }

 private:
  int reads_ = 0;
};

// What the test connections do, set per test before the server starts.
struct TestBehaviour {
  bool digest = true;
  bool basicWithoutTLS = false;
  // Socket writes whose completion the connections have handled (and acted on).
  std::atomic<int> writesHandled = 0;
  // The same for the echo WebSockets.
  std::atomic<int> webSocketWritesHandled = 0;
  // Request body bytes the connections have been given.
  std::atomic<size_t> bodyBytes = 0;
  std::atomic<int> pushesRefused = 0;
};
inline TestBehaviour& behaviour() {
  // A static inside an inline function is one object for the whole program, so every test file
  // that includes this header shares it.
  static TestBehaviour value;
  return value;
}

inline void EchoWebSocket::socketDidWriteDataWithTag(const SocketPtr& socket, long tag) {
  // The count goes up after the base class has acted, so a test that sees it can rely on the write
  // having been dealt with.
  WebSocket::socketDidWriteDataWithTag(socket, tag);
  ++behaviour().webSocketWritesHandled;
}

inline void PushWebSocket::didOpen() {
  WebSocket::didOpen();
  const std::string message(kMessageLength, 'p');
  // Goes on after a refusal, so kMessages less pushesRefused is the number of messages accepted.
  for (int i = 0; i < kMessages; ++i)
    if (!sendMessage(message)) ++behaviour().pushesRefused;
}

// A connection with the hooks the tests exercise: a body echo, protected paths, a redirect,
// the other response kinds, a conditional GET and WebSockets.
class TestConnection : public HTTPConnection {
 protected:
  using HTTPConnection::HTTPConnection;

  bool supportsMethod(const std::string& method, const std::string& path) override {
    return method == "POST" || method == "PUT" || HTTPConnection::supportsMethod(method, path);
  }
  // Goes by prefix, so the WebSocket at "/secret/echo" is protected as well.
  bool isPasswordProtected(const std::string& path) override { return path.starts_with("/secret"); }
  bool useDigestAccessAuthentication() override { return behaviour().digest; }
  bool allowsBasicAuthenticationWithoutTLS() override { return behaviour().basicWithoutTLS; }
  std::string realm() override { return "test realm"; }
  std::optional<std::string> passwordForUser(const std::string& user) override {
    // The password contains a colon, so Basic credentials have to be split at the first colon, not
    // the last.
    if (user == "alice") return std::string("wonder:land");
    return std::nullopt;
  }
  // The connection object serves several requests in turn; without this, a body would begin with
  // the one before it.
  void prepareForBodyWithSize(uint64_t) override { body_.clear(); }
  void processBodyData(std::span<const uint8_t> data) override {
    // A body can come in several pieces, so each is appended. The counter lets tests wait for a
    // given amount.
    body_.insert(body_.end(), data.begin(), data.end());
    behaviour().bodyBytes += data.size();
  }
  std::shared_ptr<HTTPResponse> httpResponseForMethod(const std::string& method,
                                                      const std::string& uri) override {
    // Comes before the URI checks, so a POST or PUT is echoed whatever its path, for example as
    // "POST:hello".
    if (method == "POST" || method == "PUT") {
      const std::string text = method + ":" + std::string(body_.begin(), body_.end());
      return std::make_shared<HTTPDataResponse>(Bytes(text.begin(), text.end()));
    }
    if (uri == "/redirect") return HTTPRedirectResponse::create("/new");
    if (uri == "/late-done") return std::make_shared<LateDoneResponse>();
    if (uri == "/conditional") return std::make_shared<ConditionalResponse>(*request());
    if (uri.starts_with("/secret")) return std::make_shared<HTTPDataResponse>(Bytes{'o', 'k'});
    // Dropping 6 characters keeps the second slash: "/async/ten.txt" becomes "/ten.txt". A path
    // that does not resolve is passed on as an empty one.
    if (uri.starts_with("/async/"))
      return HTTPAsyncFileResponse::create(filePathForURI(uri.substr(6)).value_or(""),
                                           weak_from_this());
    if (uri.starts_with("/dynamic/"))
      return HTTPDynamicFileResponse::create(filePathForURI(uri.substr(8)).value_or(""),
                                             weak_from_this(), "%%", {{"NAME", "Ann"}});
    return HTTPConnection::httpResponseForMethod(method, uri);
  }
  // The request and the socket go to the new WebSocket; null means that there is none at this URI.
  std::shared_ptr<WebSocket> webSocketForURI(const std::string& uri) override {
    if (uri == "/push") return WebSocket::create<PushWebSocket>(*request(), asyncSocket());
    if (uri != "/echo" && uri != "/secret/echo") return nullptr;
    return WebSocket::create<EchoWebSocket>(*request(), asyncSocket());
  }
  void socketDidWriteDataWithTag(const SocketPtr& socket, long tag) override {
    // Base class first, as in EchoWebSocket, so the count stands for writes already acted on.
    HTTPConnection::socketDidWriteDataWithTag(socket, tag);
    ++behaviour().writesHandled;
  }
  bool shouldAcceptWebSocketOrigin(const std::optional<std::string>& origin,
                                   const std::string&) override {
    // A request without an origin compares unequal too, and so is accepted.
    return origin != "http://evil.example";
  }

 private:
  // 304 when the client already has version "v1", else the body with that tag.
  class ConditionalResponse : public HTTPDataResponse {
   public:
    // The base class needs its body before notModified_ is set, so the header is compared twice.
    // Both comparisons must stay the same, or a 304 would carry a body.
    explicit ConditionalResponse(const HTTPMessage& request)
        : HTTPDataResponse(request.headerField("If-None-Match") == "\"v1\"" ? Bytes{}
                                                                            : Bytes{'v', '1'}),
          notModified_(request.headerField("If-None-Match") == "\"v1\"") {}
    int status() override { return notModified_ ? 304 : 200; }
    std::map<std::string, std::string> httpHeaders() override { return {{"ETag", "\"v1\""}}; }

   private:
    bool notModified_;
  };

  Bytes body_;
};

// A server on 127.0.0.1 serving a temporary document root of test connections.
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shared object outlives each test, so whatever the last one left is reset here.
    behaviour().digest = true;
    behaviour().basicWithoutTLS = false;
    behaviour().writesHandled = 0;
    behaviour().webSocketWritesHandled = 0;
    behaviour().bodyBytes = 0;
    behaviour().pushesRefused = 0;
    // A writable array, because mkdtemp puts the name it chose in place of the X's.
    char pattern[] = "/tmp/httpserver-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // The root is a subdirectory of the temporary one, so that files can lie outside it and still
    // be removed with it.
    root = std::filesystem::path(pattern) / "www";
    outside = std::filesystem::path(pattern);
    std::filesystem::create_directories(root / "dir");
    writeFile("ten.txt", "0123456789");
    writeFile("index.html", "<p>index</p>");
    writeFile("dir/page.txt", "page");
    writeFile("hello.tmpl", "Hi %%NAME%%! Bye %%NOBODY%%.");
    writeFile(outside / "secret.txt", "outside");
    // The factory returns no publisher, so these tests announce nothing on the network.
    server = HTTPServer::create([](auto) { return nullptr; });
    server->setDocumentRoot(root.string());
    server->setInterface("127.0.0.1");
    server->setConnectionClass<TestConnection>();
  }
  void TearDown() override {
    if (server) {
      // The tests' peers are closed by now: let their connections end before the process
      // does, so that none is still reporting while the process tears down.
      EXPECT_TRUE(platform::RunLoop::main().runUntil(
          [&] {
            return server->numberOfHTTPConnections() == 0 &&
                   server->numberOfWebSocketConnections() == 0;
          },
          10));
      server->stop();
      server.reset();
    }
    // The root lies within this directory and goes with it.
    std::filesystem::remove_all(outside);
  }

  void startServer() {
    std::optional<platform::Error> error;
    // A failed ASSERT leaves only this helper; the calling test would go on.
    ASSERT_TRUE(server->start(&error)) << (error ? error->description() : "");
    port = server->listeningPort();
    ASSERT_NE(port, 0);
  }

  void writeFile(const std::filesystem::path& path, const std::string& content) {
    // A relative path lands in the root, an absolute one is used as it is. The stream is a
    // temporary, so the file is closed and complete when the call returns.
    std::ofstream(path.is_absolute() ? path : root / path, std::ios::binary) << content;
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }

  struct Run {
    // Stays -1 when the program does not end in time.
    int exitCode = -1;
    std::string output;
  };
  // Runs a client program to its end (real seconds: it runs on its own clock).
  static Run run(const std::vector<std::string>& argv, double seconds = 30) {
    kbtest::ChildProcess child(argv);
    child.closeInput();
    Run result;
    result.exitCode = child.waitForExit(seconds).value_or(-1);
    child.waitForOutput(std::string(1, '\0') + "end", 2);  // drains what is left
    result.output = child.output();
    return result;
  }
  Run curl(std::vector<std::string> args) {
    // The limit of 20 s lies below the 30 s that run allows, so curl gives up by itself and its
    // error ends up in the output.
    args.insert(args.begin(), {"curl", "-sS", "--max-time", "20"});
    return run(args);
  }

  // Waits (real time) until the server has no connections left.
  bool waitForNoConnections() {
    return platform::RunLoop::main().runUntil(
        [&] { return server->numberOfHTTPConnections() == 0; }, 10);
  }

  std::filesystem::path root;
  std::filesystem::path outside;
  std::shared_ptr<HTTPServer> server;
  uint16_t port = 0;
};

// One response read off a raw connection.
struct RawResponse {
  std::string head;
  std::string body;
  std::optional<std::string> field(const std::string& name) const {
    const auto lowerHead = lower(head);
    // The leading line end keeps the name from matching the tail of a longer one. Changing case
    // keeps the length, so the position holds for the original head too.
    const auto at = lowerHead.find("\r\n" + lower(name) + ": ");
    if (at == std::string::npos) return std::nullopt;
    // The 4 covers the line end before the name and the colon and space after it.
    const auto start = at + name.size() + 4;
    return head.substr(start, head.find("\r\n", start) - start);
  }
  // In "HTTP/1.1 200 OK" the code takes positions 9 to 11. A head too short to hold one gives 0.
  int status() const { return head.size() > 12 ? std::stoi(head.substr(9, 3)) : 0; }

 private:
  static std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }
};

// Reads one response (head, then a Content-Length body); empty when the peer closed first.
inline std::optional<RawResponse> readResponse(kbtest::TcpTestPeer& peer, bool headOnly = false) {
  RawResponse response;
  while (!response.head.ends_with("\r\n\r\n")) {
    // Reads byte by byte so as not to go past the head: the body, or a frame or reply right behind
    // it, stays for the next read.
    const auto byte = peer.receive(1, 10);
    if (byte.empty()) return std::nullopt;
    response.head += byte;
  }
  if (headOnly) return response;
  // Without a Content-Length, as in a chunked reply, the body stays empty and its bytes are left
  // unread on the connection.
  if (const auto length = response.field("Content-Length"))
    response.body = peer.receive(std::stoul(*length), 10);
  return response;
}

}  // namespace httptest
