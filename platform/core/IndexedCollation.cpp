/*
 * Builds the section titles of an indexed list by walking the buckets of ICU's alphabetic index.
 */
#include "platform/core/IndexedCollation.h"

#include <unicode/alphaindex.h>
#include <unicode/locid.h>

namespace platform {

std::vector<std::string> indexedCollationSectionTitles(const std::string& localeIdentifier) {
  std::vector<std::string> titles;
  UErrorCode status = U_ZERO_ERROR;
  icu::AlphabeticIndex index(icu::Locale::createFromName(localeIdentifier.c_str()), status);
  while (U_SUCCESS(status) && index.nextBucket(status)) {
    // Underflow, inflow and overflow buckets are left out here; the closing "#" stands for them.
    if (index.getBucketLabelType() != U_ALPHAINDEX_NORMAL) continue;
    std::string label;
    index.getBucketLabel().toUTF8String(label);
    titles.push_back(std::move(label));
  }
  titles.emplace_back("#");
  return titles;
}

}  // namespace platform
