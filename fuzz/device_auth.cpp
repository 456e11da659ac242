// The device's answer to the sender's authentication challenge: a protocol buffer with the
// device certificate, intermediates and a signature over the TLS peer certificate's digest.
#include "SDK/Framework/Classes/PLXDeviceAuthChannel.h"
#include "SDK/Framework/Classes/PLXLogger.h"
#include "fuzz/ChannelSupport.h"
#include "fuzz/FuzzSupport.h"
#include "tests/fixtures/TestDeviceChain.h"

namespace {

class CountingDelegate : public PLXDeviceAuthChannelDelegate {
 public:
  void deviceAuthChannelDidAuthenticate(PLXDeviceAuthChannel&) override { ++verdicts; }
  void deviceAuthChannelDidFailToAuthenticateWithError(PLXDeviceAuthChannel&,
                                                       const platform::Error&) override {
    ++verdicts;
  }
  int verdicts = 0;
};

// The TLS peer's certificate: the seeds' genuine answers sign its digest with the key of the
// test chain's "device".
const PLXDeviceAuthChannel::PeerTrust& peerTrust() {
  static const PLXDeviceAuthChannel::PeerTrust trust = {
      platform::Certificate::fromDer(kbtest::TestDeviceChain::certificateDer("device_selfsigned"))};
  return trust;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::formatAndDropLogLines<PLXLoggerDelegate>(PLXLogger::sharedInstance());
  const auto handler = std::make_shared<fuzz::AcceptingChannelHandler>();
  const auto delegate = std::make_shared<CountingDelegate>();
  const auto channel = std::make_shared<PLXDeviceAuthChannel>();
  channel->setHandler(handler);
  channel->setDelegate(delegate);
  channel->connect();
  channel->sendChallengeWithPeerSecTrust(peerTrust());
  channel->didReceiveBinaryMessage(fuzz::bytes(data, size));
  fuzz::check(delegate->verdicts == 1, "every answer gets exactly one verdict");
  return 0;
}
