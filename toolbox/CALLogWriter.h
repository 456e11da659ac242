#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "toolbox/CALPasteboardFactory.h"
#include "toolbox/VXTLogWriter.h"

// Writes log lines into a ring of named pasteboards, one line per pasteboard, with a
// description pasteboard that tells where the ring starts and how full it is.
class CALLogWriter : public VXTLogWriter, public std::enable_shared_from_this<CALLogWriter> {
 public:
  // Debug rings are not kept: always null.
  static std::shared_ptr<CALLogWriter> activatedLoggerForDebuggingWithLogIdentifier(
      const std::string& logIdentifier, std::uint32_t maxNumberOfLines);

  // Continues the ring found under the identifier when it fits, else starts a new one.
  CALLogWriter(std::string logIdentifier, std::uint32_t maxNumberOfLines);
  CALLogWriter(std::string logIdentifier, std::uint32_t maxNumberOfLines,
               std::shared_ptr<CALPasteboardFactory> pasteboardFactory);

  // Thread-safe: lines from several threads are stored one at a time.
  void logMessage(const std::string& message);
  // As a writer in front of another: passes the line on, then keeps it in the ring.
  void logMessage(const std::string& message, VXTLoggerLevel level) override;
  // Puts this writer in front of the shared logger's current writer.
  void makeActive();
  std::shared_ptr<VXTLogWriter> originalWriter() const;
  void updateLogDescription();
  void createLogItemPasteboardWithIndex(std::uint32_t index);

  const std::string& logIdentifier() const { return logIdentifier_; }
  std::uint32_t maxNumberOfLines() const { return maxNumberOfLines_; }
  std::uint32_t logIndex() const;
  std::uint32_t logCount() const;

 private:
  std::string logIdentifier_;
  std::uint32_t maxNumberOfLines_;
  std::shared_ptr<CALPasteboardFactory> pasteboardFactory_;
  std::shared_ptr<platform::NamedPasteboard> descriptionPasteboard_;
  // Null entries stand for pasteboards that could not be had, so indices stay aligned.
  std::vector<std::shared_ptr<platform::NamedPasteboard>> logItems_;
  std::uint32_t logIndex_ = 0;
  std::uint32_t logCount_ = 0;
  std::shared_ptr<VXTLogWriter> originalWriter_;
  mutable std::mutex mutex_;
};
