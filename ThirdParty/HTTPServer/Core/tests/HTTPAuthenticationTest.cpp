/*
 * Tests digest authentication at two levels. The DigestTest cases talk to a running server over
 * raw TCP: a request without credentials draws a 401, the fixture keeps the nonce from its
 * challenge, and digestField() builds the answer for the next request. The HTTPDigestNoncesTest
 * cases use a list of their own to check which nonces go when a limit is reached. The server cases
 * share the process-wide list, so nonces issued there outlive a connection.
 */
#include <gtest/gtest.h>

#include "HTTPServerTestSupport.h"
#include "ThirdParty/HTTPServer/Core/QLData.h"
#include "internal/HTTPDigestNonces.h"
#include "platform/core/Clock.h"

namespace {

using httptest::readResponse;
using httptest::ServerTest;
using kbtest::TcpTestPeer;

std::string md5Hex(const std::string& text) {
  return QLData::hexStringValue(QLData::md5Digest(QLData::bytesOf(text)));
}

// A digest answer computed by the rules of the scheme, for a raw client.
std::string digestField(const std::string& nonce, const std::string& nc, const std::string& uri,
                        const std::string& password = "wonder:land") {
  // The answer hashes user, realm and password, then method and URI, then both with the nonce, the
  // count and the client nonce. The nc and "cn" hashed here must be the same text as in the field
  // below, and the method is fixed to GET.
  const std::string ha1 = md5Hex("alice:test realm:" + password);
  const std::string ha2 = md5Hex("GET:" + uri);
  const std::string response = md5Hex(ha1 + ":" + nonce + ":" + nc + ":cn:auth:" + ha2);
  return "Digest username=\"alice\", realm=\"test realm\", nonce=\"" + nonce + "\", uri=\"" + uri +
         "\", qop=auth, nc=" + nc + ", cnonce=\"cn\", response=\"" + response + "\"";
}

// Holds one client connection and the nonce of the latest challenge. Any response with a challenge
// overwrites nonce, whichever client got it, so tests copy a nonce they need later.
class DigestTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    startServer();
    ASSERT_TRUE(peer.connect(port));
  }
  void TearDown() override {
    peer.close();
    ServerTest::TearDown();
  }
  int get(const std::string& uri, const std::optional<std::string>& authorization) {
    return getOn(peer, uri, authorization);
  }
  // The same from another client; nonce holds the challenge it got.
  int getOn(TcpTestPeer& client, const std::string& uri,
            const std::optional<std::string>& authorization) {
    std::string request = "GET " + uri + " HTTP/1.1\r\n";
    if (authorization) request += "Authorization: " + *authorization + "\r\n";
    client.send(request + "\r\n");
    const auto response = readResponse(client);
    // 0 matches no expected status, so a missing response fails the calling test.
    if (!response) return 0;
    if (const auto challenge = response->field("WWW-Authenticate")) {
      // 7 is the length of nonce=" and leads to the first character of the value.
      const auto start = challenge->find("nonce=\"") + 7;
      nonce = challenge->substr(start, challenge->find('"', start) - start);
    }
    return response->status();
  }

  TcpTestPeer peer;
  std::string nonce;
};

TEST_F(DigestTest, NonceCountsMustRise) {
  ASSERT_EQ(401, get("/secret/a", std::nullopt));
  EXPECT_EQ(200, get("/secret/a", digestField(nonce, "00000001", "/secret/a")));
  const std::string first = nonce;
  EXPECT_EQ(401, get("/secret/a", digestField(first, "00000001", "/secret/a")));  // replay
  EXPECT_EQ(200, get("/secret/a", digestField(first, "00000002", "/secret/a")));
  // Counts may skip values: 0000000a is 10, above the 2 accepted last.
  EXPECT_EQ(200, get("/secret/a", digestField(first, "0000000a", "/secret/a")));
}

TEST_F(DigestTest, AnswersThatDoNotMatchFail) {
  ASSERT_EQ(401, get("/secret/a", std::nullopt));
  const std::string issued = nonce;
  EXPECT_EQ(401, get("/secret/a", digestField("never-issued", "00000001", "/secret/a")));
  // The answer is computed for /secret/a, but the request line also has a query, so the two URIs
  // differ.
  EXPECT_EQ(401, get("/secret/a?x=1", digestField(issued, "00000001", "/secret/a")));
  EXPECT_EQ(401, get("/secret/a", digestField(issued, "00000001", "/secret/a", "wrong")));
  auto field = digestField(issued, "00000001", "/secret/a");
  // Only the realm's text changes; the response hash is still the one for the right realm.
  EXPECT_EQ(401, get("/secret/a", field.replace(field.find("test realm"), 10, "other realm")));
  field = digestField(issued, "00000001", "/secret/a");
  EXPECT_EQ(401, get("/secret/a", field.replace(field.find("qop=auth"), 8, "qop=auth-int")));
  // The issued nonce only inside cnonce, with no nonce parameter of its own.
  field = digestField(issued, "00000001", "/secret/a");
  // Removes the whole parameter: 7 characters of nonce=", the value, and 3 for the closing quote,
  // comma and space. The search finds this one first because cnonce comes later in the field.
  field.replace(field.find("nonce=\""), 7 + issued.size() + 3, "");
  field.replace(field.find("cnonce=\"cn\""), 11, "cnonce=\"" + issued + "\"");
  EXPECT_EQ(401, get("/secret/a", field));
  // Count 1 still works, which shows that the refused answers above did not use it up.
  EXPECT_EQ(200, get("/secret/a", digestField(issued, "00000001", "/secret/a")));
}

TEST_F(DigestTest, NoncesExpire) {
  platform::ScopedManualClock clock;
  ASSERT_EQ(401, get("/secret/a", std::nullopt));
  const std::string issued = nonce;
  // One second past the 300 s lifetime, reached without waiting.
  clock->advance(HTTPDigestNonces::kLifetime + 1);
  peer.close();  // idle that long, the connection has timed out
  ASSERT_TRUE(peer.connect(port));
  EXPECT_EQ(401, get("/secret/a", digestField(issued, "00000001", "/secret/a")));
  // Answers the fresh challenge that came with the refusal above.
  EXPECT_EQ(200, get("/secret/a", digestField(nonce, "00000001", "/secret/a")));
}

TEST_F(DigestTest, AnAnswerCountsOnceInTheWholeProcess) {
  ASSERT_EQ(401, get("/secret/a", std::nullopt));
  const std::string issued = nonce;
  const auto captured = digestField(issued, "00000001", "/secret/a");
  EXPECT_EQ(200, get("/secret/a", captured));
  for (int i = 0; i < 3; ++i) {  // replayed on new connections
    peer.close();
    ASSERT_TRUE(peer.connect(port));
    // The count accepted with a nonce belongs to the process, not the connection, so count 1 is
    // used up here too.
    EXPECT_EQ(401, get("/secret/a", captured)) << i;
  }
  // The refused replays did not retire the nonce; a higher count is still accepted.
  EXPECT_EQ(200, get("/secret/a", digestField(issued, "00000002", "/secret/a")));
}

TEST_F(DigestTest, NoncesExpireThoughAConnectionKeepsUsingThem) {
  platform::ScopedManualClock clock;
  ASSERT_EQ(401, get("/secret/a", std::nullopt));
  const std::string issued = nonce;
  // Eight hex digits and the terminating null.
  char nc[9];
  int count = 0;
  // A request every 20 s keeps the connection open.
  for (double elapsed = 0; elapsed < HTTPDigestNonces::kLifetime; elapsed += 20) {
    // Requests go out at 0, 20, and so on to 280 s, 15 in all. The 16th, after the loop, comes at
    // 300 s, when the lifetime is over despite the steady use.
    std::snprintf(nc, sizeof nc, "%08x", ++count);
    ASSERT_EQ(200, get("/secret/a", digestField(issued, nc, "/secret/a"))) << elapsed;
    clock->advance(20);
  }
  std::snprintf(nc, sizeof nc, "%08x", ++count);
  EXPECT_EQ(401, get("/secret/a", digestField(issued, nc, "/secret/a")));
  EXPECT_EQ(200, get("/secret/a", digestField(nonce, "00000001", "/secret/a")));
}

TEST_F(DigestTest, ChallengesWithoutCredentialsDoNotPushOutNoncesInUse) {
  ASSERT_EQ(401, get("/secret/a", std::nullopt));
  // The accepted answer below makes this a nonce in use, which goes only when no unanswered one is
  // left.
  const std::string inUse = nonce;
  ASSERT_EQ(200, get("/secret/a", digestField(inUse, "00000001", "/secret/a")));
  // What as many unauthenticated requests from as many hosts would ask for.
  for (size_t i = 0; i < HTTPDigestNonces::kMaxNonces + 6; ++i)
    HTTPDigestNonces::shared().generate("flood" + std::to_string(i));
  peer.close();
  ASSERT_TRUE(peer.connect(port));
  EXPECT_EQ(200, get("/secret/a", digestField(inUse, "00000002", "/secret/a")));
}

TEST_F(DigestTest, OneHostsChallengesDoNotPushOutAnothersUnansweredOne) {
  platform::ScopedManualClock clock;
  ASSERT_EQ(401, get("/secret/a", std::nullopt));
  const std::string waiting = nonce;
  TcpTestPeer flooder;
  // Another loopback address makes the server see a second host, with its own share of unanswered
  // nonces.
  ASSERT_TRUE(flooder.connectFrom("127.0.0.2", port));
  std::vector<std::string> flooded;
  // 1025 challenges, one more than the whole list holds, yet this host may keep only 32 unanswered
  // at a time.
  for (size_t i = 0; i <= HTTPDigestNonces::kMaxNonces; ++i) {
    ASSERT_EQ(401, getOn(flooder, "/secret/a", std::nullopt)) << i;
    flooded.push_back(nonce);
  }
  clock->advance(20);  // the password is being typed
  EXPECT_EQ(200, get("/secret/a", digestField(waiting, "00000001", "/secret/a")));
  // The flooding host's own oldest challenge went instead (answered last: a refusal challenges
  // anew).
  EXPECT_EQ(200, getOn(flooder, "/secret/a", digestField(flooded.back(), "00000001", "/secret/a")));
  // 1024 later challenges to the same host have long pushed this one out.
  EXPECT_EQ(401, getOn(flooder, "/secret/a", digestField(flooded[0], "00000001", "/secret/a")));
  flooder.close();
}

TEST_F(DigestTest, WebSocketUpgradesAreAuthenticatedFirst) {
  // Ends without the blank line, so that the second request can add its Authorization header.
  // Without the two key headers this is a version 75 handshake, so no body bytes have to follow.
  const std::string upgrade =
      "GET /secret/echo HTTP/1.1\r\nHost: x\r\nUpgrade: WebSocket\r\nConnection: Upgrade\r\n";
  peer.send(upgrade + "\r\n");
  auto response = readResponse(peer);
  ASSERT_TRUE(response);
  ASSERT_EQ(401, response->status());
  const auto challenge = *response->field("WWW-Authenticate");
  const auto start = challenge.find("nonce=\"") + 7;
  const std::string issued = challenge.substr(start, challenge.find('"', start) - start);
  peer.send(upgrade + "Authorization: " + digestField(issued, "00000001", "/secret/echo") +
            "\r\n\r\n");
  response = readResponse(peer, true);
  ASSERT_TRUE(response);
  // The upgrade succeeds on the same connection that was refused before.
  EXPECT_EQ(101, response->status());
}

// A list of their own: what other tests of the process left in the shared one stays out.
TEST(HTTPDigestNoncesTest, ListIsCapped) {
  HTTPDigestNonces nonces;
  const std::string oldest = nonces.generate("first");
  // With "first" this makes 1025 nonces, one over the limit. Each host holds a single one, so the
  // oldest of all has to go.
  for (size_t i = 0; i < HTTPDigestNonces::kMaxNonces; ++i)
    nonces.generate("host" + std::to_string(i));
  EXPECT_FALSE(nonces.contains(oldest));
  EXPECT_EQ(HTTPDigestNonces::kMaxNonces, nonces.count());
}

TEST(HTTPDigestNoncesTest, AHostsOwnOldestUnansweredGoesFirst) {
  HTTPDigestNonces nonces;
  const std::string waiting = nonces.generate("typing");
  const std::string inUse = nonces.generate("flooding");
  // Once answered, the nonce no longer counts towards the host's 32 unanswered ones.
  ASSERT_TRUE(nonces.acceptCount(inUse, 1));
  std::vector<std::string> flooded;
  // Issues 33, one over the cap, so only flooded[0] is pushed out.
  for (size_t i = 0; i <= HTTPDigestNonces::kMaxUnansweredPerPeer; ++i)
    flooded.push_back(nonces.generate("flooding"));
  EXPECT_TRUE(nonces.contains(waiting));
  EXPECT_TRUE(nonces.contains(inUse));
  EXPECT_FALSE(nonces.contains(flooded[0]));
  EXPECT_TRUE(nonces.contains(flooded[1]));
  // The 32 unanswered ones of "flooding", its nonce in use and the one of "typing": 34.
  EXPECT_EQ(HTTPDigestNonces::kMaxUnansweredPerPeer + 2, nonces.count());
}

TEST(HTTPDigestNoncesTest, AFullListPushesOutTheBusiestHostsOldest) {
  HTTPDigestNonces nonces;
  const std::string waiting = nonces.generate("typing");
  // Many hosts, each up to its own cap: together more than the list holds.
  std::vector<std::string> first;
  // 1024 / 32 + 8 = 40 hosts, which ask for 40 * 32 = 1280 nonces.
  const size_t hosts = HTTPDigestNonces::kMaxNonces / HTTPDigestNonces::kMaxUnansweredPerPeer + 8;
  // Each round gives every host one nonce, so the list fills up in the 26th round, while the hosts
  // are still below their cap of 32. What goes is therefore decided by the full list, and
  // "typing", with a single nonce, is never the busiest.
  for (size_t round = 0; round < HTTPDigestNonces::kMaxUnansweredPerPeer; ++round)
    for (size_t host = 0; host < hosts; ++host) {
      const std::string issued = nonces.generate("busy" + std::to_string(host));
      if (round == 0) first.push_back(issued);
    }
  EXPECT_TRUE(nonces.contains(waiting));
  EXPECT_FALSE(nonces.contains(first.front()));
  EXPECT_EQ(HTTPDigestNonces::kMaxNonces, nonces.count());
}

}  // namespace
