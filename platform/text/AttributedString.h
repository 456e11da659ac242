#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/TextAttributes.h"
#include "platform/text/TextRange.h"

namespace platform {

// Text in UTF-16 code units with attributes over ranges: a value (copies are independent).
// Every index and range counts code units, so a character outside the Basic Multilingual Plane
// takes two. Attributes are kept as runs: maximal ranges of equal dictionaries.
//
// An index or range outside the text is a programming error (asserted).
class AttributedString {
 public:
  AttributedString() = default;
  explicit AttributedString(std::u16string string, const TextAttributes& attributes = {});
  // From UTF-8.
  explicit AttributedString(std::string_view utf8, const TextAttributes& attributes = {});

  const std::u16string& string() const { return string_; }
  std::int32_t length() const { return static_cast<std::int32_t>(string_.size()); }
  bool empty() const { return string_.empty(); }
  // The text as UTF-8.
  std::string utf8String() const;

  // The attributes at index (< length), and the run they hold over.
  const TextAttributes& attributesAtIndex(std::int32_t index,
                                          TextRange* effectiveRange = nullptr) const;
  // One attribute at index (< length), null when absent; effectiveRange is the longest range
  // around index over which it keeps the same value (or stays absent).
  const AttributeValue* attribute(std::string_view name, std::int32_t index,
                                  TextRange* effectiveRange = nullptr) const;
  // Calls block for each run within range, in order, cut to range; block may set stop.
  void enumerateAttributesInRange(
      TextRange range,
      const std::function<void(const TextAttributes&, TextRange, bool& stop)>& block) const;
  // Calls block for each longest stretch within range over which the attribute keeps one value
  // (null where absent).
  void enumerateAttribute(
      std::string_view name, TextRange range,
      const std::function<void(const AttributeValue*, TextRange, bool& stop)>& block) const;
  AttributedString attributedSubstringFromRange(TextRange range) const;

  // The characters of range give way to string, which takes the attributes of the first
  // replaced character (of the one before when nothing is replaced, of the first character
  // when inserting at 0; none in an empty text).
  void replaceCharactersInRange(TextRange range, std::u16string_view string);
  void replaceCharactersInRange(TextRange range, const AttributedString& string);
  void insertAttributedString(const AttributedString& string, std::int32_t index);
  void appendAttributedString(const AttributedString& string);
  void deleteCharactersInRange(TextRange range);

  // Replaces all attributes over range.
  void setAttributes(const TextAttributes& attributes, TextRange range);
  void addAttribute(std::string_view name, const AttributeValue& value, TextRange range);
  void addAttributes(const TextAttributes& attributes, TextRange range);
  void removeAttribute(std::string_view name, TextRange range);

  // Same characters and same attributes over the same ranges.
  bool operator==(const AttributedString& other) const;
  std::string description() const;

 private:
  struct Run {
    std::int32_t length;
    TextAttributes attributes;
  };

  void checkRange(TextRange range) const;
  // Splits runs so that index is a run boundary; the index of the run starting there.
  std::size_t splitAt(std::int32_t index);
  // Applies change to the attributes of every run within range, then merges equal neighbours.
  void modifyAttributes(TextRange range, const std::function<void(TextAttributes&)>& change);
  void coalesce();
  std::size_t runIndexAt(std::int32_t index, std::int32_t* runStart) const;

  std::u16string string_;
  std::vector<Run> runs_;
};

}  // namespace platform
