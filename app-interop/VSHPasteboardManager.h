#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Json.h"
#include "platform/core/NamedPasteboard.h"

// One named, persistent pasteboard shared with the maker's other apps, kept as a binary property
// list {"Metadata": {"Owner", "LastChangeCount", "LastChangeTimestamp"}, "Data": {...}}. The
// content is cached and read again only when the pasteboard's change count moved. Main thread.
class VSHPasteboardManager {
 public:
  // The pasteboard's only item type.
  static constexpr const char* kPasteboardType = "com.veltra.data";

  explicit VSHPasteboardManager(
      std::string pasteboardName,
      std::string directory = platform::NamedPasteboard::defaultDirectory());

  static const char* pasteboardType() { return kPasteboardType; }
  const std::string& pasteboardName() const { return pasteboardName_; }

  // A copy of the data (an object).
  platform::Json data();
  // Replaces the data (none: empty) and writes.
  void setData(std::optional<platform::Json> data);
  std::optional<platform::Json> objectForKey(const std::string& key);
  void setObject(platform::Json object, const std::string& key);

  std::optional<std::string> owner();
  // Seconds since 1970 of the last write; 0 when unknown.
  double lastChangeTimestamp();
  // The count at the last read or write; -1 when unknown.
  std::int64_t changeCount() const { return changeCount_; }
  // The pasteboard's count now; -1 when it does not exist.
  std::int64_t pasteboardChangeCount();

  // Removes the pasteboard from the system and forgets everything.
  void removePasteboard();

  // The pasteboard, opened without creating it; null when it does not exist.
  std::shared_ptr<platform::NamedPasteboard> pasteboard();
  void createPasteboardIfNeeded();
  void updateCache();
  void updatePasteboard();
  // The decoded content when it is a dictionary.
  std::optional<platform::Json> pasteboardContent();
  void setPasteboardContent(const platform::Json& content);

  std::string description();

 private:
  std::string pasteboardName_;
  std::string directory_;
  std::shared_ptr<platform::NamedPasteboard> pasteboard_;
  std::int64_t changeCount_ = -1;
  platform::Json metadata_ = platform::Json::object();
  platform::Json data_ = platform::Json::object();
};
