/*
 * Wraps one settings request as an operation and turns its outcome into analytics events. The
 * device's opt-in is copied at construction, because a successful request overwrites it in the
 * shared device record. When events are asked for, the copy is compared with the record as it is
 * then, so the operation must be made before the change is written.
 */
#include "SetupLib/Source/SetDeviceInfoRequestAsyncOperation.h"

#include "platform/core/Assert.h"

std::shared_ptr<SetDeviceInfoRequestAsyncOperation> SetDeviceInfoRequestAsyncOperation::create(
    std::string userAgent, std::shared_ptr<SetupPlixDevice> device,
    SetDeviceInfoRequest::FieldsToUpdate fieldsToUpdate) {
  return make<SetDeviceInfoRequestAsyncOperation>(std::make_shared<SetDeviceInfoRequest>(
      std::move(userAgent), std::move(device), std::move(fieldsToUpdate)));
}

std::shared_ptr<SetDeviceInfoRequestAsyncOperation> SetDeviceInfoRequestAsyncOperation::create(
    std::shared_ptr<NetworkRequest> request) {
  auto setRequest = std::dynamic_pointer_cast<SetDeviceInfoRequest>(std::move(request));
  // The cast gives null for a request of another type, and the constructor dereferences what it is
  // given.
  PLATFORM_ASSERT(setRequest,
                  "SetDeviceInfoRequestAsyncOperation should be constructed with a "
                  "SetDeviceInfoRequest object");
  return make<SetDeviceInfoRequestAsyncOperation>(std::move(setRequest));
}

// The request is copied into the base, not moved, because the next initializer still reads it.
SetDeviceInfoRequestAsyncOperation::SetDeviceInfoRequestAsyncOperation(
    Key key, std::shared_ptr<SetDeviceInfoRequest> request)
    : NetworkRequestAsyncOperation(key, request),
      oldOptIn_(request->device() ? request->device()->optIn() : std::nullopt) {}

const SetDeviceInfoRequest& SetDeviceInfoRequestAsyncOperation::request() const {
  // The cast needs no check, since the constructor accepts no other type of request.
  return static_cast<const SetDeviceInfoRequest&>(*networkRequest());
}

std::optional<std::vector<plxl::PLXLEvent>>
SetDeviceInfoRequestAsyncOperation::analyticsEventsInContext(int32_t context) const {
  const bool setup = context == 2;
  const auto& sent = request();
  std::vector<plxl::PLXLEventType> types;
  if (sent.timeZone())
    types.push_back(setup ? plxl::AppDeviceSetupSetTimezone : plxl::AppDeviceSettingsSetTimezone);
  if (sent.timeFormat() != SetDeviceInfoRequest::kTimeFormatNotSent)
    types.push_back(setup ? plxl::AppDeviceSetupSetTimeFormat
                          : plxl::AppDeviceSettingsSetTimeFormat);
  if (sent.locale())
    types.push_back(setup ? plxl::AppDeviceSetupSetLocale : plxl::AppDeviceSettingsSetLocale);
  if (sent.friendlyName())
    types.push_back(setup ? plxl::AppDeviceSetupChangeName : plxl::AppDeviceSettingsChangeName);

  std::vector<plxl::PLXLEvent> events;
  for (const auto type : types) events.push_back(outcomeEvent(type));
  // The events above are added after a failure too; a change of opt-in is reported once the
  // request has succeeded.
  if (isSuccessful()) addOptInEvents(events);
  return events;
}

void SetDeviceInfoRequestAsyncOperation::addOptInEvents(
    std::vector<plxl::PLXLEvent>& events) const {
  // A missing opt-in counts as all three choices off, so going from none to all off adds no event.
  const PlixOptIn none(false, false, false);
  const auto& device = request().device();
  const PlixOptIn now = device && device->optIn() ? *device->optIn() : none;
  const PlixOptIn before = oldOptIn_.value_or(none);
  // The start time is scaled by 1000: 1.5 becomes 1500.
  const auto timeMs = static_cast<int64_t>(startTime() * 1000);
  if (now.sendCrashReports() != before.sendCrashReports() ||
      now.sendStatsReports() != before.sendStatsReports()) {
    plxl::PLXLEvent event;
    event.set_type(plxl::AppDeviceSettingsSendCrashAndStats);
    event.set_timems(timeMs);
    // One event covers both choices, with 1 if both are on. Turning off stats while crash reports
    // stay on gives 0.
    event.set_value(now.sendCrashReports() && now.sendStatsReports() ? 1 : 0);
    events.push_back(event);
  }
  if (now.sendDeviceID() != before.sendDeviceID()) {
    plxl::PLXLEvent event;
    event.set_type(plxl::AppDeviceSettingsSendSerialId);
    event.set_timems(timeMs);
    event.set_value(now.sendDeviceID() ? 1 : 0);
    events.push_back(event);
  }
}
