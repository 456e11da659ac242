#pragma once

#include <optional>
#include <string>

// The name of a device time format: 0 default, 1 12-hour, 2 24-hour; none for any other value,
// after a set-up library log line.
std::optional<std::string> TimeFormatText(long timeFormat);
