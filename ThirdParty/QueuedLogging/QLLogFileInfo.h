#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Json.h"

// What is known of one log file. Name, attributes and dates are read when first asked for and
// kept until reset(); the size is kept once it is not 0; age and the archived mark are read on
// every request. Used on one queue at a time.
//
// The archived mark is the extended attribute "queuedlog.archived". Where the file system keeps
// no extended attributes the mark is the name instead: ".archived" goes before the extension
// ("log-1A2B3C.archived.txt"), and the file is renamed to carry it.
class QLLogFileInfo {
 public:
  static constexpr const char* kArchivedAttributeName = "queuedlog.archived";

  static std::shared_ptr<QLLogFileInfo> logFileWithPath(const std::string& filePath);
  // A known creation date (seconds since 1970) replaces the file system's.
  explicit QLLogFileInfo(std::string filePath, std::optional<double> creationDate = std::nullopt);

  const std::string& filePath() const { return filePath_; }
  const std::string& fileName();
  // Size, modification date and permission bits as the file system reports them; empty when
  // the file can't be read.
  const std::optional<platform::Json>& fileAttributes();
  std::optional<double> modificationDate();
  // The date given at construction, else the file's birth time; where the file system keeps
  // none, its modification date when first asked (for a new file, about when it was made).
  std::optional<double> creationDate();
  uint64_t fileSize();
  // Seconds since creationDate(), on the shared clock.
  double age();
  std::string description();

  bool isArchived();
  void setIsArchived(bool archived);

  void reset();
  void renameFile(const std::string& newFileName);

  bool hasExtendedAttributeWithName(const std::string& name) const;
  // Answers 0 or the errno value of the failure (also logged).
  int addExtendedAttributeWithName(const std::string& name);
  void removeExtendedAttributeWithName(const std::string& name);

  bool operator==(const QLLogFileInfo& other) const { return filePath_ == other.filePath_; }
  // Newest first.
  static bool reverseCompareByCreationDate(const std::shared_ptr<QLLogFileInfo>& a,
                                           const std::shared_ptr<QLLogFileInfo>& b);
  static bool reverseCompareByModificationDate(const std::shared_ptr<QLLogFileInfo>& a,
                                               const std::shared_ptr<QLLogFileInfo>& b);

 private:
  bool hasArchivedName();

  std::string filePath_;
  std::optional<std::string> fileName_;
  std::optional<platform::Json> fileAttributes_;
  bool attributesRead_ = false;
  std::optional<double> creationDate_;
  std::optional<double> modificationDate_;
  uint64_t fileSize_ = 0;
};
