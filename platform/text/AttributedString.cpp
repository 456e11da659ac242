/*
 * Keeps a UTF-16 string beside a list of runs, each a length with its attributes, whose lengths
 * add up to that of the string. Runs store no positions, so lookups add up lengths from the front.
 * Edits split the runs at both ends of a range, change or swap the runs between, and then merge
 * equal neighbours. Insertions, appends and deletions all go through replaceCharactersInRange, and
 * attribute changes through modifyAttributes. Since the merged list has one form for a given
 * content, equality can compare runs one by one.
 */
#include "platform/text/AttributedString.h"

#include "platform/core/Assert.h"
#include "platform/core/Format.h"
#include "platform/text/Utf16.h"

namespace platform {
namespace {

// Absent matches only absent, so a gap in an attribute counts as a stretch of its own.
bool sameValue(const AttributeValue* a, const AttributeValue* b) {
  if (!a || !b) return a == b;
  return *a == *b;
}

}  // namespace

AttributedString::AttributedString(std::u16string string, const TextAttributes& attributes)
    : string_(std::move(string)) {
  // An empty text has no runs at all; a run of length 0 would make it differ from a
  // default-constructed one.
  if (!string_.empty()) runs_.push_back({length(), attributes});
}

AttributedString::AttributedString(std::string_view utf8, const TextAttributes& attributes)
    : AttributedString(utf16FromUtf8(utf8), attributes) {}

std::string AttributedString::utf8String() const {
  return utf8FromUtf16(string_);
}

void AttributedString::checkRange(TextRange range) const {
  // Comparing with what is left after location avoids adding location and length, a sum that could
  // overflow. A location equal to the length passes with length 0, which appending needs.
  PLATFORM_ASSERT(range.location >= 0 && range.length >= 0 && range.location <= length() &&
                      range.length <= length() - range.location,
                  format("Range %@ out of bounds of a text of length %d", range, length()));
}

// With runs of 3 and 2 units, index 4 is not below 3, so start becomes 3 and run 1 is returned.
std::size_t AttributedString::runIndexAt(std::int32_t index, std::int32_t* runStart) const {
  PLATFORM_ASSERT(index >= 0 && index < length(),
                  format("Index %d out of bounds of a text of length %d", index, length()));
  std::int32_t start = 0;
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    if (index < start + runs_[i].length) {
      if (runStart) *runStart = start;
      return i;
    }
    start += runs_[i].length;
  }
  return runs_.size();
}

// The reference points into the runs, so it must not be used after the text is changed.
const TextAttributes& AttributedString::attributesAtIndex(std::int32_t index,
                                                          TextRange* effectiveRange) const {
  std::int32_t start = 0;
  const std::size_t i = runIndexAt(index, &start);
  if (effectiveRange) *effectiveRange = {start, runs_[i].length};
  return runs_[i].attributes;
}

// Neighbouring runs differ in some attribute but may agree on this one, so the effective range can
// span several. With runs of 3, 2 and 4 units where only the first two carry the same value,
// asking at index 4 gives location 0 and length 5.
const AttributeValue* AttributedString::attribute(std::string_view name, std::int32_t index,
                                                  TextRange* effectiveRange) const {
  std::int32_t start = 0;
  const std::size_t i = runIndexAt(index, &start);
  const AttributeValue* value = runs_[i].attributes.find(name);
  if (effectiveRange) {
    std::int32_t first = start;
    std::int32_t end = start + runs_[i].length;
    for (std::size_t k = i; k > 0 && sameValue(runs_[k - 1].attributes.find(name), value); --k) {
      first -= runs_[k - 1].length;
    }
    for (std::size_t k = i + 1;
         k < runs_.size() && sameValue(runs_[k].attributes.find(name), value); ++k) {
      end += runs_[k].length;
    }
    *effectiveRange = {first, end - first};
  }
  return value;
}

void AttributedString::enumerateAttributesInRange(
    TextRange range,
    const std::function<void(const TextAttributes&, TextRange, bool& stop)>& block) const {
  checkRange(range);
  std::int32_t start = 0;
  bool stop = false;
  for (const Run& run : runs_) {
    const TextRange piece = TextRange{start, run.length}.intersection(range);
    // Moved on before the checks below, so there start is already the end of this run, and
    // reaching range.max() means that no later run can overlap.
    start += run.length;
    if (piece.length == 0) continue;
    block(run.attributes, piece, stop);
    if (stop || start >= range.max()) return;
  }
}

void AttributedString::enumerateAttribute(
    std::string_view name, TextRange range,
    const std::function<void(const AttributeValue*, TextRange, bool& stop)>& block) const {
  checkRange(range);
  std::int32_t index = range.location;
  bool stop = false;
  while (index < range.max() && !stop) {
    TextRange effective;
    const AttributeValue* value = attribute(name, index, &effective);
    const TextRange piece = effective.intersection(range);
    block(value, piece, stop);
    // The piece contains index, so this moves forward each round and the loop ends. An empty range
    // never calls block.
    index = piece.max();
  }
}

AttributedString AttributedString::attributedSubstringFromRange(TextRange range) const {
  checkRange(range);
  AttributedString result;
  result.string_ = string_.substr(range.location, range.length);
  // The pieces come from merged runs, so neighbours still differ after cutting and the result
  // needs no merge.
  enumerateAttributesInRange(range, [&](const TextAttributes& attributes, TextRange piece, bool&) {
    result.runs_.push_back({piece.length, attributes});
  });
  return result;
}

void AttributedString::replaceCharactersInRange(TextRange range, std::u16string_view string) {
  checkRange(range);
  // A copy, not a reference, because the run it comes from may be erased by the replacement.
  TextAttributes attributes;
  if (range.length > 0) {
    attributes = attributesAtIndex(range.location);
  } else if (range.location > 0) {
    attributes = attributesAtIndex(range.location - 1);
  } else if (!empty()) {
    attributes = attributesAtIndex(0);
  }
  // Both the characters and the attributes are copied before anything changes, so the view may
  // point into this very text. An empty string brings no run, which makes this a deletion.
  replaceCharactersInRange(range, AttributedString(std::u16string(string), attributes));
}

void AttributedString::replaceCharactersInRange(TextRange range, const AttributedString& string) {
  checkRange(range);
  // Inserting a vector's own elements into itself is not allowed, and the erase below would
  // already have changed them. The copy has another address, so the nested call goes straight on.
  if (&string == this) {
    const AttributedString copy = string;
    replaceCharactersInRange(range, copy);
    return;
  }
  // The start must be split first: splitting at the end adds a run behind first and leaves it
  // valid, while the other order would shift last. For one run of 10 and the range {3, 4}, the
  // runs become 3, 4, 3 with first 1 and last 2.
  const std::size_t first = splitAt(range.location);
  const std::size_t last = splitAt(range.max());
  runs_.erase(runs_.begin() + first, runs_.begin() + last);
  runs_.insert(runs_.begin() + first, string.runs_.begin(), string.runs_.end());
  string_.replace(range.location, range.length, string.string_);
  // The new runs may equal those on either side, and the two halves of a split run may meet again.
  coalesce();
}

void AttributedString::insertAttributedString(const AttributedString& string, std::int32_t index) {
  replaceCharactersInRange({index, 0}, string);
}

void AttributedString::appendAttributedString(const AttributedString& string) {
  replaceCharactersInRange({length(), 0}, string);
}

void AttributedString::deleteCharactersInRange(TextRange range) {
  replaceCharactersInRange(range, AttributedString());
}

void AttributedString::setAttributes(const TextAttributes& attributes, TextRange range) {
  modifyAttributes(range, [&](TextAttributes& current) { current = attributes; });
}

void AttributedString::addAttribute(std::string_view name, const AttributeValue& value,
                                    TextRange range) {
  modifyAttributes(range, [&](TextAttributes& current) { current.set(name, value); });
}

void AttributedString::addAttributes(const TextAttributes& attributes, TextRange range) {
  modifyAttributes(range, [&](TextAttributes& current) { current.addEntries(attributes); });
}

void AttributedString::removeAttribute(std::string_view name, TextRange range) {
  modifyAttributes(range, [&](TextAttributes& current) { current.remove(name); });
}

std::size_t AttributedString::splitAt(std::int32_t index) {
  std::int32_t start = 0;
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    // An index already on a boundary splits nothing, so no run of length 0 arises. At the end of
    // the text the loop runs out and the number of runs is returned.
    if (index == start) return i;
    if (index < start + runs_[i].length) {
      // Takes its length from the run before that is shortened: a run of 10 from 0, split at 3,
      // leaves 3 and a tail of 7.
      Run tail{start + runs_[i].length - index, runs_[i].attributes};
      runs_[i].length = index - start;
      runs_.insert(runs_.begin() + i + 1, std::move(tail));
      return i + 1;
    }
    start += runs_[i].length;
  }
  return runs_.size();
}

void AttributedString::modifyAttributes(TextRange range,
                                        const std::function<void(TextAttributes&)>& change) {
  checkRange(range);
  // Without this, an empty range would split a run only for coalesce to join it again.
  if (range.length == 0) return;
  const std::size_t first = splitAt(range.location);
  const std::size_t last = splitAt(range.max());
  for (std::size_t i = first; i < last; ++i) change(runs_[i].attributes);
  coalesce();
}

// Compares each run with the last one kept, not with its old neighbour, so three equal runs in a
// row become one. Runs are moved out of the old list, which is then replaced as a whole.
void AttributedString::coalesce() {
  std::vector<Run> merged;
  merged.reserve(runs_.size());
  for (Run& run : runs_) {
    if (run.length == 0) continue;
    if (!merged.empty() && merged.back().attributes == run.attributes) {
      merged.back().length += run.length;
    } else {
      merged.push_back(std::move(run));
    }
  }
  runs_ = std::move(merged);
}

// Comparing lengths pairwise is enough because both sides are merged: equal texts cannot be cut
// into runs at different places.
bool AttributedString::operator==(const AttributedString& other) const {
  if (string_ != other.string_ || runs_.size() != other.runs_.size()) return false;
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    if (runs_[i].length != other.runs_[i].length ||
        !(runs_[i].attributes == other.runs_[i].attributes)) {
      return false;
    }
  }
  return true;
}

std::string AttributedString::description() const {
  std::string text;
  std::int32_t start = 0;
  for (const Run& run : runs_) {
    text += utf8FromUtf16(std::u16string_view(string_).substr(start, run.length));
    text += run.attributes.description();
    start += run.length;
  }
  return text;
}

}  // namespace platform
