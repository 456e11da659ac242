/*
 * Posts a reboot command whose mode travels as a short text in a JSON body.
 */
#include "SetupLib/Source/RebootRequest.h"

RebootRequest::RebootRequest(std::string userAgent, std::shared_ptr<SetupPlixDevice> device,
                             long rebootMode)
    : SetupRequest(std::move(userAgent), std::move(device)), rebootMode_(rebootMode) {}

// A null device counts as one without an update. The device is copied, not moved, into the first
// call because the mode argument reads it too, and the order of evaluating arguments is
// unspecified.
RebootRequest::RebootRequest(std::string userAgent, std::shared_ptr<SetupPlixDevice> device)
    : RebootRequest(std::move(userAgent), device,
                    device && device->hasUpdate() ? kRebootModeOTA : kRebootModeNow) {}

std::string RebootRequest::textForRebootMode(long rebootMode) {
  switch (rebootMode) {
    case kRebootModeFactoryDataReset:
      return "fdr";
    case kRebootModeOTA:
      return "ota";
    case kRebootModeIdle:
      return "idle";
    case kRebootModeSetRecovery:
      return "set recovery";
    // kRebootModeNow has no case of its own and lands here too.
    default:
      return "now";
  }
}

void RebootRequest::execute() {
  performSetupPost("reboot",
                   MimeData::mimeDataWithJSONObject({{"params", textForRebootMode(rebootMode_)}}),
                   kTimeout);
}
