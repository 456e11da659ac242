#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "SDK/Framework/Classes/PLXDeviceAuthChannelDelegate.h"
#include "SDK/Framework/Classes/PLXPlixChannel.h"
#include "SDK/Framework/Classes/PLXPlixSocketDelegate.h"
#include "platform/security/Certificate.h"
#include "platform/security/PublicKey.h"

// Proves that the TLS peer is a genuine device: the device answers a challenge with its
// certificate, the authorities above it and a signature made with the certificate's key over
// the SHA-1 digest of the certificate the peer presented in the TLS handshake. The device
// certificate must chain to one of the two trust anchors only. Main thread only.
class PLXDeviceAuthChannel : public PLXPlixChannel {
 public:
  static constexpr const char* kNamespace = "urn:x-plix:com.veltra.plix.tp.deviceauth";
  static constexpr const char* kReceiverDestinationID = "receiver-0";
  // A directory holding "sorvik_gen1_ica.crt" and "plix_root_ca.crt" (PEM or DER) replaces the
  // built-in anchors: a deployment installs the maker's certificates there.
  static constexpr const char* kAnchorDirectoryEnvironmentKey = "KB_SDK_ANCHOR_DIR";

  using PeerTrust = PLXPlixSocketDelegate::PeerTrust;
  using Certificates = std::vector<std::shared_ptr<const platform::Certificate>>;

  // Anchors that cannot be read are a programming (or installation) error.
  PLXDeviceAuthChannel();

  std::shared_ptr<PLXDeviceAuthChannelDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PLXDeviceAuthChannelDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  // The first-generation device authority, then the root authority.
  const Certificates& anchorCertArray() const { return anchorCertArray_; }
  const PeerTrust& peerTrust() const { return peerTrust_; }

  // Keeps the peer's certificates and sends the challenge to the platform receiver (only
  // while the channel is connected).
  void sendChallengeWithPeerSecTrust(PeerTrust peerTrust);
  // The device's answer: exactly one verdict reaches the delegate.
  void didReceiveBinaryMessage(std::span<const std::uint8_t> message) override;

  // RSASSA-PKCS1-v1_5 over a SHA-1 digest; false when any argument is missing (empty).
  static bool verifyDeviceSignature(std::span<const std::uint8_t> signature,
                                    const std::shared_ptr<const platform::PublicKey>& deviceKey,
                                    std::span<const std::uint8_t> deviceDigest);
  void notifyAuthenticationFailure();

 protected:
  const char* className() const override { return "PLXDeviceAuthChannel"; }

 private:
  bool checkAnswer(std::span<const std::uint8_t> message) const;

  PeerTrust peerTrust_;
  Certificates anchorCertArray_;
  std::weak_ptr<PLXDeviceAuthChannelDelegate> delegate_;
};
