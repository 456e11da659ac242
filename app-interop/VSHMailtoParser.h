#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app-interop/XCallbackURL.h"

// The parts of a "mailto:" URL text: the address and the header fields of its query.
class VSHMailtoParser {
 public:
  // Empty when the text has no ":" or its scheme is not exactly "mailto".
  static std::optional<VSHMailtoParser> parserWithMailtoURL(std::string_view text);

  const std::string& scheme() const { return scheme_; }
  // The address; empty when the text has neither an address nor a query.
  const std::optional<std::string>& host() const { return host_; }
  // The text after the first "?".
  const std::optional<std::string>& query() const { return query_; }
  // The query's pairs, each split at its first "=", not unescaped.
  const VSHQueryParameters& parameters() const { return parameters_; }

 private:
  VSHMailtoParser() = default;

  std::string scheme_ = "mailto";
  std::optional<std::string> host_;
  std::optional<std::string> query_;
  VSHQueryParameters parameters_;
};
