/*
 * Builds UTF-8 text one code point at a time and records for each byte the UTF-16 index it stands
 * for, so offsets convert both ways. Both public append functions go through appendCodePoint and
 * share nextIndex_, the index after the last real text.
 */
#include "Utf8IndexMap.h"

#include <algorithm>

#include "platform/text/Utf16.h"

namespace platform {

void Utf8IndexMap::appendCodePoint(char32_t codePoint, std::int32_t index, bool inserted) {
  const std::size_t before = utf8_.size();
  appendUtf8(utf8_, codePoint);
  // The end offset's slot becomes the first byte's.
  unitOfByte_.back() = index;
  inserted_.back() = inserted;
  for (std::size_t i = before + 1; i < utf8_.size(); ++i) {
    unitOfByte_.push_back(index);
    inserted_.push_back(inserted);
  }
  // The new end slot takes nextIndex_, which appendUtf16 moves on before the call: a two-byte "é"
  // at index 4 gives two bytes mapped to 4 and an end slot of 5.
  unitOfByte_.push_back(nextIndex_);
  inserted_.push_back(false);
  if (!inserted) starts_.emplace_back(index, before);
}

void Utf8IndexMap::appendUtf16(std::u16string_view text, std::int32_t location,
                               std::int32_t length) {
  for (std::int32_t i = location; i < location + length;) {
    const CodePointAt at = codePointAt(text, i);
    nextIndex_ = i + at.length;
    // A NUL would end the text for Pango: an invisible zero-width space stands in for it.
    appendCodePoint(at.codePoint == 0 ? U'\u200B' : at.codePoint, i, false);
    i += at.length;
  }
}

void Utf8IndexMap::appendInserted(std::u16string_view characters) {
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(characters.size());) {
    const CodePointAt at = codePointAt(characters, i);
    appendCodePoint(at.codePoint, nextIndex_, true);
    i += at.length;
  }
}

std::size_t Utf8IndexMap::byteOffset(std::int32_t utf16Index) const {
  // The search needs starts_ in ascending order, hence the rule that stretches continue where the
  // last one ended. An index inside a surrogate pair gives the next character's start.
  const auto it = std::lower_bound(starts_.begin(), starts_.end(), utf16Index,
                                   [](const std::pair<std::int32_t, std::size_t>& start,
                                      std::int32_t index) { return start.first < index; });
  return it == starts_.end() ? utf8_.size() : it->second;
}

}  // namespace platform
