#pragma once

#include <memory>
#include <optional>
#include <string>

#include "SetupLib/Source/NetworkRequestAsyncOperation.h"
#include "SetupLib/Source/SetDeviceInfoRequest.h"

// Changes a device's settings, with the retries of its base. Keeps the device's opt-in as it
// was when the operation was made, to report a change of it.
class SetDeviceInfoRequestAsyncOperation : public NetworkRequestAsyncOperation {
 public:
  static std::shared_ptr<SetDeviceInfoRequestAsyncOperation> create(
      std::string userAgent, std::shared_ptr<SetupPlixDevice> device,
      SetDeviceInfoRequest::FieldsToUpdate fieldsToUpdate);
  // The request must be a SetDeviceInfoRequest.
  static std::shared_ptr<SetDeviceInfoRequestAsyncOperation> create(
      std::shared_ptr<NetworkRequest> request);
  SetDeviceInfoRequestAsyncOperation(Key, std::shared_ptr<SetDeviceInfoRequest> request);

  const std::optional<PlixOptIn>& oldOptIn() const { return oldOptIn_; }

  // One event per setting sent (set-up types in context 2, settings types otherwise); after
  // success also one per changed opt-in choice.
  std::optional<std::vector<plxl::PLXLEvent>> analyticsEventsInContext(
      int32_t context) const override;

 private:
  const SetDeviceInfoRequest& request() const;
  void addOptInEvents(std::vector<plxl::PLXLEvent>& events) const;

  std::optional<PlixOptIn> oldOptIn_;
};
