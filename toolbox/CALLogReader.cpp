/*
 * Rebuilds a log from named pasteboards. The description is read once, first, and gives the start
 * and the count; the lines then come from one numbered pasteboard each, wrapping round at the
 * count. Lookups here pass false for creation, since reading has nothing to add to the store.
 */
#include "toolbox/CALLogReader.h"

#include "platform/core/Format.h"
#include "toolbox/CALDefaultPasteboardFactory.h"
#include "toolbox/CALLogDescription.h"

CALLogReader::CALLogReader(std::string logIdentifier)
    : CALLogReader(std::move(logIdentifier), CALDefaultPasteboardFactory::factory()) {}

CALLogReader::CALLogReader(std::string logIdentifier,
                           std::shared_ptr<CALPasteboardFactory> pasteboardFactory)
    : logIdentifier_(std::move(logIdentifier)), pasteboardFactory_(std::move(pasteboardFactory)) {}

std::optional<std::vector<std::string>> CALLogReader::logsForIdentifier(
    const std::string& identifier) {
  return CALLogReader(identifier).logs();
}

std::optional<std::vector<std::string>> CALLogReader::logs() const {
  const auto descriptionPasteboard = pasteboardFactory_->pasteboardWithName(
      platform::format("%@.description", logIdentifier_), false);
  if (!descriptionPasteboard) return std::nullopt;
  const auto description =
      CALLogDescription::logDescriptionFromJSONString(descriptionPasteboard->string());
  if (!description) return std::nullopt;
  // Another program wrote the description: never loop on its word beyond what a ring holds.
  const std::uint32_t count = description->logCount();
  std::uint64_t index = description->logIndex();
  // A start of 0 is let through even when the count is 0, because that is how a new ring describes
  // itself; the result is then an empty list, not an absent one.
  if (count > kMaxLogCount || (index != 0 && index >= count)) return std::nullopt;

  std::vector<std::string> lines;
  // With a count of 3 and a start of 2, the slots are read as 2, 0, 1. A count of 0 never reaches
  // the modulo.
  for (std::uint32_t n = 0; n < count; ++n, index = (index + 1) % count) {
    const auto line = pasteboardFactory_->pasteboardWithName(
        platform::format("%@.%lu", logIdentifier_, index), false);
    if (!line) continue;
    if (auto text = line->string()) lines.push_back(std::move(*text));
  }
  return lines;
}
