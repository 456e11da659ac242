/*
 * Runs the socket's TLS start against the openssl command line tools, a plain TCP peer and a
 * second queued socket. A TLS start takes its place in the read and write queues, so the tests
 * queue work before and behind it and check that the first part travels plain and the rest
 * encrypted. Success shows as a "secure" event, failure as a "disconnect" whose error tells the
 * cause. The certificates come from one shared set, whose root is made the trusted one for the
 * length of each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "SDK/Framework/sdk-socket/PLX_QueuedSocket.h"
#include "SDK/Framework/sdk-socket/QueuedSocket.h"
#include "platform/security/TlsIdentity.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/RecordingSocketDelegate.h"
#include "tests/fixtures/TcpTestPeer.h"
#include "tests/fixtures/TestCertificates.h"

namespace {

using namespace kbtest;

using Err = PLX_QueuedSocketError;

uint16_t acceptedPort(ChildProcess& server) {
  const std::string marker = "ACCEPT 127.0.0.1:";
  if (!server.waitForOutput(marker)) return 0;
  return static_cast<uint16_t>(
      std::atoi(server.output().c_str() + server.output().find(marker) + marker.size()));
}

class PLX_QueuedSocketTlsTest : public ::testing::Test {
 protected:
  // OpenSSL takes its default trusted certificates from the file named by this variable, so chains
  // that end at the test root validate without any setting on the socket.
  void SetUp() override { setenv("SSL_CERT_FILE", pki.rootPem().c_str(), 1); }
  void TearDown() override { unsetenv("SSL_CERT_FILE"); }

  // openssl s_server answering each line reversed.
  std::unique_ptr<ChildProcess> echoServer(bool selfSigned, std::vector<std::string> extra = {}) {
    // The option -rev sends each line back reversed, and -naccept 1 ends the server after one
    // connection, so every connection needs a server of its own.
    std::vector<std::string> argv = {"openssl", "s_server", "-accept", "127.0.0.1:0",
                                     "-rev",    "-naccept", "1"};
    const std::string key = selfSigned ? pki.selfSignedKey() : pki.serverKey();
    const std::string chain = selfSigned ? pki.selfSignedPem() : pki.serverChain();
    // The same file serves twice: -cert uses the first certificate in it as the server's own, and
    // -cert_chain supplies the ones that go with it.
    argv.insert(argv.end(), {"-key", key, "-cert", chain, "-cert_chain", chain});
    argv.insert(argv.end(), extra.begin(), extra.end());
    return std::make_unique<ChildProcess>(argv);
  }

  const TestCertificates& pki = TestCertificates::shared();
};

TEST_F(PLX_QueuedSocketTlsTest, ClientValidatesAndTalksWithTls12And13) {
  for (const char* version : {"-tls1_2", "-tls1_3"}) {
    SCOPED_TRACE(version);
    auto server = echoServer(false, {version});
    SocketClient client;
    std::vector<Bytes> chainSeenBySecure;
    // The chain is fetched inside the callback, which shows that it can already be read when
    // "secure" is reported.
    client.delegate->onSecure = [&](const SocketPtr& socket) {
      chainSeenBySecure = socket->peerCertificateChain();
    };
    ASSERT_TRUE(client.socket->connectToHost("localhost", acceptedPort(*server)));
    platform::TlsSettings settings;
    settings.peerName = "localhost";
    client.socket->startTLS(settings);
    // Queued behind the TLS start, so they travel encrypted.
    client.socket->writeData(bytesOf("hello tls\n"), -1, 1);
    client.socket->readDataToData(PLX_QueuedSocket::LFData(), -1, 2);
    ASSERT_TRUE(client.delegate->waitFor("read"));
    EXPECT_EQ("slt olleh\n", client.delegate->find("read")->data);
    // The order matters: "secure" comes before the write and the read, so neither was completed on
    // the plain connection.
    EXPECT_EQ((std::vector<std::string>{"connect", "secure", "write", "read"}),
              client.delegate->kinds());
    EXPECT_TRUE(client.socket->isSecure());
    // The server's own certificate comes first and its issuer's follows; the first is compared
    // byte for byte in DER form.
    ASSERT_EQ(2u, chainSeenBySecure.size());
    EXPECT_EQ(TestCertificates::derOfPem(pki.serverLeaf()), textOf(chainSeenBySecure[0]));
  }
}

TEST_F(PLX_QueuedSocketTlsTest, ChainValidationFailsUnlessTurnedOff) {
  {
    auto server = echoServer(true);
    SocketClient client;
    ASSERT_TRUE(client.socket->connectToHost("127.0.0.1", acceptedPort(*server)));
    platform::TlsSettings settings;
    // The name to check is separate from the address used to connect, here 127.0.0.1. What fails
    // is the chain: a self-signed certificate does not lead to the trusted test root.
    settings.peerName = "localhost";
    client.socket->startTLS(settings);
    ASSERT_TRUE(client.delegate->waitFor("disconnect"));
    const auto& error = *client.delegate->find("disconnect")->error;
    EXPECT_EQ(Err::kSslDomain, error.domain());
    EXPECT_EQ(platform::kTlsCertificateChainInvalid, error.code());
    EXPECT_EQ(0u, client.delegate->count("secure"));
  }
  {
    // The device channel's settings: the peer is judged elsewhere, from its chain.
    auto server = echoServer(true);
    SocketClient client;
    ASSERT_TRUE(client.socket->connectToHost("127.0.0.1", acceptedPort(*server)));
    platform::TlsSettings settings;
    // With validation off the same kind of server is accepted and "secure" is reported, so whoever
    // uses this setting has to examine the chain. It holds one entry, the self-signed certificate
    // itself.
    settings.validatesCertificateChain = false;
    client.socket->startTLS(settings);
    ASSERT_TRUE(client.delegate->waitFor("secure"));
    const auto chain = client.socket->peerCertificateChain();
    ASSERT_EQ(1u, chain.size());
    EXPECT_EQ(TestCertificates::derOfPem(pki.selfSignedPem()), textOf(chain[0]));
  }
}

TEST_F(PLX_QueuedSocketTlsTest, PeerClosingDuringTheHandshakeIsAClosedAbort) {
  TcpTestPeer peer;
  const uint16_t port = peer.listen();
  SocketClient client;
  ASSERT_TRUE(client.socket->connectToHost("127.0.0.1", port));
  ASSERT_TRUE(peer.accept());
  platform::TlsSettings settings;
  settings.peerName = "localhost";
  // The peer accepted the TCP connection but does not speak TLS, so the handshake is still open
  // when it closes. That is reported with the TLS domain's own code rather than the socket's plain
  // closed error.
  client.socket->startTLS(settings);
  EXPECT_FALSE(peer.receive(5).empty());  // the client hello began
  peer.close();
  ASSERT_TRUE(client.delegate->waitFor("disconnect"));
  const auto& error = *client.delegate->find("disconnect")->error;
  EXPECT_EQ(Err::kSslDomain, error.domain());
  EXPECT_EQ(platform::kTlsClosedAbort, error.code());
}

// Our server side speaks a plain mail-style dialogue and upgrades in band: the TLS start is
// queued behind a plain write, and the first encrypted read and write are queued behind it
// before the client has sent a byte of TLS.
TEST_F(PLX_QueuedSocketTlsTest, ServerStartsTlsAfterQueuedPlainReadsAndWrites) {
  SocketClient server;
  platform::TlsSettings settings;
  settings.isServer = true;
  settings.certificates = platform::TlsIdentity::fromPemFiles(pki.serverKey(), pki.serverChain());
  // Stops here when the key or chain cannot be loaded, as a server side without an identity could
  // not complete the handshake.
  ASSERT_TRUE(settings.certificates);
  const Bytes crlf = PLX_QueuedSocket::CRLFData();
  server.delegate->onAccept = [&](const SocketPtr& connection) {
    connection->writeData(bytesOf("220 test ready\r\n"), -1, 1);
    connection->readDataToData(crlf, -1, 1);  // EHLO
  };
  // Each answer follows its command, as the client reads them one by one.
  server.delegate->onRead = [&](const SocketPtr& connection, std::span<const uint8_t>, long tag) {
    // The tag tells which command has been read. Read and write tags are independent of each
    // other, so both directions can use 1, 2 and 3.
    if (tag == 1) {
      connection->writeData(bytesOf("250-test\r\n250 STARTTLS\r\n"), -1, 2);
      connection->readDataToData(crlf, -1, 2);  // STARTTLS
    } else if (tag == 2) {
      // Queued before the TLS start, so this answer still leaves in plain text; the client waits
      // for it before it sends its first TLS bytes.
      connection->writeData(bytesOf("220 go ahead\r\n"), -1, 3);
      connection->startTLS(settings);
      connection->startTLS(settings);  // a second start is dropped
      connection->readDataToData(PLX_QueuedSocket::LFData(), -1, 3);
      connection->writeData(bytesOf("secret reply\n"), -1, 4);
    }
  };
  ASSERT_TRUE(server.socket->acceptOnInterface(std::string("127.0.0.1"), 0));
  const uint16_t port = server.socket->localPort();

  // With -starttls smtp the client itself sends EHLO and STARTTLS and waits for the answers,
  // -verify_return_error makes it give up on a certificate that does not validate, and -quiet
  // keeps session details out of its output.
  ChildProcess client({"openssl", "s_client", "-connect", "127.0.0.1:" + std::to_string(port),
                       "-starttls", "smtp", "-CAfile", pki.rootPem(), "-verify_return_error",
                       "-servername", "localhost", "-quiet"});
  ASSERT_TRUE(server.delegate->waitFor("secure"));
  client.write("secret line\n");
  ASSERT_TRUE(server.delegate->waitFor("read", 3));
  EXPECT_EQ("secret line\n", server.delegate->find("read", 2)->data);
  EXPECT_TRUE(client.waitForOutput("secret reply"));
  // Searching backwards from position 0 can match only at the start, so this checks that the first
  // command begins with EHLO without fixing the host name behind it.
  EXPECT_EQ(0, server.delegate->find("read", 0)->data.rfind("EHLO", 0));
  EXPECT_EQ("STARTTLS\r\n", server.delegate->find("read", 1)->data);
  // Two starts were requested, but a single "secure" event shows that just one took effect.
  EXPECT_EQ(1u, server.delegate->count("secure"));
}

TEST_F(PLX_QueuedSocketTlsTest, SettingsThatCannotApplyCloseWithTheirStep) {
  auto server = echoServer(false);
  SocketClient client;
  ASSERT_TRUE(client.socket->connectToHost("127.0.0.1", acceptedPort(*server)));
  platform::TlsSettings settings;
  settings.cipherSuites = std::vector<uint16_t>{0xfefe};
  client.socket->startTLS(settings);
  ASSERT_TRUE(client.delegate->waitFor("disconnect"));
  const auto& error = *client.delegate->find("disconnect")->error;
  EXPECT_EQ(Err::kOtherError, error.code());
  // The message names the setting that could not be applied, and the code is the socket's general
  // one, not one from the TLS domain.
  EXPECT_EQ("Error in SSLSetEnabledCiphers", error.localizedDescription());
}

TEST_F(PLX_QueuedSocketTlsTest, TwoSocketsMoveMegabytesOverTls) {
  SocketClient server;
  SocketPtr accepted;
  constexpr size_t kSize = 4 << 20;
  platform::TlsSettings serverSettings;
  serverSettings.isServer = true;
  serverSettings.certificates =
      platform::TlsIdentity::fromPemFiles(pki.serverKey(), pki.serverChain());
  server.delegate->onAccept = [&](const SocketPtr& connection) {
    // Keeps the accepted socket alive after the callback returns; otherwise it would close with
    // the read still pending.
    accepted = connection;
    connection->startTLS(serverSettings);
    connection->readDataToLength(kSize, -1, 1);
  };
  ASSERT_TRUE(server.socket->acceptOnInterface(std::string("localhost"), 0));

  SocketClient client;
  ASSERT_TRUE(client.socket->connectToHost("localhost", server.socket->localPort()));
  platform::TlsSettings clientSettings;
  clientSettings.peerName = "localhost";
  client.socket->startTLS(clientSettings);
  std::string payload(kSize, '\0');
  // The values start 0, 3, 7, 11 and repeat only after 2048 bytes, so lost or swapped pieces of
  // other sizes show up in the comparison.
  for (size_t i = 0; i < kSize; ++i) payload[i] = static_cast<char>((i * 31) >> 3);
  client.socket->writeData(bytesOf(payload), -1, 1);
  // A single read covers the full 4 MiB and finishes only with its last byte, hence a longer wait
  // than elsewhere.
  ASSERT_TRUE(server.delegate->waitFor("read", 1, 30));
  EXPECT_TRUE(server.delegate->find("read")->data == payload);
  ASSERT_TRUE(client.delegate->waitFor("write"));

  // The peer's TLS close reaches the other side as an ordinary end.
  client.socket->disconnect();
  ASSERT_TRUE(server.delegate->waitFor("disconnect"));
  EXPECT_EQ(Err::kClosedError, server.delegate->find("disconnect")->error->code());
}

// A read that decrypted records of the next one ahead leaves bytes in the socket's buffer while
// its read source is suspended; the next read takes those bytes and must then wait for the
// descriptor again. The client works on the main queue, so the test decides when it looks.
TEST_F(PLX_QueuedSocketTlsTest, ReadServedFromDecryptedBytesWaitsForTheRestOfItsLength) {
  SocketClient server;
  SocketPtr accepted;
  platform::TlsSettings serverSettings;
  serverSettings.isServer = true;
  serverSettings.certificates =
      platform::TlsIdentity::fromPemFiles(pki.serverKey(), pki.serverChain());
  serverSettings.protocolVersionMax = "kTLSProtocol12";  // no records after the handshake
  server.delegate->onAccept = [&](const SocketPtr& connection) {
    accepted = connection;
    connection->startTLS(serverSettings);
  };
  ASSERT_TRUE(server.socket->acceptOnInterface(std::string("localhost"), 0));

  const auto main = platform::DispatchQueue::main();
  auto delegate = std::make_shared<RecordingSocketDelegate>();
  // Both the delegate queue and the socket queue are the main one, so the client makes no progress
  // except while the test runs the main loop.
  auto client = PLX_QueuedSocket::create(delegate, main, main);
  ASSERT_TRUE(client->connectToHost("localhost", server.socket->localPort()));
  platform::TlsSettings clientSettings;
  clientSettings.peerName = "localhost";
  client->startTLS(clientSettings);
  ASSERT_TRUE(delegate->waitFor("secure"));
  ASSERT_TRUE(server.delegate->waitFor("secure"));

  // One record each; on loopback it is in the client's receive buffer once the write is done.
  const auto send = [&](const std::string& text) {
    // The writes share tag 0, so the count taken beforehand is what tells the new completion from
    // earlier ones.
    const size_t before = server.delegate->count("write");
    accepted->writeData(bytesOf(text), -1, 0);
    return server.delegate->waitFor("write", before + 1);
  };
  const auto runMain = [] {
    // Repeats until nothing is ready, because one piece of work can queue the next.
    while (platform::RunLoop::main().runReady()) {
    }
  };
  // The first read takes "a" and leaves "b" decrypted. The second joins "b" with "cd" from the
  // next record and leaves "ef". The third starts with those 2 bytes and still lacks 1.
  client->readDataToLength(1, -1, 1);
  ASSERT_TRUE(send("ab"));
  ASSERT_TRUE(delegate->waitFor("read", 1));
  ASSERT_TRUE(send("cdef"));
  runMain();  // arrives with no read queued: the source is suspended
  client->readDataToLength(3, -1, 2);
  ASSERT_TRUE(delegate->waitFor("read", 2));
  client->readDataToLength(3, -1, 3);  // "ef" are decrypted already
  runMain();
  // The missing byte arrives only after the third read has used up the decrypted ones. If the read
  // source were still suspended, the client would not notice "g" and the wait below would fail.
  ASSERT_TRUE(send("g"));
  ASSERT_TRUE(delegate->waitFor("read", 3));
  EXPECT_EQ(
      (std::vector<std::string>{"a", "bcd", "efg"}),
      (std::vector<std::string>{delegate->find("read", 0)->data, delegate->find("read", 1)->data,
                                delegate->find("read", 2)->data}));
  client->disconnect();
  // The close is handled on the main queue too, so it is run here, before the delegate and the
  // sockets go out of scope.
  runMain();
}

}  // namespace
