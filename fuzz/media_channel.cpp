// What a receiver application's media player sends: media status (media information,
// metadata, tracks, text track style), load failures and request errors. NUL bytes split the
// input into messages; after each, the sender makes one more request as an app would.
#include <array>
#include <functional>

#include "SDK/Framework/Classes/PLXLogger.h"
#include "SDK/Framework/Classes/PLXMediaControlChannel.h"
#include "fuzz/ChannelSupport.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Reads the status each update brings, as an app's player screen does.
class ReadingDelegate : public PLXMediaControlChannelDelegate {
 public:
  void mediaControlChannelDidUpdateStatus(PLXMediaControlChannel& channel) override {
    if (const auto& status = channel.mediaStatus()) (void)status->description();
    (void)channel.approximateStreamPosition();
  }
  void mediaControlChannelDidUpdateMetadata(PLXMediaControlChannel& channel) override {
    if (const auto& status = channel.mediaStatus(); status && status->mediaInformation())
      (void)status->mediaInformation()->description();
  }
};

using Request = std::function<void(PLXMediaControlChannel&)>;
const std::array<Request, 10> kRequests = {
    [](PLXMediaControlChannel& c) { c.play(); },
    [](PLXMediaControlChannel& c) {
      c.pause(platform::Json{{"k", 1}});
    },
    [](PLXMediaControlChannel& c) { c.seekToTimeInterval(12.5, 1); },
    [](PLXMediaControlChannel& c) { c.setStreamVolume(0.25f); },
    [](PLXMediaControlChannel& c) { c.setStreamMuted(true); },
    [](PLXMediaControlChannel& c) {
      c.setActiveTrackIDs(std::vector<long>{1, 2});
    },
    [](PLXMediaControlChannel& c) { c.setTextTrackStyle(PLXMediaTextTrackStyle::createDefault()); },
    [](PLXMediaControlChannel& c) { c.requestStatus(); },
    [](PLXMediaControlChannel& c) { c.stop(); },
    [](PLXMediaControlChannel& c) {
      c.loadMedia(PLXMediaInformation("c2", PLXMediaInformation::kStreamBuffered, "video/mp4",
                                      std::nullopt, 35, std::nullopt));
    },
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::formatAndDropLogLines<PLXLoggerDelegate>(PLXLogger::sharedInstance());
  const auto handler = std::make_shared<fuzz::AcceptingChannelHandler>();
  const auto delegate = std::make_shared<ReadingDelegate>();
  {
    const auto channel = PLXMediaControlChannel::create();
    channel->setHandler(handler);
    channel->setDelegate(delegate);
    channel->connect();  // asks for the status: request 1
    channel->loadMedia(PLXMediaInformation("c1", PLXMediaInformation::kStreamBuffered, "video/mp4",
                                           std::nullopt, 35, std::nullopt));
    std::size_t next = 0;
    for (const auto& message : fuzz::messages(data, size)) {
      channel->didReceiveTextMessage(message);
      kRequests[next++ % kRequests.size()](*channel);
    }
    channel->disconnect();
  }
  fuzz::drainMainRunLoop();
  return 0;
}
