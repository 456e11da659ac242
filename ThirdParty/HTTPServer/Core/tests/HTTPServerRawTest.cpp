/*
 * Talks to the server over plain TCP with literal requests, to pin down keep-alive, ranges,
 * framing, path checks, deadlines and connection limits. Tests write through a peer, read replies
 * with readResponse and treat whether the connection closes as part of the result. Tests of
 * deadlines install a manual clock before they connect and then let time pass with runFor,
 * checking just before and just after the limit. Where the server must have noticed something
 * first, they wait on its connection count or on the counters in behaviour().
 */
#include <gtest/gtest.h>

#include "HTTPServerTestSupport.h"
#include "internal/HTTPDocumentRoot.h"
#include "platform/core/Clock.h"

namespace {

using httptest::readResponse;
using httptest::ServerTest;
using kbtest::TcpTestPeer;
using platform::RunLoop;

class RawTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    startServer();
  }
  std::unique_ptr<TcpTestPeer> connect() {
    auto peer = std::make_unique<TcpTestPeer>();
    // EXPECT rather than ASSERT, since ASSERT can only be used in functions that return void.
    EXPECT_TRUE(peer->connect(port));
    return peer;
  }
  // Sends one request on a new connection; the reply and whether the server then closed.
  // An expected close is waited for; an unexpected one only briefly.
  std::pair<std::optional<httptest::RawResponse>, bool> exchange(const std::string& request,
                                                                 double closeWait = 10) {
    auto peer = connect();
    peer->send(request);
    auto response = readResponse(*peer);
    // The response may be empty, which callers have to check. The peer goes away on return, so the
    // connection does not outlive the exchange.
    return {response, peer->waitForClose(closeWait)};
  }
};

TEST_F(RawTest, KeepAliveServesFilesHeadAndIndex) {
  auto peer = connect();
  peer->send("GET /ten.txt HTTP/1.1\r\nHost: x\r\n\r\n");
  auto response = readResponse(*peer);
  ASSERT_TRUE(response);
  EXPECT_EQ(200, response->status());
  EXPECT_EQ("0123456789", response->body);
  EXPECT_EQ("bytes", response->field("Accept-Ranges"));
  EXPECT_TRUE(response->field("Date")->ends_with(" GMT"));

  peer->send("HEAD /ten.txt HTTP/1.1\r\n\r\n");
  // A reply to HEAD states a length of 10 but carries no body; without the flag the read would
  // wait for ten bytes that never come.
  response = readResponse(*peer, true);
  ASSERT_TRUE(response);
  EXPECT_EQ("10", response->field("Content-Length"));

  // A file replaced between requests is served anew, though the connection had it open.
  writeFile(outside / "new.txt", "abcdefghij");
  // The rename puts a different file under the same name, so a handle kept from the first request
  // would still read the old digits.
  std::filesystem::rename(outside / "new.txt", root / "ten.txt");
  peer->send("GET /ten.txt HTTP/1.1\r\n\r\n");
  EXPECT_EQ("abcdefghij", readResponse(*peer)->body);

  // Both requests go out in one send. The server has to keep the second while it answers the
  // first, and close only after the second reply.
  peer->send("GET / HTTP/1.1\r\n\r\nGET /dir/page.txt HTTP/1.1\r\nConnection: close\r\n\r\n");
  EXPECT_EQ("<p>index</p>", readResponse(*peer)->body);
  EXPECT_EQ("page", readResponse(*peer)->body);  // pipelined
  EXPECT_TRUE(peer->waitForClose());
}

TEST_F(RawTest, Http10ClosesUnlessKeepAliveAndOtherVersionsGet505) {
  EXPECT_TRUE(exchange("GET /ten.txt HTTP/1.0\r\n\r\n").second);
  EXPECT_FALSE(exchange("GET /ten.txt HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", 0.3).second);
  // An unknown version is answered with 505 but leaves the connection open, unlike the malformed
  // requests that get 400.
  const auto [response, closed] = exchange("GET /ten.txt HTTP/1.2\r\n\r\n", 0.3);
  EXPECT_EQ(505, response->status());
  EXPECT_FALSE(closed);
}

TEST_F(RawTest, ByteRanges) {
  struct Case {
    const char* range;
    int status;
    const char* body;
    const char* contentRange;
  };
  // With ten bytes, "-3" means the last three, 7 to 9, and "8-" runs to the last byte, 9. Ranges
  // that overlap (0-4 and 3-6), end past byte 9 (5-20) or select nothing (-0) are ignored, and the
  // whole file comes with 200 and no Content-Range.
  const Case cases[] = {
      {"bytes=0-0", 206, "0", "bytes 0-0/10"},    {"bytes=-3", 206, "789", "bytes 7-9/10"},
      {"bytes=8-", 206, "89", "bytes 8-9/10"},    {"bytes=0-4,3-6", 200, "0123456789", nullptr},
      {"bytes=5-20", 200, "0123456789", nullptr}, {"bytes=-0", 200, "0123456789", nullptr},
  };
  // All cases share one connection, so a reply whose length did not match its body would spoil the
  // next case.
  auto peer = connect();
  for (const auto& c : cases) {
    peer->send(std::string("GET /ten.txt HTTP/1.1\r\nRange: ") + c.range + "\r\n\r\n");
    const auto response = readResponse(*peer);
    ASSERT_TRUE(response) << c.range;
    EXPECT_EQ(c.status, response->status()) << c.range;
    EXPECT_EQ(c.body, response->body) << c.range;
    EXPECT_EQ(c.contentRange ? std::optional<std::string>(c.contentRange) : std::nullopt,
              response->field("Content-Range"));
  }

  // Asked for as 6-7 then 0-1, the parts come back in file order, 0-1 first.
  peer->send("GET /ten.txt HTTP/1.1\r\nRange: bytes=6-7,0-1\r\n\r\n");
  const auto multi = readResponse(*peer);
  ASSERT_TRUE(multi);
  EXPECT_EQ(206, multi->status());
  const auto type = *multi->field("Content-Type");
  ASSERT_TRUE(type.starts_with("multipart/byteranges; boundary="));
  // The server picks the boundary, so the expected body is built from the one it sent.
  const std::string boundary = type.substr(type.find('=') + 1);
  EXPECT_EQ("\r\n--" + boundary + "\r\nContent-Range: bytes 0-1/10\r\n\r\n01" + "\r\n--" +
                boundary + "\r\nContent-Range: bytes 6-7/10\r\n\r\n67" + "\r\n--" + boundary +
                "--\r\n",
            multi->body);
  // The stated length was exactly what came: the connection still reads requests.
  peer->send("GET /ten.txt HTTP/1.1\r\nRange: bytes=1-1\r\n\r\n");
  EXPECT_EQ("1", readResponse(*peer)->body);
}

TEST_F(RawTest, MalformedRequestsGet400AndClose) {
  // Each entry breaks one rule of the head or of body framing. Lengths must be plain decimal
  // digits that fit: "+5", "0x5" and "5, 5" are refused, and twenty nines exceed 64 bits. In the
  // chunked entries, "zz" and "-1" are no hexadecimal sizes, and "abcXY" lacks the line end that
  // must follow its three bytes. A GET may not announce a body of 5, and a POST must state its
  // length or be chunked.
  const char* requests[] = {
      "GET /\r\n\r\n",
      "GET / HTTP/1.1 extra\r\n\r\n",
      "GET / HTTP/1.1\r\nBad Header\r\n\r\n",
      "GET / HTTP/1.1\r\nA: 1\r\n folded\r\n\r\n",
      "GET /ten.txt?secret=1 HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello",
      "GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
      "POST /echo HTTP/1.1\r\n\r\n",
      "POST /echo HTTP/1.1\r\nContent-Length: +5\r\n\r\nhello",
      "POST /echo HTTP/1.1\r\nContent-Length: 5, 5\r\n\r\nhello",
      "POST /echo HTTP/1.1\r\nContent-Length: 0x5\r\n\r\nhello",
      "POST /echo HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n",
      "POST /echo HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n",
      "POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
      "POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n-1\r\n",
      "POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcXY",
      // Framing a proxy in front could read otherwise.
      "POST /echo HTTP/1.1\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
      "POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 0\r\n\r\n0\r\n\r\n",
      "POST /echo HTTP/1.1\r\nContent-Length:\r\nContent-Length: 5\r\n\r\nhello",
      "POST /echo HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 5\r\n\r\nhello",
      "POST /echo HTTP/1.1\r\nContent-Length: \r\n\r\n",
      "GET /ten.txt HTTP/1.1\r\nContent-Length:\r\nContent-Length: 0\r\n\r\n",
      // HTTP/1.0 has no chunked framing: a 1.0 proxy would pass the chunks on as requests.
      "POST /echo HTTP/1.0\r\nConnection: keep-alive\r\nTransfer-Encoding: chunked\r\n\r\n"
      "3\r\nabc\r\n0\r\n\r\nGET /ten.txt HTTP/1.0\r\n\r\n",
  };
  for (const char* request : requests) {
    // A new connection for each request, since every one of them ends in a close.
    auto peer = connect();
    peer->send(request);
    const auto response = readResponse(*peer);
    ASSERT_TRUE(response) << request;
    EXPECT_EQ(400, response->status()) << request;
    EXPECT_EQ("close", response->field("Connection")) << request;
    // Nothing after the reply: what followed the refused head is not read as a request.
    EXPECT_EQ("", peer->receiveUntilClosed(10)) << request;
    // The read above already ran until the close, so no further time is allowed here.
    EXPECT_TRUE(peer->waitForClose(0)) << request;
  }
}

TEST_F(RawTest, OversizedHeadsCloseWithoutReply) {
  // The request line and H1 to H99 make 100 lines, which are still accepted. Adding H100 below
  // makes 101.
  std::string hundred = "GET /ten.txt HTTP/1.1\r\n";
  for (int i = 1; i < 100; ++i) hundred += "H" + std::to_string(i) + ": v\r\n";
  // Only the reply matters here, so the close is not waited for.
  auto accepted = exchange(hundred + "\r\n", 0);
  ASSERT_TRUE(accepted.first);
  EXPECT_EQ(200, accepted.first->status());

  // Too many lines, one header line too long, and a chunk size line of 300 digits that never ends.
  // The last shows that the lines inside a chunked body are bounded too.
  for (const std::string& request :
       {hundred + "H100: v\r\n\r\n", "GET / HTTP/1.1\r\nA: " + std::string(9000, 'a') + "\r\n\r\n",
        "POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(300, '0')}) {
    auto peer = connect();
    peer->send(request);
    EXPECT_EQ("", peer->receiveUntilClosed(10)) << request.substr(0, 40);
  }
}

// Refused as soon as a line is over its length or the head over its lines, not once the
// head's time is up.
TEST_F(RawTest, OverlongLinesAreRefusedAsTheyArrive) {
  // No step here lets time pass with runFor, so the head's deadline cannot be what closes the
  // connection.
  platform::ScopedManualClock clock;
  const std::string longText(300000, 'a');
  std::string tooManyLines = "GET / HTTP/1.1\r\n";
  // With the request line this makes 101 lines and no empty line to end the head, so the count
  // alone has to trigger the refusal.
  for (int i = 1; i <= 100; ++i) tooManyLines += "H: v\r\n";
  for (const std::string& start :
       {"GET /" + longText, "GET / HTTP/1.1\r\nHost: x\r\nA: " + longText, tooManyLines}) {
    auto peer = connect();
    peer->send(start);
    EXPECT_TRUE(peer->waitForClose(10)) << start.substr(0, 24);
  }
}

// A line of the most bytes is read, one more is refused; empty lines before the request line
// may end a read early; a body and the request after it can come with the head.
TEST_F(RawTest, HeadsUpToTheLineLimitInAnyPieces) {
  const size_t longest = HTTPMessage::kMaxHeaderLineLength;
  for (const size_t length : {longest, longest + 1}) {
    // The limit counts the line end: 3 bytes of "A: ", length - 5 letters and 2 bytes of CRLF add
    // up to length.
    const std::string line = "A: " + std::string(length - 5, 'a') + "\r\n";
    auto peer = connect();
    // This send stops between the CR and the LF of the long line, so the server has to join the
    // two pieces before it can judge the length.
    peer->send("\r\n\r\nGET /ten.txt HTTP/1.1\r\n" + line.substr(0, length - 1));
    peer->send(line.substr(length - 1) + "\r\n");
    if (length > longest) {
      EXPECT_EQ("", peer->receiveUntilClosed(10));
      continue;
    }
    const auto response = readResponse(*peer);
    ASSERT_TRUE(response);
    EXPECT_EQ("0123456789", response->body);
    // Head, body and the next request arrive together. Exactly five bytes belong to the body, and
    // the rest must be kept for the next head.
    peer->send(
        "POST /echo HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello"
        "GET /ten.txt HTTP/1.1\r\n\r\n");
    EXPECT_EQ("POST:hello", readResponse(*peer)->body);
    EXPECT_EQ("0123456789", readResponse(*peer)->body);
  }
}

TEST_F(RawTest, BodiesFixedAndChunked) {
  auto peer = connect();
  peer->send("POST /echo HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello");
  EXPECT_EQ("POST:hello", readResponse(*peer)->body);
  // Covers a coding name in mixed case, a chunk extension to be skipped and a trailer after the
  // last chunk. The 6 counts the space before "world", so the body is 11 bytes long.
  peer->send(
      "PUT /echo HTTP/1.1\r\nTransfer-Encoding: Chunked\r\n\r\n"
      "5;ext=1\r\nhello\r\n6\r\n world\r\n0\r\nX-Trailer: yes\r\n\r\n");
  EXPECT_EQ("PUT:hello world", readResponse(*peer)->body);
  // More than three pieces of 32 KiB, so the body reaches the connection in several parts that
  // have to be joined in order.
  const std::string big(100000, 'b');
  peer->send("POST /echo HTTP/1.1\r\nContent-Length: 100000\r\n\r\n" + big);
  EXPECT_EQ("POST:" + big, readResponse(*peer)->body);
}

TEST_F(RawTest, ChunkedBodiesEndWellWhenTheLastReadIsEmpty) {
  writeFile("empty.tmpl", "");
  // A zero-length chunk ends a chunked body, so an empty read must not be sent as a chunk of its
  // own. The empty template gives just the end chunk, and the late response gives one chunk of 3
  // and then a single end chunk.
  const std::pair<const char*, const char*> cases[] = {
      {"/dynamic/empty.tmpl", "0\r\n\r\n"},
      {"/late-done", "3\r\nabc\r\n0\r\n\r\n"},
  };
  for (const auto& [path, body] : cases) {
    auto peer = connect();
    // With the connection closing after the reply, the raw bytes can be read to their end and
    // compared, chunk framing included.
    peer->send(std::string("GET ") + path + " HTTP/1.1\r\nConnection: close\r\n\r\n");
    const std::string reply = peer->receiveUntilClosed(10);
    const auto headEnd = reply.find("\r\n\r\n");
    ASSERT_NE(std::string::npos, headEnd) << path;
    EXPECT_NE(std::string::npos, reply.find("Transfer-Encoding: chunked")) << path;
    EXPECT_EQ(body, reply.substr(headEnd + 4)) << path;
  }
}

TEST_F(RawTest, UnsupportedMethodGets405WithAllow) {
  const auto [response, closed] = exchange("DELETE /ten.txt HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(response);
  EXPECT_EQ(405, response->status());
  EXPECT_EQ("GET, HEAD, POST, PUT", response->field("Allow"));
  EXPECT_TRUE(closed);
}

// The file secret.txt lies in the directory above the root, where "/../secret.txt" would lead. Dot
// segments, plain or percent-encoded, an encoded NUL and links that lead out all get the same 404
// as a missing file, so the reply does not tell that something is there. "/dir" gets it too, as
// that directory has no index.html.
TEST_F(RawTest, FilesStayInsideTheDocumentRoot) {
  std::filesystem::create_symlink(outside / "secret.txt", root / "link-out.txt");
  std::filesystem::create_symlink(root / "ten.txt", root / "link-in.txt");
  std::filesystem::create_directory_symlink(outside, root / "dir-out");
  const char* refused[] = {
      "/../secret.txt",
      "/%2e%2e/secret.txt",
      "/dir/../../secret.txt",
      "/ten.txt%00.html",
      "/link-out.txt",
      "/dir-out/secret.txt",
      "/dir",
      "/missing.txt",
  };
  // One connection serves all the paths, which also shows that a 404 does not end it.
  auto peer = connect();
  for (const char* path : refused) {
    peer->send(std::string("GET ") + path + " HTTP/1.1\r\n\r\n");
    const auto response = readResponse(*peer);
    ASSERT_TRUE(response) << path;
    EXPECT_EQ(404, response->status()) << path;
  }
  // Links are not refused as such: this one ends inside the root and is served.
  peer->send("GET /link-in.txt HTTP/1.1\r\n\r\n");
  EXPECT_EQ("0123456789", readResponse(*peer)->body);
}

// What the connection opens after checking a path is checked again: a link put in the path's
// place meanwhile (as here, before the open) cannot lead out of the root.
TEST_F(RawTest, OpeningKeepsOnlyFilesInsideTheRoot) {
  std::filesystem::create_symlink(outside / "secret.txt", root / "swapped.txt");
  std::filesystem::create_symlink(root / "ten.txt", root / "link-in.txt");
  std::filesystem::create_directory_symlink(outside, root / "dir-out");
  // The root is passed with its own links resolved, so that it can be compared with where an
  // opened file really lies.
  const std::string realRoot = std::filesystem::canonical(root).string();
  const std::pair<const char*, bool> cases[] = {
      {"ten.txt", true},      {"link-in.txt", true},
      {"swapped.txt", false}, {"dir-out/secret.txt", false},
      {"missing.txt", false},
  };
  // Calls the opening step directly with joined paths, so that the check made on the request path
  // plays no part.
  for (const auto& [path, opens] : cases)
    EXPECT_EQ(opens, HTTPDocumentRoot::openInside((root / path).string(), realRoot) != nullptr)
        << path;
}

// A head that trickles in a line at a time is cut off once its whole time is up, however
// recent its last line.
TEST_F(RawTest, RequestHeadHasAnOverallDeadline) {
  platform::ScopedManualClock clock;
  auto peer = connect();
  peer->send("GET /ten.txt HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(readResponse(*peer));
  // The next head's time starts once the connection has seen its reply written.
  ASSERT_TRUE(RunLoop::main().runUntil([] { return httptest::behaviour().writesHandled > 0; }, 10));
  // Starts the head at 0 s; the next lines follow at 10 s and 20 s. The connection must still be
  // open at 29 s and closed at 31 s, when the last line is only 11 s old.
  peer->send("GET /ten.txt HTTP/1.1\r\n");
  RunLoop::main().runFor(10);
  peer->send("A: 1\r\n");
  RunLoop::main().runFor(10);
  peer->send("B: 1\r\n");
  RunLoop::main().runFor(9);
  // A short real wait is enough to show that no close is on its way.
  EXPECT_FALSE(peer->waitForClose(0.3));
  RunLoop::main().runFor(2);
  EXPECT_TRUE(peer->waitForClose(10));
}

// A body must keep coming: each 32 KiB piece has its time, however the body is framed.
TEST_F(RawTest, RequestBodiesHaveDeadlines) {
  platform::ScopedManualClock clock;
  auto& bodyBytes = httptest::behaviour().bodyBytes;
  // Waits until the connection has been given the bytes. Moving the clock earlier would count time
  // against a piece that is still in transit.
  const auto received = [&](size_t count) {
    return RunLoop::main().runUntil([&] { return bodyBytes >= count; }, 10);
  };
  const std::string piece(HTTPConnection::kMaxBodyPiece, 'b');

  auto stalled = connect();
  // One full piece and two bytes of the next. The second piece then stalls and has to run out
  // between 29 s and 31 s.
  stalled->send("POST /echo HTTP/1.1\r\nContent-Length: 1000000\r\n\r\n" + piece + "xx");
  ASSERT_TRUE(received(piece.size()));
  RunLoop::main().runFor(29);
  EXPECT_FALSE(stalled->waitForClose(0.3));
  RunLoop::main().runFor(2);
  EXPECT_TRUE(stalled->waitForClose(10));

  // The count adds up over connections. The stalled one is closed by now and adds no more, so it
  // can start again from 0.
  bodyBytes = 0;
  auto trickling = connect();
  trickling->send("POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n");
  // Single bytes sent at 0 s, 10 s and 20 s never fill a piece. They must not restart its time, so
  // the connection is open at 29 s and closed at 31 s.
  for (size_t sent = 1; sent <= 3; ++sent) {
    trickling->send("1\r\na\r\n");
    ASSERT_TRUE(received(sent));
    RunLoop::main().runFor(sent < 3 ? 10 : 9);
  }
  EXPECT_FALSE(trickling->waitForClose(0.3));
  RunLoop::main().runFor(2);
  EXPECT_TRUE(trickling->waitForClose(10));

  // Steady pieces take as long as they need in all.
  bodyBytes = 0;
  auto steady = connect();
  steady->send("POST /echo HTTP/1.1\r\nContent-Length: " + std::to_string(3 * piece.size()) +
               "\r\n\r\n");
  for (size_t pieces = 1; pieces <= 3; ++pieces) {
    steady->send(piece);
    ASSERT_TRUE(received(pieces * piece.size()));
    // Two waits of 25 s make 50 s in all, more than one piece may take, while each piece stays
    // within its own time.
    if (pieces < 3) RunLoop::main().runFor(25);
  }
  const auto response = readResponse(*steady);
  ASSERT_TRUE(response);
  EXPECT_EQ(200, response->status());
}

TEST_F(RawTest, ConnectionsAreBounded) {
  server->setMaxConnections(2);
  auto first = connect();
  auto second = connect();
  // A peer can be connected before the server has counted it, so wait for both before the third
  // tries.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return server->numberOfHTTPConnections() == 2; }, 10));
  // The connection is still accepted at the TCP level, which connect expects; the server then
  // closes it.
  auto third = connect();
  EXPECT_TRUE(third->waitForClose(10));
  first->send("GET /ten.txt HTTP/1.1\r\n\r\n");
  EXPECT_EQ("0123456789", readResponse(*first)->body);
  first.reset();
  // The slot is free only once the server has noticed that the first peer left.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return server->numberOfHTTPConnections() == 1; }, 10));
  auto fourth = connect();
  fourth->send("GET /ten.txt HTTP/1.1\r\n\r\n");
  EXPECT_EQ("0123456789", readResponse(*fourth)->body);
}

TEST_F(RawTest, StopKeepingConnectionsRefusesNewOnesOnly) {
  auto peer = connect();
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return server->numberOfHTTPConnections() == 1; }, 10));
  // With true, the server stops listening but keeps the connections it has; the plain stop further
  // down ends those too.
  server->stop(true);
  EXPECT_FALSE(server->isRunning());
  EXPECT_EQ(0, server->listeningPort());
  peer->send("GET /ten.txt HTTP/1.1\r\n\r\n");
  EXPECT_EQ("0123456789", readResponse(*peer)->body);
  TcpTestPeer refused;
  // The fixture's port still holds the number that was listened on, though listeningPort now gives
  // 0.
  EXPECT_FALSE(refused.connect(port));
  server->stop();
  EXPECT_TRUE(peer->waitForClose());
  EXPECT_TRUE(waitForNoConnections());
}

}  // namespace
