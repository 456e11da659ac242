// The device channel end to end: a TLS peer on loopback sends the input to a device manager,
// which reads it as length-prefixed frames of transport messages and routes them to its
// channels (device authentication, connection, heartbeat, receiver, and an application's media
// channel). When the first byte is odd, the peer first proves itself with a genuine answer to
// the authentication challenge, so that the rest reaches every channel; the rest of the input
// is the byte stream as it is.
#include "SDK/Framework/Classes/PLXDeviceManager.h"
#include "SDK/Framework/Classes/PLXLogger.h"
#include "SDK/Framework/Classes/PLXMediaControlChannel.h"
#include "SDK/Framework/sdk-socket/PLX_QueuedSocket.h"
#include "device_auth.pb.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/DispatchQueue.h"
#include "platform/security/Digest.h"
#include "platform/security/TlsIdentity.h"
#include "tests/fixtures/TestDeviceChain.h"
#include "transport.pb.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using kbtest::TestDeviceChain;

// The peer's certificate, whose digest the device's answer signs.
constexpr const char* kPeerIdentity = "device_selfsigned";
constexpr double kInputTimeout = 10;

Bytes frame(const std::string& body) {
  const auto n = static_cast<std::uint32_t>(body.size());
  Bytes bytes = {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                 static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

// The test chain's device answering the challenge of a connection to the peer.
Bytes genuineAnswerFrame() {
  const auto peerDer = kbtest::TestDeviceChain::certificateDer(kPeerIdentity);
  const auto deviceDer = kbtest::TestDeviceChain::certificateDer("device");
  const auto signature =
      kbtest::TestDeviceChain::signSha1Digest("device", platform::Digest::sha1(peerDer));
  plxpb::PLXPBDeviceAuthMessage answer;
  answer.mutable_response()->set_clientauthcertificate(
      std::string(deviceDer.begin(), deviceDer.end()));
  answer.mutable_response()->set_signature(std::string(signature.begin(), signature.end()));
  plxpb::PLXPBPlixMessage message;
  message.set_protocolversion(plxpb::PLXPBPlixMessage::Plixv210);
  message.set_sourceid("receiver-0");
  message.set_destinationid("sender-0");
  message.set_namespace_p(PLXDeviceAuthChannel::kNamespace);
  message.set_payloadtype(plxpb::PLXPBPlixMessage::Binary);
  message.set_payloadbinary(answer.SerializeAsString());
  return frame(message.SerializeAsString());
}

// Accepts one connection at a time, sends it the stream after the TLS handshake, reads and
// drops whatever the sender says, and ends the connection once everything is written.
class StreamingPeer : public PLX_QueuedSocketDelegate,
                      public std::enable_shared_from_this<StreamingPeer> {
 public:
  void listen() {
    listener_ = PLX_QueuedSocket::create(weak_from_this(), platform::DispatchQueue::main());
    listener_->acceptOnInterface(std::string("127.0.0.1"), 0);
    settings_.isServer = true;
    settings_.certificates = platform::TlsIdentity::fromPemFiles(
        kbtest::TestDeviceChain::path(std::string(kPeerIdentity) + ".key"),
        kbtest::TestDeviceChain::path(std::string(kPeerIdentity) + ".crt"));
  }
  std::uint16_t port() const { return listener_->localPort(); }
  void setStream(Bytes stream) { stream_ = std::move(stream); }
  void drop() {
    if (connection_) connection_->disconnect();
    connection_.reset();
  }

  void socketDidAcceptNewSocket(const SocketPtr&, const SocketPtr& connection) override {
    drop();
    connection_ = connection;
    connection->startTLS(settings_);
    connection->readDataWithTimeout(-1, 0);
    if (!stream_.empty()) connection->writeData(stream_, -1, 0);
    connection->disconnectAfterWriting();
  }
  void socketDidReadData(const SocketPtr& socket, std::span<const uint8_t>, long) override {
    if (socket == connection_) socket->readDataWithTimeout(-1, 0);
  }

 private:
  SocketPtr listener_;
  SocketPtr connection_;
  platform::TlsSettings settings_;
  Bytes stream_;
};

// Notes the end of the connection, and acts and reads as an app would.
class ReadingDelegate : public PLXDeviceManagerDelegate {
 public:
  // Joins whatever application the device reports, so that its channels hear their messages.
  void deviceManagerDidConnect(PLXDeviceManager& manager) override {
    manager.joinApplication(std::nullopt);
  }
  void deviceManagerDidFailToConnectWithError(PLXDeviceManager&,
                                              const std::optional<platform::Error>&) override {
    ended = true;
  }
  void deviceManagerDidDisconnectWithError(PLXDeviceManager&,
                                           const std::optional<platform::Error>&) override {
    ended = true;
  }
  void deviceManagerDidConnectToPlixApplication(PLXDeviceManager&,
                                                const PLXApplicationMetadata& metadata,
                                                const std::optional<std::string>&, bool) override {
    (void)metadata.description();
  }
  void deviceManagerDidReceiveApplicationMetadata(
      PLXDeviceManager&, const std::optional<PLXApplicationMetadata>& metadata) override {
    if (metadata) (void)metadata->description();
  }
  bool ended = false;
};

StreamingPeer& peer() {
  static const auto instance = [] {
    auto peer = std::make_shared<StreamingPeer>();
    peer->listen();
    return peer;
  }();
  return *instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzz::formatAndDropLogLines<PLXLoggerDelegate>(PLXLogger::sharedInstance());
  static const Bytes answer = genuineAnswerFrame();
  Bytes stream = (data[0] & 1) ? answer : Bytes();
  stream.insert(stream.end(), data + 1, data + size);
  peer().setStream(std::move(stream));

  const auto delegate = std::make_shared<ReadingDelegate>();
  {
    const auto device = std::make_shared<PLXDevice>("127.0.0.1", peer().port());
    const auto manager = PLXDeviceManager::create(device, "com.example.fuzz", true);
    manager->setDelegate(delegate);
    manager->setReconnectTimeout(0);
    const auto media = PLXMediaControlChannel::create();
    manager->addChannel(media);
    manager->connect();
    const bool ended =
        platform::RunLoop::main().runUntil([&] { return delegate->ended; }, kInputTimeout);
    fuzz::check(ended, "the connection ends once the peer has sent everything");
    manager->disconnect();
  }
  peer().drop();
  fuzz::drainMainRunLoop();
  return 0;
}
