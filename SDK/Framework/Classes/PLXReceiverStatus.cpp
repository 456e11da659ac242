/*
 * Reads a receiver status out of JSON, compares two of them and prints one. The two device flags
 * become three-way numbers, so a missing key stays distinct from false, while the volume pair
 * relies on hasVolume_ for the same purpose.
 */
#include "SDK/Framework/Classes/PLXReceiverStatus.h"

#include "SDK/Framework/Classes/PLXTypedValueLookup.h"
#include "platform/core/Format.h"
#include "platform/core/JsonLookup.h"

namespace {

// Presence is tested first because plx_boolForKey answers a missing key with its default. With
// only "isStandBy": true in the message, standby is 1 and active input is -1.
std::int32_t tristateForKey(const platform::Json& status, std::string_view key) {
  if (!platform::jsonValueForKey(status, key)) return PLXReceiverStatus::kStatusUnknown;
  return plx_boolForKey(status, key) ? 1 : 0;
}

}  // namespace

PLXReceiverStatus::PLXReceiverStatus(float volume, bool muted, bool hasVolume,
                                     std::int32_t activeInputStatus, std::int32_t standbyStatus)
    : volume_(volume),
      muted_(muted),
      hasVolume_(hasVolume),
      activeInputStatus_(activeInputStatus),
      standbyStatus_(standbyStatus) {}

PLXReceiverStatus::PLXReceiverStatus(const platform::Json& status)
    : activeInputStatus_(tristateForKey(status, "isActiveInput")),
      standbyStatus_(tristateForKey(status, "isStandBy")) {
  hasVolume_ = platform::jsonValueForKey(status, "volume") != nullptr;
  // Leaves volume at 0 and muted at false, from the member initializers.
  if (!hasVolume_) return;
  // If the lookup gives no object, an empty one stands in, so level and muted take the lookups'
  // defaults.
  const platform::Json volume =
      plx_dictionaryForKey(status, "volume").value_or(platform::Json::object());
  volume_ = static_cast<float>(plx_doubleForKey(volume, "level"));
  muted_ = plx_boolForKey(volume, "muted");
}

bool PLXReceiverStatus::operator==(const PLXReceiverStatus& other) const {
  return volume_ == other.volume_ && muted_ == other.muted_ &&
         activeInputStatus_ == other.activeInputStatus_ && standbyStatus_ == other.standbyStatus_;
}

std::string PLXReceiverStatus::description() const {
  return platform::format("<%p:%@> vol:%f, muted:%d, activeInputStatus:%d, standbyStatus:%d",
                          static_cast<const void*>(this), "PLXReceiverStatus", volume_, muted_,
                          activeInputStatus_, standbyStatus_);
}
