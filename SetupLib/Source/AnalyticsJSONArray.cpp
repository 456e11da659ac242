/*
 * Turns analytics messages into nested array text. Each overload fills a vector of slots indexed
 * by field number, formatting scalars with the small helpers and nested messages through their own
 * overloads, and joinSlots then writes the result. A vector's size is the highest field number
 * plus one, so a new field needs a larger vector before its slot can be assigned.
 */
#include "SetupLib/Source/AnalyticsJSONArray.h"

#include <cstdint>
#include <vector>

#include "platform/core/Format.h"

namespace {

using Slots = std::vector<std::string>;

// An empty slot adds nothing between its commas, so the position alone tells which field a value
// belongs to. A platform message with type 2, version "9" and no device type gives [,2,"9",].
std::string joinSlots(const Slots& slots) {
  std::string text = "[";
  for (size_t i = 0; i < slots.size(); ++i) {
    if (i > 0) text += ',';
    text += slots[i];
  }
  return text + "]";
}

std::string numberForm(int value) {
  return platform::format("%d", value);
}

// Texts are quoted as they are; only a double quote, a backslash or a control character, which
// would break the JSON, is escaped.
std::string stringForm(const std::string& value) {
  std::string text = "\"";
  for (const char c : value) {
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      text += platform::format("\\u%04x", static_cast<unsigned>(c));
    } else {
      text += c;
    }
  }
  return text + "\"";
}

// 64-bit numbers travel as strings, since a JSON reader that uses doubles is exact only up to
// 2^53.
std::string quotedForm(int64_t value) {
  return platform::format("\"%lld\"", static_cast<long long>(value));
}

// A flag that is present but false gives 0, which stays distinct from the empty slot of an absent
// flag.
std::string flagForm(bool value) {
  return value ? "1" : "0";
}

}  // namespace

std::string JSONArrayStringValue(const plxl::PLXLKestrelboxExtension& message) {
  Slots slots(5);
  if (message.has_appcontext()) slots[1] = JSONArrayStringValue(message.appcontext());
  if (message.has_kestrelboxdevice()) slots[2] = JSONArrayStringValue(message.kestrelboxdevice());
  if (message.has_sessionid()) slots[3] = stringForm(message.sessionid());
  Slots events;
  for (const auto& event : message.eventarray()) events.push_back(JSONArrayStringValue(event));
  // The event slot is filled even without events, so an extension with nothing set gives [,,,,[]].
  slots[4] = joinSlots(events);
  return joinSlots(slots);
}

std::string JSONArrayStringValue(const plxl::PLXLAppContext& message) {
  Slots slots(4);
  if (message.has_platform()) slots[1] = JSONArrayStringValue(message.platform());
  if (message.has_app()) slots[2] = JSONArrayStringValue(message.app());
  if (message.has_environmentproperty())
    slots[3] = JSONArrayStringValue(message.environmentproperty());
  return joinSlots(slots);
}

std::string JSONArrayStringValue(const plxl::PLXLPlatform& message) {
  Slots slots(4);
  if (message.has_type()) slots[1] = numberForm(message.type());
  if (message.has_version()) slots[2] = stringForm(message.version());
  if (message.has_devicetype()) slots[3] = numberForm(message.devicetype());
  return joinSlots(slots);
}

std::string JSONArrayStringValue(const plxl::PLXLApp& message) {
  Slots slots(3);
  if (message.has_version()) slots[1] = stringForm(message.version());
  if (message.has_feature()) slots[2] = numberForm(message.feature());
  return joinSlots(slots);
}

std::string JSONArrayStringValue(const plxl::PLXLEnvironmentProperties& message) {
  Slots slots(5);
  if (message.has_ambrelinstalled()) slots[1] = flagForm(message.ambrelinstalled());
  if (message.has_plixextensioninstalled()) slots[2] = flagForm(message.plixextensioninstalled());
  if (message.has_tembrilinstalled()) slots[3] = flagForm(message.tembrilinstalled());
  if (message.has_quommoviesinstalled()) slots[4] = flagForm(message.quommoviesinstalled());
  return joinSlots(slots);
}

std::string JSONArrayStringValue(const plxl::PLXLKestrelboxDevice& message) {
  Slots slots(2);
  if (message.has_uptimeseconds()) slots[1] = numberForm(message.uptimeseconds());
  return joinSlots(slots);
}

std::string JSONArrayStringValue(const plxl::PLXLEvent& message) {
  Slots slots(6);
  if (message.has_type()) slots[1] = numberForm(message.type());
  if (message.has_timems()) slots[2] = quotedForm(message.timems());
  if (message.has_durationms()) slots[3] = quotedForm(message.durationms());
  if (message.has_value()) slots[4] = quotedForm(message.value());
  if (message.has_count()) slots[5] = quotedForm(message.count());
  return joinSlots(slots);
}
