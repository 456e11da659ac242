#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

// Query parameters: name to value.
using VXTHttpArguments = std::map<std::string, std::string>;

// Parses "a=b&c=d": empty pieces are skipped, a piece without "=" has the empty value, the
// first occurrence of a name wins, and an argument that does not unescape becomes "".
VXTHttpArguments vxt_dictionaryWithHttpArgumentsString(std::optional<std::string_view> arguments);

// Every entry as escaped "name=value", joined by "&"; "" for no entries.
std::string vxt_httpArgumentsString(const VXTHttpArguments& arguments);
