#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/text/Font.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/text/RunDelegate.h"
#include "platform/text/TextCheckingResult.h"
#include "platform/text/WritingDirection.h"

namespace platform {

// The value of one attribute. Run delegates compare by identity.
using AttributeValue = std::variant<std::string, float, std::int32_t, Color, Font, ParagraphStyle,
                                    std::vector<WritingDirection>,
                                    std::shared_ptr<const RunDelegate>, TextCheckingResult>;

// The attributes the layout reads, with the type each holds. Any other name is a custom key
// that the layout carries along untouched (the attributed label's link key, for one).
// Color: the text colour; black when absent.
inline constexpr std::string_view kForegroundColorAttributeName = "ForegroundColor";
// Font: Font::defaultFont() when absent.
inline constexpr std::string_view kFontAttributeName = "Font";
// ParagraphStyle.
inline constexpr std::string_view kParagraphStyleAttributeName = "ParagraphStyle";
// std::int32_t: a style (low byte) combined with pattern bits, see below.
inline constexpr std::string_view kUnderlineStyleAttributeName = "UnderlineStyle";
// float: percent of the font size; positive strokes the glyphs' outline without filling them,
// negative strokes and fills.
inline constexpr std::string_view kStrokeWidthAttributeName = "StrokeWidth";
// Color: the outline's colour; the text colour when absent.
inline constexpr std::string_view kStrokeColorAttributeName = "StrokeColor";
// float: points added after every character.
inline constexpr std::string_view kKernAttributeName = "Kern";
// std::vector<WritingDirection>.
inline constexpr std::string_view kWritingDirectionAttributeName = "WritingDirection";
// std::shared_ptr<const RunDelegate>: the characters are laid out as the delegate's box.
inline constexpr std::string_view kRunDelegateAttributeName = "RunDelegate";

// Underline styles (the platform's numbers). Pattern bits (dot 0x100, dash 0x200 and so on) and
// by-word (0x8000) may be combined with a style; underlines are always drawn solid.
inline constexpr std::int32_t kUnderlineStyleNone = 0x00;
inline constexpr std::int32_t kUnderlineStyleSingle = 0x01;
inline constexpr std::int32_t kUnderlineStyleThick = 0x02;
inline constexpr std::int32_t kUnderlineStyleDouble = 0x09;

// A dictionary of attributes by name; a value that is cheap to copy (copies share the entries
// until one of them changes).
class TextAttributes {
 public:
  using Entries = std::map<std::string, AttributeValue, std::less<>>;

  TextAttributes();
  TextAttributes(std::initializer_list<Entries::value_type> entries);

  bool empty() const { return entries_->empty(); }
  std::size_t size() const { return entries_->size(); }
  Entries::const_iterator begin() const { return entries_->begin(); }
  Entries::const_iterator end() const { return entries_->end(); }

  // Null when absent.
  const AttributeValue* find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != nullptr; }
  // The value when present and of type T; null otherwise.
  template <class T>
  const T* get(std::string_view name) const {
    const AttributeValue* value = find(name);
    return value ? std::get_if<T>(value) : nullptr;
  }

  void set(std::string_view name, AttributeValue value);
  void remove(std::string_view name);
  // Sets every entry of other (addEntriesFromDictionary).
  void addEntries(const TextAttributes& other);

  bool operator==(const TextAttributes& other) const;
  std::string description() const;

 private:
  Entries& mutableEntries();

  std::shared_ptr<const Entries> entries_;
};

}  // namespace platform
