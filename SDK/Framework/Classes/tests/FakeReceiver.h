/*
 * Plays the device end of a connection so that sender code can be tested over a real loopback
 * socket. Each accepted connection is put under TLS and then read as alternating four-byte length
 * headers and protobuf bodies. A parsed body goes to handle(), which records it and, for device
 * authentication and receiver requests, replies through sendFrame(). Replies are built from public
 * model fields, which a test sets before or between exchanges. The current connection is shared
 * state: replies go to it, and reads from another socket are ignored.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "SDK/Framework/Classes/PLXConnectionControlChannel.h"
#include "SDK/Framework/Classes/PLXDeviceAuthChannel.h"
#include "SDK/Framework/Classes/PLXHeartbeatChannel.h"
#include "SDK/Framework/Classes/PLXReceiverControlChannel.h"
#include "device_auth.pb.h"
#include "platform/core/Clock.h"
#include "platform/core/Json.h"
#include "platform/security/Digest.h"
#include "platform/security/TlsIdentity.h"
#include "tests/fixtures/RecordingSocketDelegate.h"
#include "tests/fixtures/TestCertificates.h"
#include "tests/fixtures/TestDeviceChain.h"
#include "transport.pb.h"

namespace receivertest {

using kbtest::SocketPtr;
using Strings = std::vector<std::string>;
inline constexpr const char* kAppNamespace = "urn:x-plix:com.example.app";

// Protobuf keeps bytes fields in std::string while the fixtures work with byte vectors; this and
// bytesOf() convert between them without changing a byte, zeros included.
inline std::string textOf(std::span<const std::uint8_t> bytes) {
  return {bytes.begin(), bytes.end()};
}
inline kbtest::Bytes bytesOf(const std::string& text) {
  return {text.begin(), text.end()};
}

// A receiver device on loopback: TLS with the test identity, device authentication with the
// fixture device chain, the connection, heartbeat and receiver namespaces answered from a small
// model of the device. Everything else is only recorded.
class FakeReceiver {
 public:
  struct App {
    std::string appID = "A1";
    std::string sessionID = "S1";
    std::string transportID = "T1";
  };

  // Sets up the handlers before listening, so no connection can arrive unhandled. The
  // certificate's DER form is kept because answerChallenge() signs its digest, which ties the
  // answer to this TLS identity.
  FakeReceiver() {
    const auto& pki = kbtest::TestCertificates::shared();
    tlsCertificateDer_ = bytesOf(kbtest::TestCertificates::derOfPem(pki.selfSignedPem()));
    platform::TlsSettings settings;
    settings.isServer = true;
    settings.certificates =
        platform::TlsIdentity::fromPemFiles(pki.selfSignedKey(), pki.selfSignedPem());
    server_.delegate->onAccept = [this, settings](const SocketPtr& connection) {
      // Counted and timed before the refusal check, so refused attempts show up in accepted and
      // acceptTimes too.
      ++accepted;
      acceptTimes.push_back(platform::Clock::shared()->now());
      if (refuseConnections) return connection->disconnect();
      this->connection = connection;
      // TLS is requested before the first read, so the length header comes from the decrypted
      // stream. Each later read is requested by didRead().
      connection->startTLS(settings);
      connection->readDataToLength(4, -1, kHeaderTag);
    };
    server_.delegate->onRead = [this](const SocketPtr& socket, const kbtest::Bytes& data,
                                      long tag) { didRead(socket, data, tag); };
    // Port 0 lets the system pick a free port, which port() then reports; parallel test runs do
    // not collide.
    server_.socket->acceptOnInterface(std::string("127.0.0.1"), 0);
  }

  std::uint16_t port() const { return server_.socket->localPort(); }
  // Clearing the pointer as well makes later sends do nothing and stops didRead() from asking for
  // another header.
  void drop() {
    if (connection) connection->disconnect();
    connection.reset();
  }
  // Compares whole lines, so a receiver request must be given with its id, as in "LAUNCH 3".
  bool saw(const std::string& line) const {
    return std::find(received.begin(), received.end(), line) != received.end();
  }
  void sendText(const std::string& source, const std::string& ns, const std::string& payload,
                const std::string& destination = "*") {
    plxpb::PLXPBPlixMessage message;
    message.set_protocolversion(plxpb::PLXPBPlixMessage::Plixv210);
    message.set_sourceid(source);
    message.set_destinationid(destination);
    message.set_namespace_p(ns);
    message.set_payloadtype(plxpb::PLXPBPlixMessage::String);
    message.set_payloadutf8(payload);
    sendFrame(message.SerializeAsString());
  }
  // Uses request id 0, marking a status that answers no particular request.
  void broadcastStatus() { sendStatus(0); }

  // The model.
  std::optional<App> running;
  std::vector<std::string> appNamespaces = {kAppNamespace};
  std::string appName = "App";
  // When unset, the statusText key is left out of the status altogether; an empty string would
  // still be sent.
  std::optional<std::string> appStatusText = "Ready";
  // Application id to "APP_AVAILABLE" or "APP_UNAVAILABLE"; availability requests go unanswered
  // while false.
  std::map<std::string, std::string> availability;
  bool answersAvailability = true;
  float volume = 0.5f;
  // When false, the challenge is signed with the key of device_rogue while the certificate of
  // device is still presented, so the two do not match.
  bool genuine = true;
  bool refuseConnections = false;
  // Stalls device authentication: challenges are counted and never answered.
  bool answersChallenge = true;
  // Sends a receiver status ahead of its answer to the challenge.
  bool sendsStatusBeforeAuthentication = false;
  // Drops every connection as soon as the sender connects to the platform receiver.
  bool dropsOnceConnected = false;
  // Texts as "destination namespace payload"; "CONNECT"/"CLOSE" as "<type> destination".
  Strings received;
  // One entry for each message that parsed, device authentication challenges included, which
  // received does not list.
  std::vector<std::string> sourceIDs;
  int accepted = 0;
  // The clock's time of each accepted connection.
  std::vector<double> acceptTimes;
  int challenges = 0;
  SocketPtr connection;

 private:
  // Tags tell didRead() which half of a frame has arrived.
  static constexpr long kHeaderTag = 1;
  static constexpr long kBodyTag = 2;

  void didRead(const SocketPtr& socket, const kbtest::Bytes& data, long tag) {
    // A newer connection replaces the stored one, so data still arriving from the older socket
    // must not be answered on the new one.
    if (socket != connection) return;
    if (tag == kHeaderTag) {
      // The length is big-endian: bytes 00 00 01 02 give 258, and that many body bytes are read
      // next.
      const auto length = std::size_t(data[0]) << 24 | std::size_t(data[1]) << 16 |
                          std::size_t(data[2]) << 8 | std::size_t(data[3]);
      socket->readDataToLength(length, -1, kBodyTag);
      return;
    }
    plxpb::PLXPBPlixMessage message;
    // A body that does not parse is skipped, and reading goes on with the next frame.
    if (message.ParseFromArray(data.data(), static_cast<int>(data.size()))) handle(message);
    // Handling the message may have called drop(), which leaves no connection to read from.
    if (connection) connection->readDataToLength(4, -1, kHeaderTag);
  }

  void handle(const plxpb::PLXPBPlixMessage& message) {
    sourceIDs.push_back(message.sourceid());
    const auto& ns = message.namespace_p();
    // Handled before the JSON parsing below, because authentication messages carry a binary
    // payload.
    if (ns == PLXDeviceAuthChannel::kNamespace) {
      ++challenges;
      if (sendsStatusBeforeAuthentication) broadcastStatus();
      if (answersChallenge) answerChallenge();
      return;
    }
    const auto json = platform::parseJson(message.payloadutf8());
    // Stays empty when the payload is not JSON or has no type, so such a message matches none of
    // the types below.
    const auto type = json && json->contains("type") ? (*json)["type"].get<std::string>() : "";
    if (ns == PLXConnectionControlChannel::kNamespace) {
      received.push_back(type + " " + message.destinationid());
      // Recorded first, so the CONNECT can still be found in received after the connection is
      // gone.
      if (dropsOnceConnected && type == "CONNECT" && message.destinationid() == "receiver-0")
        drop();
    } else if (ns == PLXHeartbeatChannel::kNamespace) {
      // Heartbeats are recorded by type alone and get no reply, so a test that needs a PONG sends
      // it with sendText().
      received.push_back(type);
    } else if (ns == PLXReceiverControlChannel::kNamespace && json) {
      received.push_back(type + " " + std::to_string((*json)["requestId"].get<int>()));
      answerReceiver(type, *json);
    } else {
      received.push_back(message.destinationid() + " " + ns + " " + message.payloadutf8());
    }
  }

  // Applies the request to the model first and then reports the result, so the status already
  // shows the change. Other request types change nothing and simply get the current status under
  // their own request id.
  void answerReceiver(const std::string& type, const platform::Json& request) {
    // The launched session gets S2 and T2, which differ from the S1 and T1 defaults of App, so a
    // test can tell a launched application from one it set up itself.
    if (type == "LAUNCH") running = App{request["appId"].get<std::string>(), "S2", "T2"};
    if (type == "STOP") running.reset();
    // A volume request without a level, such as one that only mutes, leaves the volume as it was.
    if (type == "SET_VOLUME" && request["volume"].contains("level"))
      volume = request["volume"]["level"].get<float>();
    if (type == "GET_APP_AVAILABILITY") return answerAvailability(request["requestId"].get<int>());
    sendStatus(request["requestId"].get<int>());
  }

  // Sends the whole availability map whatever ids were requested, so a test can make the device
  // answer for an application nobody asked about.
  void answerAvailability(int requestID) {
    if (!answersAvailability) return;
    platform::Json reply = {{"type", "GET_APP_AVAILABILITY"}, {"requestId", requestID}};
    reply["availability"] = availability;
    sendText("receiver-0", PLXReceiverControlChannel::kNamespace, platform::writeJson(reply));
  }

  void sendStatus(int requestID) {
    platform::Json status = {{"volume", {{"level", volume}, {"muted", false}}},
                             {"isActiveInput", true},
                             {"isStandBy", false}};
    // With nothing running, the applications key is absent rather than an empty list.
    if (running) {
      platform::Json namespaces = platform::Json::array();
      for (const auto& name : appNamespaces) namespaces.push_back({{"name", name}});
      // The nested braces build an array holding one object, which is why the status text below is
      // added to element 0.
      status["applications"] = {{{"appId", running->appID},
                                 {"displayName", appName},
                                 {"sessionId", running->sessionID},
                                 {"transportId", running->transportID},
                                 {"namespaces", namespaces}}};
      if (appStatusText) status["applications"][0]["statusText"] = *appStatusText;
    }
    platform::Json reply = {{"type", "RECEIVER_STATUS"}, {"requestId", requestID}};
    reply["status"] = status;
    sendText("receiver-0", PLXReceiverControlChannel::kNamespace, platform::writeJson(reply));
  }

  void answerChallenge() {
    plxpb::PLXPBDeviceAuthMessage answer;
    auto& response = *answer.mutable_response();
    const std::string signer = genuine ? "device" : "device_rogue";
    // The certificate is the same in both cases; only the signing key depends on genuine.
    response.set_clientauthcertificate(textOf(kbtest::TestDeviceChain::certificateDer("device")));
    response.set_signature(textOf(kbtest::TestDeviceChain::signSha1Digest(
        signer, platform::Digest::sha1(tlsCertificateDer_))));
    plxpb::PLXPBPlixMessage message;
    message.set_protocolversion(plxpb::PLXPBPlixMessage::Plixv210);
    message.set_sourceid("receiver-0");
    message.set_destinationid("sender-0");
    message.set_namespace_p(PLXDeviceAuthChannel::kNamespace);
    message.set_payloadtype(plxpb::PLXPBPlixMessage::Binary);
    message.set_payloadbinary(answer.SerializeAsString());
    sendFrame(message.SerializeAsString());
  }

  // Puts the body's length in front as four big-endian bytes, the form didRead() expects in the
  // other direction: a 258-byte body is preceded by 00 00 01 02. Without a connection the message
  // is dropped silently.
  void sendFrame(const std::string& body) {
    if (!connection) return;
    const auto n = static_cast<std::uint32_t>(body.size());
    std::string frame{static_cast<char>(n >> 24), static_cast<char>(n >> 16),
                      static_cast<char>(n >> 8), static_cast<char>(n)};
    connection->writeData(bytesOf(frame + body), -1, 0);
  }

  kbtest::SocketClient server_;
  kbtest::Bytes tlsCertificateDer_;
};

}  // namespace receivertest
