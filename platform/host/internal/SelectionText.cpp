#include "internal/SelectionText.h"

#include <glib.h>

#include <algorithm>
#include <cstddef>

namespace platform {
namespace {

constexpr char kEscape = '\x1b';
// Control Sequence Introducer of compound text (a change of direction, nothing to show).
constexpr unsigned char kCsi = 0x9b;

void appendLatin1(std::string& out, unsigned char byte) {
  if (byte < 0x80) {
    out += static_cast<char>(byte);
  } else {
    out += static_cast<char>(0xc0 | (byte >> 6));
    out += static_cast<char>(0x80 | (byte & 0x3f));
  }
}

// Broken sequences become U+FFFD. A NUL, which the repair would read as broken, is a control
// that text drops anyway (withoutControls): it goes first.
std::string repairedUtf8(std::string_view bytes) {
  std::string withoutNul(bytes);
  std::erase(withoutNul, '\0');
  gchar* valid = g_utf8_make_valid(withoutNul.data(), static_cast<gssize>(withoutNul.size()));
  std::string text = valid;
  g_free(valid);
  return text;
}

// Of the controls, text keeps tab and the line breaks alone: the others (NUL, escape, DEL, the
// C1 controls) show nothing, or start another program's escape sequence.
bool isTextCharacter(gunichar character) {
  if (character == '\t' || character == '\n' || character == '\r') return true;
  return character >= 0x20 && (character < 0x7f || character > 0x9f);
}

// A line ends in LF, CR LF or CR alone (as a copy from an older program's file does): each
// becomes one LF, as in a web page's text area.
std::string withLineFeeds(std::string_view text) {
  std::string lines;
  lines.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\r') {
      lines += text[at];
    } else if (at + 1 == text.size() || text[at + 1] != '\n') {
      lines += '\n';
    }
  }
  return lines;
}

// The one filter that every encoding's text goes through, so that the same characters give the
// same text whatever form the clipboard's owner chose. Line breaks are read once the controls
// are gone: a control between CR and LF (which one encoding drops before the others) leaves one.
std::string withoutControls(std::string_view utf8) {
  std::string text;
  text.reserve(utf8.size());
  const char* const end = utf8.data() + utf8.size();
  for (const char* at = utf8.data(); at < end;) {
    const char* const next = g_utf8_next_char(at);
    if (isTextCharacter(g_utf8_get_char(at))) text.append(at, next);
    at = next;
  }
  return withLineFeeds(text);
}

// Compound text: ISO 2022 with ASCII on the left half and Latin-1's upper half on the right
// at its start, escape sequences that switch either half to another set, and UTF-8 stretches
// between ESC % G and ESC % @.
class CompoundTextDecoder {
 public:
  explicit CompoundTextDecoder(std::string_view bytes) : bytes_(bytes) {}

  std::string decode() {
    while (at_ < bytes_.size()) {
      const auto byte = static_cast<unsigned char>(bytes_[at_]);
      if (byte == static_cast<unsigned char>(kEscape)) {
        escape();
      } else if (byte == kCsi) {
        skipControlSequence();
      } else {
        character(byte);
        ++at_;
      }
    }
    return std::move(text_);
  }

 private:
  void character(unsigned char byte) {
    if (byte == '\t' || byte == '\n' || byte == '\r' || byte == ' ') {
      text_ += static_cast<char>(byte);
    } else if (byte > 0x20 && byte < 0x7f) {
      if (leftIsAscii_) text_ += static_cast<char>(byte);
    } else if (byte >= 0xa0 && rightIsLatin1_) {
      appendLatin1(text_, byte);
    }
  }

  // ESC, intermediate bytes (0x20-0x2f), a final byte.
  void escape() {
    const std::size_t start = ++at_;
    while (at_ < bytes_.size() && bytes_[at_] >= 0x20 && bytes_[at_] <= 0x2f) ++at_;
    if (at_ >= bytes_.size()) return;
    const std::string_view intermediates = bytes_.substr(start, at_ - start);
    const char final = bytes_[at_++];
    if (intermediates == "(") {
      leftIsAscii_ = final == 'B';
    } else if (intermediates == "-") {
      rightIsLatin1_ = final == 'A';
    } else if (intermediates == ")" || intermediates.starts_with("$")) {
      if (intermediates == ")" || intermediates == "$)") rightIsLatin1_ = false;
      if (intermediates == "$(" || intermediates == "$") leftIsAscii_ = false;
    } else if (intermediates == "%" && final == 'G') {
      utf8Stretch();
    } else if (intermediates == "%/" && at_ + 2 <= bytes_.size()) {
      // An extended segment says its length: skipped whole.
      const std::size_t length = (static_cast<std::size_t>(bytes_[at_] & 0x7f) << 7) |
                                 static_cast<std::size_t>(bytes_[at_ + 1] & 0x7f);
      at_ = std::min(bytes_.size(), at_ + 2 + length);
    }
  }

  void utf8Stretch() {
    const std::size_t end = bytes_.find("\x1b%@", at_);
    const std::size_t stop = end == std::string_view::npos ? bytes_.size() : end;
    text_ += repairedUtf8(bytes_.substr(at_, stop - at_));
    at_ = end == std::string_view::npos ? stop : stop + 3;
  }

  void skipControlSequence() {
    ++at_;
    while (at_ < bytes_.size() && (bytes_[at_] < 0x40 || bytes_[at_] > 0x7e)) ++at_;
    if (at_ < bytes_.size()) ++at_;
  }

  std::string_view bytes_;
  std::size_t at_ = 0;
  bool leftIsAscii_ = true;
  bool rightIsLatin1_ = true;
  std::string text_;
};

std::string decoded(SelectionEncoding encoding, std::string_view bytes) {
  switch (encoding) {
    case SelectionEncoding::Latin1: {
      std::string text;
      text.reserve(bytes.size());
      for (const char byte : bytes) appendLatin1(text, static_cast<unsigned char>(byte));
      return text;
    }
    case SelectionEncoding::CompoundText:
      return CompoundTextDecoder(bytes).decode();
    case SelectionEncoding::Utf8:
      break;
  }
  return repairedUtf8(bytes);
}

}  // namespace

std::string utf8FromSelection(SelectionEncoding encoding, std::string_view bytes) {
  return withoutControls(decoded(encoding, bytes));
}

std::string latin1FromUtf8(std::string_view text) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return {};
  std::string latin1;
  latin1.reserve(text.size());
  for (const char* at = text.data(); at < text.data() + text.size(); at = g_utf8_next_char(at)) {
    const gunichar character = g_utf8_get_char(at);
    latin1 += character < 0x100 ? static_cast<char>(character) : '?';
  }
  return latin1;
}

bool fitsLatin1(std::string_view text) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return false;
  for (const char* at = text.data(); at < text.data() + text.size(); at = g_utf8_next_char(at)) {
    if (g_utf8_get_char(at) >= 0x100) return false;
  }
  return true;
}

}  // namespace platform
