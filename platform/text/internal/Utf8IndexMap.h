#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// UTF-8 text built from stretches of UTF-16 text (plus inserted characters that have no
// counterpart there, such as bidirectional controls), with the map between byte offsets and
// UTF-16 indexes: Pango counts bytes, the layout counts UTF-16 code units.
class Utf8IndexMap {
 public:
  // Text whose first appended unit has index startIndex.
  explicit Utf8IndexMap(std::int32_t startIndex)
      : unitOfByte_{startIndex}, nextIndex_(startIndex) {}

  // Appends the code units text[location, location + length) of the whole text, whose indexes
  // the map keeps (a NUL as U+200B); location continues where the last stretch ended.
  void appendUtf16(std::u16string_view text, std::int32_t location, std::int32_t length);
  // Appends characters that stand for nothing in the UTF-16 text; their bytes map to the
  // index of whatever comes next.
  void appendInserted(std::u16string_view characters);

  const std::string& utf8() const { return utf8_; }
  // The UTF-16 index of the character that the byte belongs to (the byte offset utf8().size()
  // gives the index after the last appended unit).
  std::int32_t utf16Index(std::size_t byteOffset) const { return unitOfByte_[byteOffset]; }
  bool isInserted(std::size_t byteOffset) const { return inserted_[byteOffset]; }
  // The byte offset of the character starting at a UTF-16 index, of those appended (or the
  // end index).
  std::size_t byteOffset(std::int32_t utf16Index) const;

 private:
  void appendCodePoint(char32_t codePoint, std::int32_t index, bool inserted);

  std::string utf8_;
  // One entry per byte, and one for the end offset.
  std::vector<std::int32_t> unitOfByte_;
  std::vector<bool> inserted_{false};
  // (UTF-16 index, byte offset) of each appended character, in order.
  std::vector<std::pair<std::int32_t, std::size_t>> starts_;
  std::int32_t nextIndex_;
};

}  // namespace platform
