/*
 * Keeps header fields in one vector and finds them by linear scans that ignore case, so the order
 * and the spelling of names survive. set and add leave a single field of the given name, while
 * append lets duplicates stand side by side. value then joins such duplicates and values lists
 * them apart.
 */
#include "platform/net/HttpHeaders.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Text.h"

namespace platform {

HttpHeaders::HttpHeaders(std::initializer_list<Field> fields) {
  // A repeated name keeps its first place and takes its last value: A=1, B=2, a=3 becomes A=3,
  // B=2.
  for (const auto& [name, value] : fields) set(name, value);
}

bool HttpHeaders::namesEqual(std::string_view a, std::string_view b) {
  return equalsIgnoringAsciiCase(a, b);
}

std::optional<std::string> HttpHeaders::value(std::string_view name) const {
  std::optional<std::string> joined;
  for (const auto& [fieldName, fieldValue] : fields_) {
    if (!namesEqual(fieldName, name)) continue;
    // An empty first value still counts as present, so "" followed by "x" gives ", x".
    joined = joined ? *joined + ", " + fieldValue : fieldValue;
  }
  return joined;
}

std::vector<std::string> HttpHeaders::values(std::string_view name) const {
  std::vector<std::string> result;
  for (const auto& [fieldName, fieldValue] : fields_)
    if (namesEqual(fieldName, name)) result.push_back(fieldValue);
  return result;
}

bool HttpHeaders::contains(std::string_view name) const {
  return std::any_of(fields_.begin(), fields_.end(),
                     [&](const Field& field) { return namesEqual(field.first, name); });
}

void HttpHeaders::set(std::string_view name, std::string value) {
  const auto first = std::find_if(fields_.begin(), fields_.end(), [&](const Field& field) {
    return namesEqual(field.first, name);
  });
  if (first == fields_.end()) {
    fields_.emplace_back(std::string(name), std::move(value));
    return;
  }
  // Only the value is replaced, so the name keeps its earlier spelling. The erase starts one past
  // this field, which keeps it out of the removal.
  first->second = std::move(value);
  fields_.erase(std::remove_if(std::next(first), fields_.end(),
                               [&](const Field& field) { return namesEqual(field.first, name); }),
                fields_.end());
}

void HttpHeaders::add(std::string_view name, std::string value) {
  const auto existing = this->value(name);
  if (!existing) {
    fields_.emplace_back(std::string(name), std::move(value));
    return;
  }
  // Cookies share one line with their own separator; other lists use commas.
  const char* separator = namesEqual(name, "Cookie") ? "; " : ", ";
  set(name, *existing + separator + value);
}

void HttpHeaders::append(std::string name, std::string value) {
  fields_.emplace_back(std::move(name), std::move(value));
}

void HttpHeaders::remove(std::string_view name) {
  std::erase_if(fields_, [&](const Field& field) { return namesEqual(field.first, name); });
}

}  // namespace platform
