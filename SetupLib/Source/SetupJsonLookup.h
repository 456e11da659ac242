#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Json.h"

// Typed reads of a JSON object that fall back to a default for a missing key or a value of
// another kind. Numbers and booleans read as each other (an integral non-zero value is true);
// text is never converted and null never accepted.
std::optional<std::string> setup_stringForKey(const platform::Json& dictionary,
                                              std::string_view key,
                                              std::optional<std::string> defaultValue = {});
long setup_integerForKey(const platform::Json& dictionary, std::string_view key,
                         long defaultValue = 0);
unsigned long setup_uintegerForKey(const platform::Json& dictionary, std::string_view key,
                                   unsigned long defaultValue = 0);
double setup_doubleForKey(const platform::Json& dictionary, std::string_view key,
                          double defaultValue = 0.0);
bool setup_boolForKey(const platform::Json& dictionary, std::string_view key,
                      bool defaultValue = false);
std::optional<platform::Json> setup_dictionaryForKey(const platform::Json& dictionary,
                                                     std::string_view key);
std::optional<platform::Json> setup_arrayForKey(const platform::Json& dictionary,
                                                std::string_view key);

// Typed writes into a JSON object (numbers and booleans); a missing string removes the key.
void setup_setStringValue(platform::Json& dictionary, std::optional<std::string> value,
                          std::string_view key);
void setup_setIntegerValue(platform::Json& dictionary, long value, std::string_view key);
void setup_setUIntegerValue(platform::Json& dictionary, unsigned long value, std::string_view key);
void setup_setDoubleValue(platform::Json& dictionary, double value, std::string_view key);
void setup_setBoolValue(platform::Json& dictionary, bool value, std::string_view key);
