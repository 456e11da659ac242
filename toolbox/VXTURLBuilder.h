#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "toolbox/VXTNSDictionaryURLArgumentsAdditions.h"

// A base URL with a table of query parameters, formed into URL text on demand.
class VXTURLBuilder {
 public:
  using Parameters = VXTHttpArguments;

  static std::shared_ptr<VXTURLBuilder> builderWithString(const std::string& urlString);

  // Splits the URL into its base (without query or fragment) and its parameters; asserts
  // "URL is invalid" when the text is not a URL.
  explicit VXTURLBuilder(const std::string& urlString);

  void setValue(const std::string& value, const std::string& parameter);
  void setIntegerValue(long value, const std::string& parameter);
  std::optional<std::string> valueForParameter(const std::string& parameter) const;
  // The leading decimal integer of the value; 0 when absent or not numeric.
  long integerValueForParameter(const std::string& parameter) const;
  void removeParameter(const std::string& parameter);
  void setParameters(std::optional<Parameters> parameters);
  // The live table.
  Parameters& parameters() { return params_; }
  const Parameters& parameters() const { return params_; }

  // "<base>?<arguments>", or the base alone without parameters; empty when not a valid URL.
  std::optional<std::string> URL() const;
  std::string URLString() const;
  const std::string& baseURLString() const { return baseURLString_; }

  bool operator==(const VXTURLBuilder& other) const;
  std::size_t hash() const;

 private:
  std::string baseURLString_;
  Parameters params_;
};
