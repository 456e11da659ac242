// What the device's platform receiver sends: receiver status, application availability,
// launch errors and invalid-request answers. NUL bytes split the input into messages.
#include "SDK/Framework/Classes/PLXLogger.h"
#include "SDK/Framework/Classes/PLXReceiverControlChannel.h"
#include "fuzz/ChannelSupport.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Reads everything a status brings, as the device manager does.
class ReadingDelegate : public PLXReceiverControlChannelDelegate {
 public:
  void receiverControlChannelDidLaunchPlixApplication(
      PLXReceiverControlChannel&, const PLXApplicationStatus& applicationStatus) override {
    (void)applicationStatus.description();
  }
  void receiverControlChannelDidReceiveReceiverStatus(PLXReceiverControlChannel&,
                                                      const PLXReceiverStatus& receiverStatus,
                                                      const PLXApplicationStatus& applicationStatus,
                                                      std::int32_t) override {
    (void)receiverStatus.description();
    (void)applicationStatus.description();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::formatAndDropLogLines<PLXLoggerDelegate>(PLXLogger::sharedInstance());
  const auto handler = std::make_shared<fuzz::AcceptingChannelHandler>();
  const auto delegate = std::make_shared<ReadingDelegate>();
  {
    const auto channel = PLXReceiverControlChannel::create("receiver-0");
    channel->setHandler(handler);
    channel->setDelegate(delegate);
    channel->connect();
    // A pending request of every kind (ids 1 to 6), so that answers find what they answer.
    channel->launchApplication("A1", "en-US");
    channel->requestDeviceStatus();
    channel->requestAvailabilityForAppIDs({"A1", "B2"});
    channel->setVolume(0.5f);
    channel->setMuted(true);
    channel->stopApplicationWithSessionID("S1");
    for (const auto& message : fuzz::messages(data, size)) channel->didReceiveTextMessage(message);
    channel->disconnect();
  }
  fuzz::drainMainRunLoop();
  return 0;
}
