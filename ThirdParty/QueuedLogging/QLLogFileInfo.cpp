/*
 * Answers questions about one log file from the file system and keeps most answers, so that
 * sorting and repeated checks don't read the disk each time. The archived mark is the exception:
 * it is looked up afresh, first as an extended attribute and then in the name. Setting the mark
 * tries the attribute and falls back to renaming, which changes the path this object stands for
 * and drops the kept name, attributes and dates. A caller that holds the old path must therefore
 * ask for filePath() again after setIsArchived().
 */
#include "ThirdParty/QueuedLogging/QLLogFileInfo.h"

#include <filesystem>
#include <system_error>

#include "ThirdParty/QueuedLogging/QLLogToConsole.h"
#include "platform/core/Clock.h"
#include "platform/core/ExtendedAttributes.h"
#include "platform/core/FileTimes.h"
#include "platform/core/Format.h"

namespace fs = std::filesystem;
using platform::ExtendedAttributes;

namespace {

constexpr std::string_view kArchivedNameMark = ".archived";

// "log-X.txt" <-> "log-X.archived.txt" (the mark goes before the last extension).
std::string markedName(const std::string& name) {
  const fs::path path(name);
  return path.stem().string() + std::string(kArchivedNameMark) + path.extension().string();
}

// The inverse of markedName(), empty when there is no mark. "log-X.archived.txt" has the stem
// "log-X.archived" and gives "log-X.txt". A name without an extension is marked as
// "log-X.archived", where the mark itself counts as the extension; the second test catches that
// form and gives "log-X".
std::optional<std::string> unmarkedName(const std::string& name) {
  const fs::path path(name);
  const std::string stem = path.stem().string();
  if (stem.ends_with(kArchivedNameMark))
    return stem.substr(0, stem.size() - kArchivedNameMark.size()) + path.extension().string();
  if (name.ends_with(kArchivedNameMark))
    return name.substr(0, name.size() - kArchivedNameMark.size());
  return std::nullopt;
}

}  // namespace

std::shared_ptr<QLLogFileInfo> QLLogFileInfo::logFileWithPath(const std::string& filePath) {
  return std::make_shared<QLLogFileInfo>(filePath);
}

QLLogFileInfo::QLLogFileInfo(std::string filePath, std::optional<double> creationDate)
    : filePath_(std::move(filePath)), creationDate_(creationDate) {}

const std::string& QLLogFileInfo::fileName() {
  if (!fileName_) fileName_ = fs::path(filePath_).filename().string();
  return *fileName_;
}

// Only a complete read is kept. After a failure attributesRead_ stays false, so the next call
// tries again.
const std::optional<platform::Json>& QLLogFileInfo::fileAttributes() {
  if (attributesRead_) return fileAttributes_;
  std::error_code failure;
  const auto status = fs::status(filePath_, failure);
  const auto size = fs::file_size(filePath_, failure);
  const auto modified = platform::FileTimes::modificationTime(filePath_);
  if (!failure && modified) {
    fileAttributes_ = platform::Json{{"fileSize", size},
                                     {"modificationDate", *modified},
                                     {"permissions", static_cast<unsigned>(status.permissions())}};
    attributesRead_ = true;
  }
  return fileAttributes_;
}

// Taken from the same read as the other attributes, so later writes to the file don't show until
// reset().
std::optional<double> QLLogFileInfo::modificationDate() {
  if (!modificationDate_) {
    if (const auto& attributes = fileAttributes())
      modificationDate_ = (*attributes)["modificationDate"].get<double>();
  }
  return modificationDate_;
}

std::optional<double> QLLogFileInfo::creationDate() {
  if (creationDate_) return creationDate_;
  creationDate_ = platform::FileTimes::birthTime(filePath_);
  // The substitute is kept like a real birth time. Asking again after each write would make the
  // file look ever younger, and its age would never grow.
  if (!creationDate_) creationDate_ = platform::FileTimes::modificationTime(filePath_);
  if (!creationDate_)
    QLLogToConsole(platform::format("QLLogFileInfo: creationDate(%@): getattrlist result = %i",
                                    fileName(), -1));
  return creationDate_;
}

// 0 doubles as "not known yet": an empty or unreadable file is measured again on each call, while
// a size once found, say 512, is answered from then on even if the file grows.
uint64_t QLLogFileInfo::fileSize() {
  if (fileSize_ == 0) {
    std::error_code failure;
    const auto size = fs::file_size(filePath_, failure);
    fileSize_ = failure ? 0 : size;
  }
  return fileSize_;
}

// A file without any known date has age 0, so it looks new rather than expired.
double QLLogFileInfo::age() {
  const auto created = creationDate();
  return created ? platform::Clock::shared()->now() - *created : 0;
}

std::string QLLogFileInfo::description() {
  platform::Json dictionary{{"filePath", filePath_},
                            {"fileName", fileName()},
                            {"fileAttributes", fileAttributes().value_or(nullptr)},
                            {"creationDate", creationDate().value_or(0)},
                            {"modificationDate", modificationDate().value_or(0)},
                            {"fileSize", fileSize()},
                            {"age", age()},
                            {"isArchived", isArchived()}};
  return dictionary.dump();
}

bool QLLogFileInfo::isArchived() {
  return hasExtendedAttributeWithName(kArchivedAttributeName) || hasArchivedName();
}

// Marking an archived file again does nothing. Only a file system without attributes leads to the
// rename; after another failure, which is logged, the file stays unmarked. Clearing removes both
// forms, since isArchived() accepts either.
void QLLogFileInfo::setIsArchived(bool archived) {
  if (archived) {
    if (isArchived()) return;
    if (ExtendedAttributes::isUnsupported(addExtendedAttributeWithName(kArchivedAttributeName)))
      renameFile(markedName(fileName()));
    return;
  }
  removeExtendedAttributeWithName(kArchivedAttributeName);
  if (const auto unmarked = unmarkedName(fileName())) renameFile(*unmarked);
}

bool QLLogFileInfo::hasArchivedName() {
  return unmarkedName(fileName()).has_value();
}

// Needed after a rename, because the kept name belongs to the old path.
void QLLogFileInfo::reset() {
  fileName_.reset();
  fileAttributes_.reset();
  attributesRead_ = false;
  creationDate_.reset();
  modificationDate_.reset();
}

// The file stays in its directory; only the last part of the path changes. An unchanged name
// returns early and leaves the kept values alone.
void QLLogFileInfo::renameFile(const std::string& newFileName) {
  if (newFileName == fileName()) return;
  const auto newPath = (fs::path(filePath_).parent_path() / newFileName).string();
  std::error_code failure;
  fs::rename(filePath_, newPath, failure);
  if (failure)
    QLLogToConsole(platform::format("QLLogFileInfo: Error renaming file (%@): %@", fileName(),
                                    failure.message()));
  filePath_ = newPath;
  reset();
}

bool QLLogFileInfo::hasExtendedAttributeWithName(const std::string& name) const {
  return ExtendedAttributes::has(filePath_, name);
}

// The error goes back to the caller because setIsArchived() must tell "unsupported" from other
// failures.
int QLLogFileInfo::addExtendedAttributeWithName(const std::string& name) {
  const int error = ExtendedAttributes::set(filePath_, name, "");
  // A file system without attributes is expected; the caller falls back to the name.
  if (error != 0 && !ExtendedAttributes::isUnsupported(error))
    QLLogToConsole(
        platform::format("QLLogFileInfo: setxattr(%@, %@): error = %i", name, fileName(), error));
  return error;
}

void QLLogFileInfo::removeExtendedAttributeWithName(const std::string& name) {
  const int error = ExtendedAttributes::remove(filePath_, name);
  // A missing attribute is normal here: unmarking a file that was never marked, or was marked by
  // name, is no error.
  if (error != 0 && !ExtendedAttributes::isMissing(error) &&
      !ExtendedAttributes::isUnsupported(error))
    QLLogToConsole(platform::format("QLLogFileInfo: removexattr(%@, %@): error = %i", name,
                                    fileName(), error));
}

// Unknown dates count as 0 and so sort last. Two files created at 50 and last written at 60 and 70
// come out with the one written at 70 first.
bool QLLogFileInfo::reverseCompareByCreationDate(const std::shared_ptr<QLLogFileInfo>& a,
                                                 const std::shared_ptr<QLLogFileInfo>& b) {
  // Files made within one tick of the clock keep the order they were last written in.
  const double createdA = a->creationDate().value_or(0);
  const double createdB = b->creationDate().value_or(0);
  if (createdA != createdB) return createdA > createdB;
  return a->modificationDate().value_or(0) > b->modificationDate().value_or(0);
}

bool QLLogFileInfo::reverseCompareByModificationDate(const std::shared_ptr<QLLogFileInfo>& a,
                                                     const std::shared_ptr<QLLogFileInfo>& b) {
  return a->modificationDate().value_or(0) > b->modificationDate().value_or(0);
}
