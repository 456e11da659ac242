/*
 * Converts ICU strings to UTF-8, starting from an empty string because toUTF8String appends.
 */
#pragma once

#include <unicode/unistr.h>

#include <string>

namespace platform {

inline std::string toUtf8(const icu::UnicodeString& text) {
  std::string utf8;
  text.toUTF8String(utf8);
  return utf8;
}

}  // namespace platform
