/*
 * Checks that a device is accepted only when its certificate chain leads to a trusted anchor and
 * its signature covers the TLS certificate of the connection. Answer builds the protobuf reply of
 * a device, good by default and varied in one respect for each case. The fixture sends a challenge
 * carrying the peer's TLS certificate, passes the reply to the channel and reads the verdict from
 * a recording delegate. The verdict is expected before the receiving call returns, so no run loop
 * is needed. Later tests build their own channels, because anchors are loaded when a channel is
 * constructed.
 */
#include "SDK/Framework/Classes/PLXDeviceAuthChannel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "SDK/Framework/Classes/PLXError.h"
#include "SDK/Framework/Classes/tests/ChannelTestSupport.h"
#include "device_auth.pb.h"
#include "platform/security/Digest.h"
#include "tests/fixtures/RecordingSocketDelegate.h"
#include "tests/fixtures/ScopedEnvironmentVariable.h"
#include "tests/fixtures/ScopedTemporaryDirectory.h"
#include "tests/fixtures/TestDeviceChain.h"

namespace {

using kbtest::bytesOf;
using kbtest::TestDeviceChain;
using kbtest::textOf;
using Bytes = std::vector<std::uint8_t>;

std::shared_ptr<const platform::Certificate> certificate(const std::string& name) {
  return platform::Certificate::fromDer(TestDeviceChain::certificateDer(name));
}

class VerdictRecorder : public PLXDeviceAuthChannelDelegate {
 public:
  void deviceAuthChannelDidAuthenticate(PLXDeviceAuthChannel&) override {
    verdicts.push_back("authentic");
  }
  void deviceAuthChannelDidFailToAuthenticateWithError(PLXDeviceAuthChannel&,
                                                       const platform::Error& error) override {
    // Any other domain or code is recorded as a wrong error, so a case expecting "failed" also
    // checks which error was reported.
    verdicts.push_back(error.domain() == PLXError::kDomain && error.code() == 3 ? "failed"
                                                                                : "wrong error");
  }
  std::vector<std::string> verdicts;
};

// The answer a device gives: its certificate, intermediates and a signature by signer over
// SHA-1 of the certificate signedLeaf (the device's TLS certificate when it is genuine).
struct Answer {
  using Tamper = std::function<void(plxpb::PLXPBDeviceAuthMessage&)>;

  // The defaults give an answer that passes. The signer is named separately from the device so
  // that a certificate can be paired with a key that does not belong to it.
  explicit Answer(std::string device = "device", std::vector<std::string> intermediates = {},
                  std::string signer = "device")
      : device(std::move(device)),
        intermediates(std::move(intermediates)),
        signer(std::move(signer)) {}
  // The change is applied in bytes() after the certificate and signature are filled in, so it
  // damages an otherwise good answer.
  static Answer tampered(Tamper tamper) {
    Answer answer;
    answer.tamper = std::move(tamper);
    return answer;
  }
  // Signs with the right key but over the digest of another certificate, which leaves the chain
  // and the key valid and only the tie to the TLS connection broken.
  static Answer signedOver(std::string leaf) {
    Answer answer;
    answer.signedLeaf = std::move(leaf);
    return answer;
  }

  std::string device;
  std::vector<std::string> intermediates;
  std::string signer;
  std::string signedLeaf = "device_selfsigned";
  Tamper tamper;

  Bytes bytes() const {
    plxpb::PLXPBDeviceAuthMessage message;
    auto& response = *message.mutable_response();
    response.set_clientauthcertificate(textOf(TestDeviceChain::certificateDer(device)));
    for (const auto& name : intermediates)
      response.add_intermediatecertificatearray(textOf(TestDeviceChain::certificateDer(name)));
    // The digest is taken over the certificate's DER bytes and signed as a finished digest;
    // hashing it again would not match what the channel verifies.
    const auto digest = platform::Digest::sha1(TestDeviceChain::certificateDer(signedLeaf));
    response.set_signature(textOf(TestDeviceChain::signSha1Digest(signer, digest)));
    if (tamper) tamper(message);
    // Partial serialization lets a tampered message go out even if a required field is missing.
    return bytesOf(message.SerializePartialAsString());
  }
};

class PLXDeviceAuthChannelTest : public ::testing::Test {
 protected:
  PLXDeviceAuthChannelTest() {
    channel.setHandler(handler);
    channel.setDelegate(recorder);
    channel.connect();
  }
  // The peer of these tests presents device_selfsigned in its TLS handshake.
  std::string verdictOn(const Bytes& answer, bool challenged = true) {
    recorder->verdicts.clear();
    if (challenged) channel.sendChallengeWithPeerSecTrust({certificate("device_selfsigned")});
    channel.didReceiveBinaryMessage(answer);
    return recorder->verdicts.size() == 1 ? recorder->verdicts[0] : "not exactly one verdict";
  }

  std::shared_ptr<plxtest::RecordingHandler> handler =
      std::make_shared<plxtest::RecordingHandler>();
  std::shared_ptr<VerdictRecorder> recorder = std::make_shared<VerdictRecorder>();
  PLXDeviceAuthChannel channel;
};

TEST_F(PLXDeviceAuthChannelTest, ChallengeIsAnEmptyChallengeMessageToTheReceiver) {
  channel.sendChallengeWithPeerSecTrust({certificate("device_selfsigned")});
  ASSERT_EQ(handler->sent.size(), 1u);
  EXPECT_EQ(handler->sent[0].protocolNamespace, "urn:x-plix:com.veltra.plix.tp.deviceauth");
  EXPECT_EQ(handler->sent[0].destinationID, "receiver-0");
  // 0A is field 1 with a length-delimited value and 00 is its length, so the challenge is present
  // but has no content.
  EXPECT_EQ(handler->sent[0].bytes, (Bytes{0x0A, 0x00}));

  PLXDeviceAuthChannel unconnected;
  unconnected.setHandler(handler);
  unconnected.sendChallengeWithPeerSecTrust({certificate("device_selfsigned")});
  // The count is still the one from the connected channel: the unconnected one sent nothing, yet
  // it has stored the peer's certificate for the check to come.
  EXPECT_EQ(handler->sent.size(), 1u);
  EXPECT_EQ(unconnected.peerTrust().size(), 1u);
}

// Runs each answer through the same channel with a fresh challenge, so a verdict must not depend
// on the case before it. Two answers pass, one directly under an anchor and one through an
// intermediate; the others each break one condition.
TEST_F(PLXDeviceAuthChannelTest, AcceptsOnlyGenuineDevicesBoundToTheTlsCertificate) {
  const auto garbageCertificate = [](plxpb::PLXPBDeviceAuthMessage& m) {
    m.mutable_response()->set_clientauthcertificate("not a certificate");
  };
  const auto garbageIntermediate = [](plxpb::PLXPBDeviceAuthMessage& m) {
    m.mutable_response()->add_intermediatecertificatearray("not a certificate");
  };
  // The response stays valid here, so the case shows that an error field alone is enough to reject
  // the answer.
  const auto withError = [](plxpb::PLXPBDeviceAuthMessage& m) {
    m.mutable_error()->set_errortype(plxpb::PLXPBAuthError::NoTls);
  };
  const auto withChallenge = [](plxpb::PLXPBDeviceAuthMessage& m) { m.mutable_challenge(); };
  const auto flippedSignature = [](plxpb::PLXPBDeviceAuthMessage& m) {
    (*m.mutable_response()->mutable_signature())[7] ^= 1;
  };
  const auto noResponse = [](plxpb::PLXPBDeviceAuthMessage& m) { m.clear_response(); };
  struct Case {
    const char* name;
    Answer answer;
    const char* verdict;
  };
  // The same device_gen2 certificate passes with its intermediate and fails without it, and the
  // rogue and self-signed devices sign correctly with their own keys, so there the chain alone
  // decides.
  const Case cases[] = {
      {"issued by the first-generation anchor", Answer(), "authentic"},
      {"through an intermediate to the root", Answer("device_gen2", {"gen2_ica"}, "device_gen2"),
       "authentic"},
      {"missing intermediate", Answer("device_gen2", {}, "device_gen2"), "failed"},
      {"signed with another key", Answer("device", {}, "device_rogue"), "failed"},
      {"damaged signature", Answer::tampered(flippedSignature), "failed"},
      {"unknown root", Answer("device_rogue", {"rogue_ca"}, "device_rogue"), "failed"},
      {"self-signed device", Answer("device_selfsigned", {}, "device_selfsigned"), "failed"},
      {"signature over another TLS certificate", Answer::signedOver("device"), "failed"},
      {"certificate not DER", Answer::tampered(garbageCertificate), "failed"},
      {"intermediate not DER", Answer::tampered(garbageIntermediate), "failed"},
      {"error beside a good response", Answer::tampered(withError), "failed"},
      {"device challenges back", Answer::tampered(withChallenge), "failed"},
      {"neither response nor error", Answer::tampered(noResponse), "failed"},
  };
  for (const auto& c : cases) EXPECT_EQ(verdictOn(c.answer.bytes()), c.verdict) << c.name;

  // Bytes that are not a protobuf message, and no bytes at all, must still end in a verdict;
  // otherwise the sender would be left waiting.
  EXPECT_EQ(verdictOn(bytesOf("\xff\xff\xff garbage")), "failed");
  EXPECT_EQ(verdictOn(Bytes{}), "failed");
}

// The answer is a good one both times. It fails because there is no TLS certificate to compare the
// signature with, first since no challenge was sent and then since the challenge had an empty
// trust list.
TEST_F(PLXDeviceAuthChannelTest, AnswerWithoutATlsPeerFails) {
  EXPECT_EQ(verdictOn(Answer{}.bytes(), false), "failed");
  channel.sendChallengeWithPeerSecTrust({});
  EXPECT_EQ(verdictOn(Answer{}.bytes(), false), "failed");
}

TEST(PLXDeviceAuthChannelAnchorsTest, BuiltInAnchorsAreTheFixtureAuthorities) {
  const PLXDeviceAuthChannel channel;
  ASSERT_EQ(channel.anchorCertArray().size(), 2u);
  // The order is fixed: the first-generation authority comes first and the root second.
  EXPECT_EQ(channel.anchorCertArray()[0]->derData(),
            TestDeviceChain::certificateDer("sorvik_gen1_ica"));
  EXPECT_EQ(channel.anchorCertArray()[1]->derData(),
            TestDeviceChain::certificateDer("plix_root_ca"));
}

TEST(PLXDeviceAuthChannelAnchorsTest, AnchorDirectoryReplacesTheBuiltInAnchors) {
  namespace fs = std::filesystem;
  // Forked rather than started again: a new start would make an anchor directory of its own,
  // and die before it could remove it.
  GTEST_FLAG_SET(death_test_style, "fast");
  const kbtest::ScopedTemporaryDirectory anchors("plx-anchors-");
  const fs::path& directory = anchors.path();
  // Both anchor files get the content of rogue_ca, so the names the channel looks for exist but
  // lead to another authority.
  for (const char* name : {"sorvik_gen1_ica.crt", "plix_root_ca.crt"})
    fs::copy_file(TestDeviceChain::path("rogue_ca.crt"), directory / name,
                  fs::copy_options::overwrite_existing);
  // Declared after the directory and so undone first: the variable is restored before the
  // directory it points to is removed.
  const kbtest::ScopedEnvironmentVariable anchorDirectory(
      PLXDeviceAuthChannel::kAnchorDirectoryEnvironmentKey, directory.c_str());
  // Builds a channel for each answer so that the anchors are read while the variable is set. It
  // has no handler and is not connected, but the challenge still stores the peer trust, which is
  // what the check needs.
  const auto verdict = [](const Answer& answer) {
    PLXDeviceAuthChannel channel;
    const auto recorder = std::make_shared<VerdictRecorder>();
    channel.setDelegate(recorder);
    channel.sendChallengeWithPeerSecTrust({certificate("device_selfsigned")});
    channel.didReceiveBinaryMessage(answer.bytes());
    return recorder->verdicts;
  };
  // The rogue device now passes without an intermediate, since its issuer is itself an anchor, and
  // the ordinary device fails, so the directory replaces the built-in anchors rather than adding
  // to them.
  EXPECT_EQ(verdict(Answer("device_rogue", {}, "device_rogue")),
            std::vector<std::string>{"authentic"});
  EXPECT_EQ(verdict(Answer()), std::vector<std::string>{"failed"});

  // With one of the two files gone, construction must stop rather than go on with the remaining
  // anchor.
  fs::remove(directory / "sorvik_gen1_ica.crt");
  EXPECT_DEATH(PLXDeviceAuthChannel(), "deviceICAGen1CertData should not be nil");
}

// Starts from a signature that verifies, then empties or swaps one part at a time, so each refusal
// has a single cause. The last case uses a real key that belongs to another device.
TEST(PLXDeviceAuthChannelAnchorsTest, SignatureCheckNeedsAllThreeParts) {
  const auto digest = platform::Digest::sha1(bytesOf("message"));
  const auto signature = TestDeviceChain::signSha1Digest("device", digest);
  const auto key = certificate("device")->publicKey();
  EXPECT_TRUE(PLXDeviceAuthChannel::verifyDeviceSignature(signature, key, digest));
  EXPECT_FALSE(PLXDeviceAuthChannel::verifyDeviceSignature({}, key, digest));
  EXPECT_FALSE(PLXDeviceAuthChannel::verifyDeviceSignature(signature, nullptr, digest));
  EXPECT_FALSE(PLXDeviceAuthChannel::verifyDeviceSignature(signature, key, {}));
  EXPECT_FALSE(PLXDeviceAuthChannel::verifyDeviceSignature(
      signature, certificate("device_gen2")->publicKey(), digest));
}

}  // namespace
