#pragma once

#include <string>

// The file logger's own troubles go to standard error, not through the loggers.
void QLLogToConsole(const std::string& line);
