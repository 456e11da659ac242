#pragma once

class PLXHeartbeatChannel;

// Told when the device has been silent for the whole inactivity time-out.
class PLXHeartbeatChannelDelegate {
 public:
  virtual ~PLXHeartbeatChannelDelegate() = default;
  virtual void heartbeatChannelDidTimeout(PLXHeartbeatChannel& channel) = 0;
};
