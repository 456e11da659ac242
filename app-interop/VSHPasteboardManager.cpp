/*
 * Keeps an in-memory copy of a shared pasteboard's data and metadata and syncs it by change count.
 * Keyed reads refresh the copy first; writes change the copy, then encode both parts as one
 * property list and store it whole. The cached count must follow each read and write, as it alone
 * decides whether the next read decodes again.
 */
#include "app-interop/VSHPasteboardManager.h"

#include "platform/core/Bundle.h"
#include "platform/core/Clock.h"
#include "platform/system/PropertyList.h"

namespace {

using platform::Json;

constexpr const char* kMetadataKey = "Metadata";
constexpr const char* kDataKey = "Data";
constexpr const char* kOwnerKey = "Owner";
constexpr const char* kLastChangeCountKey = "LastChangeCount";
constexpr const char* kLastChangeTimestampKey = "LastChangeTimestamp";

std::span<const std::uint8_t> byteSpanOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Gives none both for bytes that don't parse and for a property list whose root is not a
// dictionary.
std::optional<Json> dictionaryOf(const std::string& bytes) {
  auto content = platform::PropertyList::read(byteSpanOf(bytes));
  return content && content->is_object() ? content : std::nullopt;
}

}  // namespace

VSHPasteboardManager::VSHPasteboardManager(std::string pasteboardName, std::string directory)
    : pasteboardName_(std::move(pasteboardName)), directory_(std::move(directory)) {}

// Only a board that was found is kept. While there is none, each call looks again, so one created
// later by another app is picked up.
std::shared_ptr<platform::NamedPasteboard> VSHPasteboardManager::pasteboard() {
  if (!pasteboard_)
    pasteboard_ = platform::NamedPasteboard::withName(pasteboardName_, false, directory_);
  return pasteboard_;
}

std::int64_t VSHPasteboardManager::pasteboardChangeCount() {
  const auto board = pasteboard();
  return board ? board->changeCount() : -1;
}

std::optional<Json> VSHPasteboardManager::pasteboardContent() {
  const auto board = pasteboard();
  const auto bytes = board ? board->string() : std::nullopt;
  return bytes ? dictionaryOf(*bytes) : std::nullopt;
}

// Writes only through a handle that is already open and otherwise does nothing; updatePasteboard
// opens or creates the board first.
void VSHPasteboardManager::setPasteboardContent(const Json& content) {
  const auto bytes = platform::PropertyList::writeBinary(content);
  if (!bytes || !pasteboard_) return;
  pasteboard_->setString(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

void VSHPasteboardManager::updateCache() {
  const std::int64_t count = pasteboardChangeCount();
  if (count == changeCount_) return;
  // Count and caches are reset before decoding, so each early return below leaves empty objects,
  // and unreadable content is not decoded again until the count moves.
  changeCount_ = count;
  metadata_ = Json::object();
  data_ = Json::object();
  const auto board = pasteboard();
  const auto bytes = board ? board->string() : std::nullopt;
  if (!bytes) return;
  const auto content = dictionaryOf(*bytes);
  if (!content) {
    // Keys that are not text mark the pasteboard as corrupt; other unreadable content only
    // reads as empty.
    if (platform::PropertyList::hasNonTextKey(byteSpanOf(*bytes))) removePasteboard();
    return;
  }
  if (const auto metadata = content->find(kMetadataKey);
      metadata != content->end() && metadata->is_object()) {
    metadata_ = *metadata;
  }
  if (const auto data = content->find(kDataKey); data != content->end() && data->is_object()) {
    data_ = *data;
  }
}

void VSHPasteboardManager::createPasteboardIfNeeded() {
  if (pasteboard()) return;
  pasteboard_ = platform::NamedPasteboard::withName(pasteboardName_, true, directory_);
  // The owner is set only on this creating path; finding an existing board leaves the metadata as
  // it is.
  metadata_[kOwnerKey] = platform::Bundle::main().bundleIdentifier().value_or("");
}

void VSHPasteboardManager::updatePasteboard() {
  createPasteboardIfNeeded();
  if (!pasteboard_) return;
  // Taken before the write, so the stored count is the one that preceded this content.
  metadata_[kLastChangeCountKey] = pasteboard_->changeCount();
  metadata_[kLastChangeTimestampKey] = platform::Clock::shared()->now();
  Json content = Json::object();
  content[kMetadataKey] = metadata_;
  content[kDataKey] = data_;
  setPasteboardContent(content);
  // Read again after the write so that this object's own change doesn't trigger a reload: if the
  // write moves the count from 4 to 5, 5 is cached.
  changeCount_ = pasteboard_->changeCount();
}

Json VSHPasteboardManager::data() {
  updateCache();
  return data_;
}

void VSHPasteboardManager::setData(std::optional<Json> data) {
  // Anything but an object becomes an empty one, because setObject writes into data_ by key.
  data_ = data && data->is_object() ? std::move(*data) : Json::object();
  updatePasteboard();
}

std::optional<Json> VSHPasteboardManager::objectForKey(const std::string& key) {
  updateCache();
  const auto it = data_.find(key);
  return it == data_.end() ? std::nullopt : std::optional(*it);
}

void VSHPasteboardManager::setObject(Json object, const std::string& key) {
  // Refreshing first keeps entries written by other apps: with "a" cached and "b" added elsewhere,
  // setting "c" stores all three.
  updateCache();
  data_[key] = std::move(object);
  updatePasteboard();
}

std::optional<std::string> VSHPasteboardManager::owner() {
  updateCache();
  const auto it = metadata_.find(kOwnerKey);
  // The content comes from outside this process, so the type is checked before conversion.
  return it != metadata_.end() && it->is_string() ? std::optional(it->get<std::string>())
                                                  : std::nullopt;
}

double VSHPasteboardManager::lastChangeTimestamp() {
  updateCache();
  const auto it = metadata_.find(kLastChangeTimestampKey);
  return it != metadata_.end() && it->is_number() ? it->get<double>() : 0;
}

void VSHPasteboardManager::removePasteboard() {
  if (const auto board = pasteboard()) board->remove();
  pasteboard_.reset();
  // Matches what pasteboardChangeCount gives for a missing board, so the next updateCache returns
  // at once with the empty caches.
  changeCount_ = -1;
  metadata_ = Json::object();
  data_ = Json::object();
}

// Doesn't refresh the cache, so differing counts in the two sections show that the cached copy is
// stale.
std::string VSHPasteboardManager::description() {
  std::string text = "- Memory Cache\n";
  text += "Change Count: " + std::to_string(changeCount_) + "\n";
  text += "Data = " + platform::writeJson(data_) + "\n";
  text += "Metadata = " + platform::writeJson(metadata_) + "\n";
  text += "- UIPasteboard\n";
  text += "Name: " + pasteboardName_ + "\n";
  text += "Change Count: " + std::to_string(pasteboardChangeCount()) + "\n";
  const auto content = pasteboardContent();
  text += content ? platform::writeJson(*content) + "\n" : "Pasteboard is empty.\n";
  return text;
}
