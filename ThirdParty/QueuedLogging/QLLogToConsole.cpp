/*
 * Writes a line to standard error, adding the line feed itself.
 */
#include "ThirdParty/QueuedLogging/QLLogToConsole.h"

#include "platform/core/FileHandle.h"

void QLLogToConsole(const std::string& line) {
  platform::FileHandle::standardError()->writeAll(line + "\n");
}
