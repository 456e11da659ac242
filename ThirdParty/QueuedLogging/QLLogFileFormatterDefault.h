#pragma once

#include <memory>
#include <string>

#include "ThirdParty/QueuedLogging/QLLogFormatter.h"

namespace platform {
class DateFormatter;
}

// "yyyy/MM/dd HH:mm:ss:SSS  text" in local time: the line of the file logger.
class QLLogFileFormatterDefault final : public QLLogFormatter {
 public:
  QLLogFileFormatterDefault();
  ~QLLogFileFormatterDefault() override;

  std::shared_ptr<const std::string> formatLogMessage(const QLLogMessage& message) override;

 private:
  std::unique_ptr<platform::DateFormatter> dateFormatter_;
};
