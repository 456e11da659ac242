/*
 * Runs TlsSession and TlsContext against the openssl command-line tool over loopback TCP, so that
 * an independent implementation judges the handshakes. The client tests start a server as a
 * ChildProcess, read its port from its output and connect; the server test listens itself and has
 * openssl connect to it. An FdTransport wraps the connected descriptor and hands the session its
 * read and write callbacks. Session steps report kTlsWouldBlock while the socket has nothing to
 * give, and drive() repeats them after a poll. The trusted root reaches the contexts through the
 * SSL_CERT_FILE variable that the fixture sets, not through the settings.
 */
#include "platform/security/TlsSession.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <cstdlib>

#include "platform/net/SocketCalls.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/TestCertificates.h"

namespace platform {
namespace {

using kbtest::ChildProcess;
using kbtest::TestCertificates;

// A non-blocking TCP descriptor as the transport of a session, driven with poll().
class FdTransport {
 public:
  // Takes over the descriptor, which the destructor closes. Non-blocking mode lets a read without
  // data come back as kWouldBlock instead of stalling inside the step that drive() calls.
  explicit FdTransport(int fd) : fd_(fd) { SocketCalls::setNonBlocking(fd_, nullptr); }
  ~FdTransport() { SocketCalls::closeDescriptor(fd_); }

  // The callbacks capture this, so the transport must keep its address and outlive the session
  // that holds them.
  TlsSession::ReadFunction reader() {
    return [this](uint8_t* buffer, size_t length) {
      int error = 0;
      const ssize_t count = SocketCalls::readFrom(fd_, buffer, length, &error);
      if (count > 0) return TlsIoResult{static_cast<size_t>(count), TlsIoResult::Status::kOk};
      if (count < 0 && SocketCalls::isWouldBlock(error))
        return TlsIoResult{0, TlsIoResult::Status::kWouldBlock};
      // End of stream (a count of 0) and every error other than would-block both end up here, so
      // the session sees a reset and a plain TCP close alike.
      return TlsIoResult{0, TlsIoResult::Status::kClosed};
    };
  }
  TlsSession::WriteFunction writer() {
    return [this](const uint8_t* bytes, size_t length) {
      int error = 0;
      const ssize_t count = SocketCalls::writeTo(fd_, bytes, length, &error);
      // A short write is still kOk; the smaller count tells the session how much was taken.
      if (count > 0) return TlsIoResult{static_cast<size_t>(count), TlsIoResult::Status::kOk};
      if (count < 0 && SocketCalls::isWouldBlock(error))
        return TlsIoResult{0, TlsIoResult::Status::kWouldBlock};
      return TlsIoResult{0, TlsIoResult::Status::kClosed};
    };
  }
  // Repeats the step while it would block, waiting for the descriptor in between.
  TlsStatus drive(const std::function<TlsStatus()>& step) {
    // 400 rounds of at most 25 ms bound the waiting to about 10 seconds, so a silent peer fails
    // the test instead of hanging it.
    for (int round = 0; round < 400; ++round) {
      const TlsStatus status = step();
      if (status != kTlsWouldBlock) return status;
      // Only readability is awaited. A step held up by a full send buffer is tried again when
      // input arrives or the 25 ms run out.
      pollfd entry{fd_, POLLIN, 0};
      poll(&entry, 1, 25);
    }
    return kTlsWouldBlock;
  }

  int fd() const { return fd_; }

 private:
  int fd_;
};

int connectToLoopback(uint16_t port) {
  const int fd = SocketCalls::openStream(SocketCalls::Family::kIPv4, nullptr);
  // EXPECT is used because the ASSERT macros return without a value, which a function returning
  // int can't do.
  EXPECT_TRUE(SocketCalls::connectTo(fd, SocketAddressData::ipv4Loopback(port), nullptr));
  return fd;
}

uint16_t acceptedPort(ChildProcess& server) {
  const std::string marker = "ACCEPT 127.0.0.1:";
  if (!server.waitForOutput(marker)) return 0;
  const auto at = server.output().find(marker) + marker.size();
  return static_cast<uint16_t>(std::atoi(server.output().c_str() + at));
}

// An echo server that sends each line back reversed; the chain file's first certificate is
// the leaf, the rest is sent after it.
std::vector<std::string> echoServer(const std::string& key, const std::string& chain,
                                    std::vector<std::string> extra = {}) {
  // Port 0 lets the system pick a free port, which acceptedPort() then reads back. With -naccept 1
  // the server ends after one connection, so each handshake needs a server of its own.
  std::vector<std::string> argv = {"openssl", "s_server", "-accept", "127.0.0.1:0", "-key",
                                   key,       "-cert",    chain,     "-cert_chain", chain,
                                   "-rev",    "-naccept", "1"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  return argv;
}

struct Connection {
  // Declared before the session so that it is destroyed after it. Being on the heap, it also keeps
  // its address when the Connection is moved, which the captured this in the callbacks depends on.
  std::unique_ptr<FdTransport> transport;
  std::unique_ptr<TlsSession> session;
  TlsStatus handshake = kTlsWouldBlock;
};

Connection connectClient(uint16_t port, const TlsSettings& settings) {
  Connection connection;
  connection.transport = std::make_unique<FdTransport>(connectToLoopback(port));
  auto context = TlsContext::create(settings);
  EXPECT_TRUE(context);
  connection.session =
      TlsSession::create(context, connection.transport->reader(), connection.transport->writer());
  EXPECT_TRUE(connection.session);
  // The result is stored rather than checked, since some callers expect the handshake to fail.
  connection.handshake =
      connection.transport->drive([&] { return connection.session->handshake(); });
  return connection;
}

std::string exchangeLine(Connection& connection, const std::string& line) {
  size_t written = 0;
  EXPECT_EQ(kTlsSuccess, connection.transport->drive([&] {
    return connection.session->write(reinterpret_cast<const uint8_t*>(line.data()), line.size(),
                                     &written);
  }));
  std::string received;
  uint8_t buffer[256];
  // One line may arrive over several reads, so the search runs over all the text gathered so far.
  // Any status but success ends the loop, and the partial text then fails the caller's comparison.
  while (received.find('\n') == std::string::npos) {
    size_t count = 0;
    const TlsStatus status =
        connection.transport->drive([&] { return connection.session->read(buffer, 256, &count); });
    if (status != kTlsSuccess) break;
    received.append(reinterpret_cast<char*>(buffer), count);
  }
  return received;
}

class TlsSessionTest : public ::testing::Test {
 protected:
  // The environment belongs to the whole process, so TearDown() removes the variable again and
  // tests outside this fixture don't inherit the test root.
  void SetUp() override { setenv("SSL_CERT_FILE", pki.rootPem().c_str(), 1); }
  void TearDown() override { unsetenv("SSL_CERT_FILE"); }

  const TestCertificates& pki = TestCertificates::shared();
};

TEST_F(TlsSessionTest, ValidatingClientGetsPeerChainLeafFirstAndExchangesData) {
  ChildProcess server(echoServer(pki.serverKey(), pki.serverChain()));
  TlsSettings settings;
  settings.peerName = "localhost";
  Connection connection = connectClient(acceptedPort(server), settings);
  ASSERT_EQ(kTlsSuccess, connection.handshake) << connection.session->failureReason();
  EXPECT_EQ("TLSv1.3", connection.session->protocolVersion());

  const auto chain = connection.session->peerCertificateChain();
  // The server sends the leaf and the intermediate. Comparing their DER bytes below checks both
  // the content and the order.
  ASSERT_EQ(2u, chain.size());
  const std::string leaf = TestCertificates::derOfPem(pki.serverLeaf());
  const std::string intermediate = TestCertificates::derOfPem(pki.intermediatePem());
  EXPECT_EQ(leaf, std::string(chain[0].begin(), chain[0].end()));
  EXPECT_EQ(intermediate, std::string(chain[1].begin(), chain[1].end()));

  EXPECT_EQ("olleh\n", exchangeLine(connection, "hello\n"));
}

TEST_F(TlsSessionTest, PeerChecksFollowTheSettings) {
  struct Case {
    const char* name;
    bool selfSigned;
    TlsSettings settings;
    TlsStatus expected;
  };
  TlsSettings wrongName;
  wrongName.peerName = "device.example";
  TlsSettings rightName;
  rightName.peerName = "localhost";
  TlsSettings noValidation;
  // The name is wrong and the server self-signed on purpose: success shows that turning validation
  // off drops both checks.
  noValidation.validatesCertificateChain = false;
  noValidation.peerName = "device.example";
  // Copied from rightName, so this case differs from "unknown root" in allowsAnyRoot alone.
  TlsSettings anyRoot = rightName;
  anyRoot.allowsAnyRoot = true;
  // The wrong name is tried against the chain under the test root, which leaves the name as the
  // only thing that can fail there.
  const Case cases[] = {
      {"wrong host name", false, wrongName, kTlsHostNameMismatch},
      {"unknown root", true, rightName, kTlsCertificateChainInvalid},
      {"validation off", true, noValidation, kTlsSuccess},
      {"any root allowed", true, anyRoot, kTlsSuccess},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChildProcess server(c.selfSigned ? echoServer(pki.selfSignedKey(), pki.selfSignedPem())
                                     : echoServer(pki.serverKey(), pki.serverChain()));
    Connection connection = connectClient(acceptedPort(server), c.settings);
    EXPECT_EQ(c.expected, connection.handshake) << connection.session->failureReason();
    if (c.expected == kTlsSuccess) {
      // The peer's certificates must be available even when they were accepted without full
      // validation.
      EXPECT_FALSE(connection.session->peerCertificateChain().empty());
    }
  }
}

TEST_F(TlsSessionTest, VersionLimitsAndCipherSuitesReachTheHandshake) {
  TlsSettings tls12;
  tls12.peerName = "localhost";
  tls12.protocolVersionMax = "kTLSProtocol12";
  {
    ChildProcess server(echoServer(pki.serverKey(), pki.serverChain()));
    Connection connection = connectClient(acceptedPort(server), tls12);
    ASSERT_EQ(kTlsSuccess, connection.handshake);
    EXPECT_EQ("TLSv1.2", connection.session->protocolVersion());
    EXPECT_EQ("olleh\n", exchangeLine(connection, "hello\n"));
  }
  TlsSettings onlyAes256;
  onlyAes256.peerName = "localhost";
  // The client offers this one suite and the server below is limited to another, so they share
  // none.
  onlyAes256.cipherSuites = std::vector<uint16_t>{0x1302};
  {
    // The -ciphersuites option covers TLS 1.3 only; -tls1_3 keeps the pair from agreeing on an
    // older version with its own suites.
    ChildProcess server(echoServer(pki.serverKey(), pki.serverChain(),
                                   {"-ciphersuites", "TLS_AES_128_GCM_SHA256", "-tls1_3"}));
    EXPECT_EQ(kTlsProtocolError, connectClient(acceptedPort(server), onlyAes256).handshake);
  }
  // Copying tls12 keeps its maximum, so with the minimum added the client speaks exactly TLS 1.2,
  // while the server offers only 1.1.
  TlsSettings minAbove = tls12;
  minAbove.protocolVersionMin = "kTLSProtocol12";
  {
    ChildProcess server(echoServer(pki.serverKey(), pki.serverChain(), {"-tls1_1"}));
    // Which failure status comes back is left open; the handshake just must not succeed.
    EXPECT_NE(kTlsSuccess, connectClient(acceptedPort(server), minAbove).handshake);
  }
}

TEST_F(TlsSessionTest, SettingsThatCannotApplyNameTheirStep) {
  TlsSettings unknownSuites;
  unknownSuites.cipherSuites = std::vector<uint16_t>{0xfefe};
  TlsSetupStep step{};
  EXPECT_FALSE(TlsContext::create(unknownSuites, &step));
  EXPECT_EQ(TlsSetupStep::kCipherSuites, step);

  // A validated chain proves nothing without the name it must carry.
  for (const std::optional<std::string>& name :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    TlsSettings noName;
    noName.peerName = name;
    const auto context = TlsContext::create(noName);
    // A missing name is no fault of the context; it is reported when a session is created from it.
    ASSERT_TRUE(context);
    // Reset to a different step, so that kPeerName left over from the previous round can't satisfy
    // the check below.
    step = TlsSetupStep::kCreateContext;
    EXPECT_FALSE(TlsSession::create(
        context, [](uint8_t*, size_t) { return TlsIoResult{}; },
        [](const uint8_t*, size_t) { return TlsIoResult{}; }, &step));
    EXPECT_EQ(TlsSetupStep::kPeerName, step);
  }

  std::optional<Error> error;
  // The key doesn't belong to the leaf of this chain, so loading the pair must fail and say why.
  EXPECT_FALSE(TlsIdentity::fromPemFiles(pki.selfSignedKey(), pki.serverChain(), &error));
  ASSERT_TRUE(error);
  EXPECT_FALSE(TlsIdentity::fromPemFiles(pki.path("missing.key"), pki.serverChain()));
}

TEST_F(TlsSessionTest, ServerSideHandshakesWithAnIndependentClient) {
  const int listener = SocketCalls::openStream(SocketCalls::Family::kIPv4, nullptr);
  ASSERT_TRUE(SocketCalls::bindTo(listener, SocketAddressData::ipv4Loopback(0), nullptr));
  ASSERT_TRUE(SocketCalls::listenOn(listener, 4, nullptr));
  const uint16_t port = SocketCalls::localAddress(listener)->port();

  // The listener is already open, so the client's connection can wait in its queue until it is
  // accepted. With -verify_return_error the client gives up on a chain that doesn't lead to the
  // root. The -quiet option would make it ignore the end of its input; -no_ign_eof undoes that,
  // and closeInput() below relies on it.
  ChildProcess client({"openssl", "s_client", "-connect", "127.0.0.1:" + std::to_string(port),
                       "-CAfile", pki.rootPem(), "-verify_return_error", "-servername", "localhost",
                       "-quiet", "-no_ign_eof"});
  FdTransport transport(SocketCalls::acceptFrom(listener, nullptr, nullptr));
  SocketCalls::closeDescriptor(listener);

  TlsSettings settings;
  settings.isServer = true;
  settings.certificates = TlsIdentity::fromPemFiles(pki.serverKey(), pki.serverChain());
  ASSERT_TRUE(settings.certificates);
  auto session =
      TlsSession::create(TlsContext::create(settings), transport.reader(), transport.writer());
  ASSERT_EQ(kTlsSuccess, transport.drive([&] { return session->handshake(); }))
      << session->failureReason();
  // The client was started without a certificate, so there is no peer chain to report.
  EXPECT_TRUE(session->peerCertificateChain().empty());

  const std::string greeting = "from the server\n";
  size_t written = 0;
  ASSERT_EQ(kTlsSuccess, transport.drive([&] {
    return session->write(reinterpret_cast<const uint8_t*>(greeting.data()), greeting.size(),
                          &written);
  }));
  EXPECT_TRUE(client.waitForOutput("from the server"));
  client.write("from the client\n");
  uint8_t buffer[64];
  size_t count = 0;
  ASSERT_EQ(kTlsSuccess, transport.drive([&] { return session->read(buffer, 64, &count); }));
  EXPECT_EQ("from the client\n", std::string(reinterpret_cast<char*>(buffer), count));

  client.closeInput();  // the client sends its closing alert and leaves
  // The closing alert must be told apart from a connection that merely drops.
  EXPECT_EQ(kTlsClosedGracefully,
            transport.drive([&] { return session->read(buffer, 64, &count); }));
}

}  // namespace
}  // namespace platform
