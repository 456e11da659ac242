#pragma once

#include <concepts>
#include <memory>
#include <string>
#include <vector>

namespace vel_detail {
// Every line break followed by two spaces.
std::string indentLineBreaks(std::string text);
}  // namespace vel_detail

template <class T>
concept VELDescribable = requires(const T& object) {
  { object.description() } -> std::convertible_to<std::string>;
};

// A description for nested listings: a collection as "[", one line "  <element>," per element
// (described the same way) and "]"; anything else by its description. Every line break of the
// result is then followed by two more spaces, so nested levels indent further.
inline std::string VELIndentedDescription(const std::string& text) {
  return vel_detail::indentLineBreaks(text);
}

template <VELDescribable T>
std::string VELIndentedDescription(const T& object) {
  return vel_detail::indentLineBreaks(object.description());
}

template <class T>
std::string VELIndentedDescription(const std::shared_ptr<T>& object) {
  return object ? VELIndentedDescription(*object) : std::string("(null)");
}

template <class T>
std::string VELIndentedDescription(const std::vector<T>& elements) {
  std::string text = "[\n";
  for (const auto& element : elements) text += "  " + VELIndentedDescription(element) + ",\n";
  text += "]";
  return vel_detail::indentLineBreaks(std::move(text));
}
