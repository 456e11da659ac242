#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Url.h"

// A request or reply body with its MIME type.
class MimeData {
 public:
  // No bytes, no type.
  MimeData() = default;
  MimeData(std::optional<std::vector<std::uint8_t>> data, std::string type);
  // The text's UTF-8 bytes.
  static MimeData withTextData(std::string_view text, std::string type);
  // "application/json" with the value's compact JSON text.
  static MimeData mimeDataWithJSONObject(const platform::Json& value);
  // "text/url" with the URL's absolute text.
  static MimeData mimeDataWithURL(const platform::Url& url);

  const std::optional<std::vector<std::uint8_t>>& data() const { return data_; }
  const std::optional<std::string>& type() const { return type_; }
  // The bytes read as UTF-8 text (empty when there are none).
  std::string textData() const;
  void setTextData(std::string_view text);

  // "<address:MimeData> type: <type>".
  std::string description() const;

 private:
  std::optional<std::vector<std::uint8_t>> data_;
  std::optional<std::string> type_;
};
