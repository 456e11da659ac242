#pragma once

#include <memory>
#include <optional>
#include <string>

#include "SetupLib/Source/SetupPlixDevice.h"

// The name of a device time format (0 default, 1 12-hour, 2 24-hour); none, after a log line,
// for any other value.
std::optional<std::string> PLXLocalizedStringForTimeFormat(long timeFormat);
// Whether the device takes the default time format: builds after 15338.
bool DeviceSupportsTimeFormatSetting(const SetupPlixDevice& device);
