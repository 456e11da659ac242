/*
 * Finds line and cluster boundaries with ICU, and the base direction and white space that layout
 * needs. Both boundary functions create an iterator for the default locale and hand it to one
 * shared walk, passing null when creation failed.
 */
#include "TextBreaks.h"

#include <unicode/brkiter.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <memory>

namespace platform {
namespace {

struct UTextClose {
  void operator()(UText* text) const { utext_close(text); }
};

std::vector<std::int32_t> boundaries(icu::BreakIterator* iterator, std::u16string_view text,
                                     TextRange range) {
  std::vector<std::int32_t> result;
  if (range.length == 0) return result;
  if (!iterator) {
    // Without ICU's data every code unit is a boundary; the layout still works.
    for (std::int32_t i = range.location + 1; i <= range.max(); ++i) result.push_back(i);
    return result;
  }
  UErrorCode status = U_ZERO_ERROR;
  // ICU sees only the range, so its positions count from 0: with range {5, 3}, position 3 becomes
  // index 8.
  const std::unique_ptr<UText, UTextClose> utext(
      utext_openUChars(nullptr, text.data() + range.location, range.length, &status));
  // The null iterator selects the per-unit fallback above, so this recurses only once.
  if (U_FAILURE(status)) return boundaries(nullptr, text, range);
  iterator->setText(utext.get(), status);
  for (std::int32_t at = iterator->next(); at != icu::BreakIterator::DONE; at = iterator->next()) {
    result.push_back(range.location + at);
  }
  // Keeps the last boundary at range.max(), so a caller stepping through the result reaches the
  // end of its range.
  if (result.empty() || result.back() != range.max()) result.push_back(range.max());
  return result;
}

}  // namespace

std::vector<std::int32_t> lineBreakOpportunities(std::u16string_view text, TextRange range) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> iterator(
      icu::BreakIterator::createLineInstance(icu::Locale::getDefault(), status));
  if (U_FAILURE(status)) iterator.reset();
  return boundaries(iterator.get(), text, range);
}

std::vector<std::int32_t> graphemeBoundaries(std::u16string_view text, TextRange range) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> iterator(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getDefault(), status));
  if (U_FAILURE(status)) iterator.reset();
  return boundaries(iterator.get(), text, range);
}

// Text without a strong character gives UBIDI_NEUTRAL, which counts as left to right.
bool isRightToLeftParagraph(std::u16string_view text, TextRange range) {
  return ubidi_getBaseDirection(text.data() + range.location, range.length) == UBIDI_RTL;
}

// Testing one code unit is enough: no white space character lies outside the BMP, and surrogates
// are not white space.
bool isWhitespace(char16_t unit) {
  return u_isUWhiteSpace(unit);
}

}  // namespace platform
