#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// HTTP header fields in the order they were set or received. Names are compared ignoring case;
// a name may occur more than once (as received), and value() joins such fields.
class HttpHeaders {
 public:
  using Field = std::pair<std::string, std::string>;

  HttpHeaders() = default;
  HttpHeaders(std::initializer_list<Field> fields);

  // The value of the field, or of all fields of that name joined by ", ".
  std::optional<std::string> value(std::string_view name) const;
  // Every value of the name, in order (each "Set-Cookie" line on its own).
  std::vector<std::string> values(std::string_view name) const;
  bool contains(std::string_view name) const;

  // Replaces every field of the name by one field, kept at the place of the first.
  void set(std::string_view name, std::string value);
  // Appends to an existing value ("; " between cookies, ", " otherwise), or adds the field.
  void add(std::string_view name, std::string value);
  // Appends a field as received, without merging.
  void append(std::string name, std::string value);
  void remove(std::string_view name);

  const std::vector<Field>& fields() const { return fields_; }
  bool empty() const { return fields_.empty(); }
  size_t size() const { return fields_.size(); }

  static bool namesEqual(std::string_view a, std::string_view b);

  bool operator==(const HttpHeaders& other) const = default;

 private:
  std::vector<Field> fields_;
};

}  // namespace platform
