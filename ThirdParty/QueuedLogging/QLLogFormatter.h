#pragma once

#include <memory>
#include <string>

class QLLogMessage;

// Turns a record into the text a logger writes.
class QLLogFormatter {
 public:
  virtual ~QLLogFormatter() = default;
  // The text for the record, or null to leave the record out of this logger. Handing back the
  // record's own logMsg() object means "not formatted".
  virtual std::shared_ptr<const std::string> formatLogMessage(const QLLogMessage& message) = 0;
};
