#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// One log record. The text is shared, so that a formatter can hand back the record's own text
// object to mean "unformatted". file and function are not copied: they must outlive the record
// (string literals). The derived texts are made when first asked for and kept.
class QLLogMessage {
 public:
  using Text = std::shared_ptr<const std::string>;

  QLLogMessage(Text logMsg, int32_t level, int32_t flag, int32_t context, const char* file,
               const char* function, int32_t lineNumber);
  QLLogMessage(const QLLogMessage&) = delete;
  QLLogMessage& operator=(const QLLogMessage&) = delete;

  const Text& logMsg() const { return logMsg_; }
  int32_t logLevel() const { return logLevel_; }
  int32_t logFlag() const { return logFlag_; }
  int32_t logContext() const { return logContext_; }
  const char* file() const { return file_; }
  const char* function() const { return function_; }
  int32_t lineNumber() const { return lineNumber_; }
  // Seconds since 1970 on the shared clock when the record was made.
  double timestamp() const { return timestamp_; }
  uint32_t machThreadID() const { return machThreadID_; }

  // machThreadID as lower-case hexadecimal.
  const std::string& threadID() const;
  // The source file's name without directory and extension (a view of file()).
  std::optional<std::string_view> fileName() const;
  // function() as text; empty when there is none.
  const std::optional<std::string>& methodName() const;

 private:
  const Text logMsg_;
  const int32_t logLevel_;
  const int32_t logFlag_;
  const int32_t logContext_;
  const char* const file_;
  const char* const function_;
  const int32_t lineNumber_;
  const double timestamp_;
  const uint32_t machThreadID_;

  mutable std::once_flag threadIDOnce_;
  mutable std::string threadID_;
  mutable std::once_flag methodNameOnce_;
  mutable std::optional<std::string> methodName_;
};
