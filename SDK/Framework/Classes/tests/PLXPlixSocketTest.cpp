/*
 * These tests run the TLS message socket against peers on loopback and check framing, connection
 * events, time-outs and device authentication on top. Each message travels as a four-byte length,
 * highest byte first, followed by its body. A recorder serves as the socket's delegate and turns
 * callbacks into short strings; tests act on the socket, run the main loop until the expected
 * strings arrive, then compare them. The last fixture joins an authentication channel to the same
 * socket through a harness that wraps outgoing bytes in a transport message.
 */
#include "SDK/Framework/Classes/PLXPlixSocket.h"

#include <gtest/gtest.h>

#include "SDK/Framework/Classes/PLXDeviceAuthChannel.h"
#include "SDK/Framework/Classes/PLXError.h"
#include "SDK/Framework/Classes/PLXLogger.h"
#include "device_auth.pb.h"
#include "platform/core/Clock.h"
#include "platform/security/Digest.h"
#include "platform/security/TlsIdentity.h"
#include "tests/fixtures/RecordingLogger.h"
#include "tests/fixtures/RecordingSocketDelegate.h"
#include "tests/fixtures/TcpTestPeer.h"
#include "tests/fixtures/TestCertificates.h"
#include "tests/fixtures/TestDeviceChain.h"
#include "transport.pb.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using kbtest::bytesOf;
using kbtest::SocketPtr;
using kbtest::textOf;

// Builds a frame the way it travels. A body of 300 bytes gets the header 00 00 01 2C, since each
// cast to char keeps the low eight bits of the shifted length.
std::string frame(const std::string& body) {
  const auto n = static_cast<std::uint32_t>(body.size());
  return std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16),
                     static_cast<char>(n >> 8), static_cast<char>(n)} +
         body;
}

// What the transport told its owner.
class TransportRecorder : public PLXPlixSocketDelegate {
 public:
  void plixSocketDidConnectWithPeerSecTrust(PLXPlixSocket&, const PeerTrust& trust) override {
    // Stored before the hook runs, because the authentication test reads peerTrust from inside
    // onConnect.
    peerTrust = trust;
    events.push_back("connected");
    if (onConnect) onConnect();
  }
  void plixSocketDidFailToConnectWithError(PLXPlixSocket&,
                                           const std::optional<platform::Error>& e) override {
    events.push_back("failed " + codeOf(e));
  }
  void plixSocketDidReceiveMessage(PLXPlixSocket&, std::span<const std::uint8_t> m) override {
    messages.push_back(textOf(m));
    if (onMessage) onMessage(m);
  }
  void plixSocketDidDisconnectWithError(PLXPlixSocket&,
                                        const std::optional<platform::Error>& e) override {
    events.push_back("disconnected " + codeOf(e));
  }
  // Codes from the SDK's own error domain appear as a bare number, others carry their domain in
  // front, and no error is "nil". "failed 2" is therefore code 2 in PLXError's domain.
  static std::string codeOf(const std::optional<platform::Error>& error) {
    if (!error) return "nil";
    return (error->domain() == PLXError::kDomain ? "" : error->domain() + " ") +
           std::to_string(error->code());
  }
  bool waitFor(const std::function<bool()>& condition) {
    // The limit makes a missing event fail the test instead of hanging it.
    return platform::RunLoop::main().runUntil(condition, 10);
  }

  std::vector<std::string> events;
  std::vector<std::string> messages;
  PeerTrust peerTrust;
  std::function<void()> onConnect;
  std::function<void(std::span<const std::uint8_t>)> onMessage;
};

// A TLS peer on loopback built on the project's socket, presenting the given identity.
class TlsPeer {
 public:
  explicit TlsPeer(std::shared_ptr<const platform::TlsIdentity> identity) {
    platform::TlsSettings settings;
    settings.isServer = true;
    settings.certificates = std::move(identity);
    // Installed before listening starts, so no connection can arrive without a handler. The lambda
    // captures this, so the peer must stay where it was constructed.
    server.delegate->onAccept = [this, settings](const SocketPtr& connection) {
      this->connection = connection;
      connection->startTLS(settings);
    };
    // Port 0 lets the system pick a free port, which port() then reports to the test.
    server.socket->acceptOnInterface(std::string("127.0.0.1"), 0);
  }
  std::uint16_t port() const { return server.socket->localPort(); }
  // The connection is set when the peer accepts, so write() and read() may be used only after a
  // client has connected.
  void write(const std::string& bytes) { connection->writeData(bytesOf(bytes), -1, 0); }
  // The next n bytes the client sent.
  std::string read(size_t n) {
    // Counting earlier reads first lets the call wait for its own: after two finished reads it
    // waits for a third and takes the entry at index 2. A read that does not finish in time gives
    // an empty string.
    const auto before = server.delegate->count("read");
    connection->readDataToLength(n, -1, 0);
    if (!server.delegate->waitFor("read", before + 1)) return "";
    return server.delegate->find("read", before)->data;
  }

  kbtest::SocketClient server;
  SocketPtr connection;
};

class PLXPlixSocketTest : public ::testing::Test {
 protected:
  static std::shared_ptr<const platform::TlsIdentity> selfSignedIdentity() {
    const auto& pki = kbtest::TestCertificates::shared();
    return platform::TlsIdentity::fromPemFiles(pki.selfSignedKey(), pki.selfSignedPem());
  }
  // Returning from connectToHost means just that the attempt has begun; the result arrives through
  // the run loop. The ASSERT macros need a void function, and a failure returns from this helper,
  // not from the calling test.
  void connectTo(TlsPeer& peer) {
    socket->setDelegate(recorder);
    ASSERT_TRUE(socket->connectToHost("127.0.0.1", peer.port()));
    EXPECT_TRUE(socket->connectionPending());
    ASSERT_TRUE(recorder->waitFor([&] { return !recorder->events.empty(); }));
    ASSERT_EQ(recorder->events, std::vector<std::string>{"connected"});
  }

  std::shared_ptr<TransportRecorder> recorder = std::make_shared<TransportRecorder>();
  std::shared_ptr<PLXPlixSocket> socket = PLXPlixSocket::create();
};

TEST_F(PLXPlixSocketTest, FramesTravelBothWaysOverTls) {
  TlsPeer peer(selfSignedIdentity());
  connectTo(peer);
  EXPECT_TRUE(socket->connected());
  ASSERT_EQ(recorder->peerTrust.size(), 1u);
  // The connection succeeds with a self-signed certificate. The transport passes the certificate
  // to its delegate, and judging it is left to the authentication channel.
  EXPECT_EQ(textOf(recorder->peerTrust[0]->derData()),
            kbtest::TestCertificates::derOfPem(kbtest::TestCertificates::shared().selfSignedPem()));
  // A socket that is already connected refuses a second attempt.
  EXPECT_FALSE(socket->connectToHost("127.0.0.1", peer.port()));

  EXPECT_TRUE(socket->sendMessage(bytesOf("hello")));
  // Four header bytes plus five of text make nine.
  EXPECT_EQ(peer.read(9), frame("hello"));
  const std::string largest(PLXPlixSocket::kMaxMessageLength, 'x');
  // One byte over the limit is refused, and so is an empty message. Neither leaves anything on the
  // wire, so the next header the peer reads belongs to the largest message.
  EXPECT_FALSE(socket->sendMessage(bytesOf(largest + "x")));
  EXPECT_FALSE(socket->sendMessage({}));
  EXPECT_TRUE(socket->sendMessage(bytesOf(largest)));
  // The header spells 65536, the maximum length. The explicit size of 4 is needed because the
  // literal contains zero bytes.
  EXPECT_EQ(peer.read(4), std::string("\x00\x01\x00\x00", 4));
  EXPECT_EQ(peer.read(largest.size()), largest);

  // Two whole frames, an empty one and the start of a header in one write; the rest of the
  // last frame follows in pieces.
  const std::string last = frame(std::string(3000, 'c'));
  peer.write(frame("first") + frame("") + frame("second") + last.substr(0, 2));
  ASSERT_TRUE(recorder->waitFor([&] { return recorder->messages.size() == 3; }));
  // The last frame has 3004 bytes. Two went out earlier, so this piece completes its header and
  // adds 998 bytes of body, and the final piece holds the other 2002. The receiver has to join a
  // split header as well as a split body.
  peer.write(last.substr(2, 1000));
  peer.write(last.substr(1002));
  ASSERT_TRUE(recorder->waitFor([&] { return recorder->messages.size() == 4; }));
  // An empty frame from the peer is delivered as an empty message, although the socket refuses to
  // send one.
  EXPECT_EQ(recorder->messages,
            (std::vector<std::string>{"first", "", "second", std::string(3000, 'c')}));
}

TEST_F(PLXPlixSocketTest, AnAbsurdLengthEndsTheConnectionWithoutReadingIt) {
  TlsPeer peer(selfSignedIdentity());
  connectTo(peer);
  // The second header announces 65537 bytes, one more than allowed. The frame before it is still
  // delivered, and the bytes after it never reach the delegate.
  peer.write(frame("ok") + std::string("\x00\x01\x00\x01", 4) + std::string(100, 'z'));
  ASSERT_TRUE(recorder->waitFor([&] { return recorder->events.size() == 2; }));
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"connected", "disconnected 1"}));
  EXPECT_EQ(recorder->messages, std::vector<std::string>{"ok"});
  EXPECT_EQ(socket->state(), PLXPlixSocket::State::kIdle);
}

TEST_F(PLXPlixSocketTest, PeerDropIsANetworkError) {
  TlsPeer peer(selfSignedIdentity());
  connectTo(peer);
  // Closing from the peer's side is reported with an error, unlike a close the owner asked for,
  // which ends with "nil".
  peer.connection->disconnect();
  ASSERT_TRUE(recorder->waitFor([&] { return recorder->events.size() == 2; }));
  EXPECT_EQ(recorder->events[1], "disconnected 1");
}

TEST_F(PLXPlixSocketTest, DisconnectWaitsForThePendingWrite) {
  TlsPeer peer(selfSignedIdentity());
  connectTo(peer);
  ASSERT_TRUE(socket->sendMessage(bytesOf("bye")));
  EXPECT_TRUE(socket->disconnect());
  // The message is still queued, so the socket lingers in this state. Asking again is accepted and
  // changes nothing; once the close has been reported, a further call returns false.
  EXPECT_EQ(socket->state(), PLXPlixSocket::State::kDisconnecting);
  EXPECT_TRUE(socket->disconnect());
  // The run loop has not run since the request, so "connected" is still the only event.
  EXPECT_EQ(recorder->events.size(), 1u);
  ASSERT_TRUE(recorder->waitFor([&] { return recorder->events.size() == 2; }));
  EXPECT_EQ(recorder->events[1], "disconnected nil");
  EXPECT_FALSE(socket->disconnect());
}

TEST_F(PLXPlixSocketTest, DrainTimeoutEndsAStuckDisconnect) {
  platform::ScopedManualClock clock;
  TlsPeer peer(selfSignedIdentity());
  connectTo(peer);
  // The peer reads nothing: enough frames to fill both sockets' buffers stay unwritten.
  const Bytes chunk(PLXPlixSocket::kMaxMessageLength, 'w');
  // 400 messages of 65536 bytes come to about 26 million bytes, meant to exceed what both ends can
  // buffer.
  for (int i = 0; i < 400; ++i) ASSERT_TRUE(socket->sendMessage(chunk));
  platform::RunLoop::main().runFor(0.5);
  // The test depends on this: with nothing left to write, the disconnect would have no reason to
  // wait and the time-out would not be exercised.
  ASSERT_GT(socket->writesPending(), 0u);
  EXPECT_TRUE(socket->disconnect());
  // The two waits straddle three seconds. At 2.9 the socket is still draining, and by 3.1 it has
  // given up.
  platform::RunLoop::main().runFor(2.9);
  EXPECT_EQ(recorder->events.size(), 1u);
  platform::RunLoop::main().runFor(0.2);
  // Giving up on unsent data still counts as a requested close, so no error is reported.
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"connected", "disconnected nil"}));
}

TEST_F(PLXPlixSocketTest, RefusedConnectionReportsTheSocketError) {
  const auto port = [] {
    kbtest::TcpTestPeer closed;
    return closed.listen();  // nothing listens once the peer is gone
  }();
  socket->setDelegate(recorder);
  // The attempt itself starts successfully; the refusal comes later through the delegate.
  ASSERT_TRUE(socket->connectToHost("127.0.0.1", port));
  ASSERT_TRUE(recorder->waitFor([&] { return !recorder->events.empty(); }));
  // Just the prefix is compared, since the exact code belongs to the underlying socket error. The
  // next check makes sure that an error was passed at all.
  EXPECT_EQ(recorder->events[0].rfind("failed ", 0), 0u);
  EXPECT_NE(recorder->events[0], "failed nil");
  EXPECT_EQ(socket->state(), PLXPlixSocket::State::kIdle);
}

TEST_F(PLXPlixSocketTest, ConnectTimeoutIsAtLeastOneSecond) {
  platform::ScopedManualClock clock;
  socket->setDelegate(recorder);
  // An empty host cannot start; the time-out ends the attempt.
  ASSERT_TRUE(socket->connectToHost("", 8009, 0.2));
  // The requested 0.2 seconds is raised to one: nothing has happened after 0.9, and the failure is
  // there by 1.1. Code 2 marks this time-out.
  platform::RunLoop::main().runFor(0.9);
  EXPECT_TRUE(recorder->events.empty());
  platform::RunLoop::main().runFor(0.2);
  EXPECT_EQ(recorder->events, std::vector<std::string>{"failed 2"});
}

// A listener that takes the TCP connection and never speaks TLS: the handshake has its own
// time-out once TCP is up.
TEST_F(PLXPlixSocketTest, SilentPeerTimesOutTheHandshake) {
  platform::ScopedManualClock clock;
  // The delegate has no callback for TCP being up, so the test watches the log for it. Moving the
  // clock earlier could run into the connect time-out instead of the handshake one.
  const auto log = std::make_shared<kbtest::RecordingLogger>();
  PLXLogger::sharedInstance().setDelegate(log);
  kbtest::TcpTestPeer silent;
  const auto port = silent.listen();
  socket->setDelegate(recorder);
  ASSERT_TRUE(socket->connectToHost("127.0.0.1", port));
  ASSERT_TRUE(
      recorder->waitFor([&] { return log->containsLineStartingWith("socketDidConnect;"); }));
  // Stops 0.1 short of the limit, where the attempt must still be pending; the next 0.2 carries it
  // past.
  platform::RunLoop::main().runFor(PLXPlixSocket::kHandshakeTimeout - 0.1);
  EXPECT_TRUE(recorder->events.empty());
  EXPECT_TRUE(socket->connectionPending());
  platform::RunLoop::main().runFor(0.2);
  // A handshake time-out gives code 1, whereas running out of time before TCP is up gives 2.
  EXPECT_EQ(recorder->events, std::vector<std::string>{"failed 1"});
  EXPECT_EQ(socket->state(), PLXPlixSocket::State::kIdle);
  PLXLogger::sharedInstance().setDelegate(nullptr);
}

// The channel's handler and delegate in the loopback test: frames what the channel sends
// into transport messages on the socket and records the verdicts.
class AuthHarness : public PLXPlixChannelHandler, public PLXDeviceAuthChannelDelegate {
 public:
  explicit AuthHarness(std::shared_ptr<PLXPlixSocket> socket) : socket_(std::move(socket)) {}

  // The channel under test sends binary data to a named destination, so the other three send
  // methods just report failure.
  bool sendTextMessage(const std::string&, const std::string&) override { return false; }
  bool sendTextMessageToDestinationID(const std::string&, const std::string&,
                                      const std::string&) override {
    return false;
  }
  bool sendBinaryMessage(std::span<const std::uint8_t>, const std::string&) override {
    return false;
  }
  bool sendBinaryMessageToDestinationID(std::span<const std::uint8_t> bytes, const std::string& ns,
                                        const std::string& destination) override {
    // Wraps the channel's bytes in a transport message from "sender-0"; the socket then adds the
    // length header.
    return socket_->sendMessage(
        bytesOf(binaryMessage("sender-0", destination, ns, textOf(bytes)).SerializeAsString()));
  }
  std::int32_t generateRequestID() override { return 1; }
  void deviceAuthChannelDidAuthenticate(PLXDeviceAuthChannel&) override {
    verdicts.push_back("authentic");
  }
  void deviceAuthChannelDidFailToAuthenticateWithError(PLXDeviceAuthChannel&,
                                                       const platform::Error&) override {
    verdicts.push_back("failed");
  }

  static plxpb::PLXPBPlixMessage binaryMessage(const std::string& source,
                                               const std::string& destination,
                                               const std::string& ns, const std::string& payload) {
    plxpb::PLXPBPlixMessage message;
    message.set_protocolversion(plxpb::PLXPBPlixMessage::Plixv210);
    message.set_sourceid(source);
    message.set_destinationid(destination);
    message.set_namespace_p(ns);
    message.set_payloadtype(plxpb::PLXPBPlixMessage::Binary);
    message.set_payloadbinary(payload);
    return message;
  }

  std::vector<std::string> verdicts;

 private:
  std::shared_ptr<PLXPlixSocket> socket_;
};

// The transport and the device-auth channel against a TLS peer that answers the challenge
// with the fixture device's signature over a certificate of the test's choice.
class DeviceAuthOverTlsTest : public PLXPlixSocketTest {
 protected:
  // Plays one full exchange and returns the verdicts. identity is what the peer presents during
  // the TLS handshake, and signedCertificateDer is what the device signs; authentication should
  // succeed when they are the same certificate.
  std::vector<std::string> authenticate(std::shared_ptr<const platform::TlsIdentity> identity,
                                        const Bytes& signedCertificateDer) {
    const auto harness = std::make_shared<AuthHarness>(socket);
    PLXDeviceAuthChannel channel;
    channel.setHandler(harness);
    channel.setDelegate(harness);
    TlsPeer peer(std::move(identity));
    // Both hooks must be in place before connectTo, because the connected callback, and with it
    // the challenge, fires while that call runs the loop.
    recorder->onConnect = [&] {
      channel.connect();
      channel.sendChallengeWithPeerSecTrust(recorder->peerTrust);
    };
    recorder->onMessage = [&](std::span<const std::uint8_t> bytes) {
      plxpb::PLXPBPlixMessage message;
      if (message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())))
        channel.didReceiveBinaryMessage(bytesOf(message.payloadbinary()));
    };
    connectTo(peer);

    const auto header = peer.read(4);
    plxpb::PLXPBPlixMessage challenge;
    // The challenge is shorter than 256 bytes, so the last header byte holds its whole length.
    // Without the unsigned cast, a length such as 200 could be read as -56 and become a huge size.
    EXPECT_TRUE(challenge.ParseFromString(peer.read(static_cast<unsigned char>(header[3]))));
    EXPECT_EQ(challenge.namespace_p(), PLXDeviceAuthChannel::kNamespace);
    EXPECT_EQ(challenge.destinationid(), "receiver-0");
    // In protobuf encoding 0x0a opens field 1 as length-delimited data and 0x00 is its length, so
    // the challenge is an empty nested message.
    EXPECT_EQ(challenge.payloadbinary(), std::string("\x0a\x00", 2));

    plxpb::PLXPBDeviceAuthMessage answer;
    auto& response = *answer.mutable_response();
    response.set_clientauthcertificate(textOf(kbtest::TestDeviceChain::certificateDer("device")));
    // The signature covers the SHA-1 digest of a TLS certificate, which ties the device's answer
    // to one particular connection.
    response.set_signature(textOf(kbtest::TestDeviceChain::signSha1Digest(
        "device", platform::Digest::sha1(signedCertificateDer))));
    // The answer swaps source and destination compared with the challenge.
    peer.write(
        frame(AuthHarness::binaryMessage("receiver-0", "sender-0", PLXDeviceAuthChannel::kNamespace,
                                         answer.SerializeAsString())
                  .SerializeAsString()));
    EXPECT_TRUE(recorder->waitFor([&] { return !harness->verdicts.empty(); }));
    socket->disconnect();
    return harness->verdicts;
  }
};

TEST_F(DeviceAuthOverTlsTest, GenuineDeviceSignsItsOwnTlsCertificate) {
  const auto& pki = kbtest::TestCertificates::shared();
  EXPECT_EQ(authenticate(selfSignedIdentity(),
                         bytesOf(kbtest::TestCertificates::derOfPem(pki.selfSignedPem()))),
            std::vector<std::string>{"authentic"});
}

// The peer presents the server certificate while the device has signed the self-signed one. The
// signature is genuine, but it does not match the certificate seen in this handshake, so the
// channel must reject it.
TEST_F(DeviceAuthOverTlsTest, ReplayedAnswerForAnotherTlsCertificateFails) {
  const auto& pki = kbtest::TestCertificates::shared();
  const auto otherIdentity =
      platform::TlsIdentity::fromPemFiles(pki.serverKey(), pki.serverChain());
  EXPECT_EQ(
      authenticate(otherIdentity, bytesOf(kbtest::TestCertificates::derOfPem(pki.selfSignedPem()))),
      std::vector<std::string>{"failed"});
}

}  // namespace
