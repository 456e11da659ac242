/*
 * Holds a body as bytes with a type beside it; the factories turn text, JSON or a URL into bytes
 * through withTextData().
 */
#include "SetupLib/Source/MimeData.h"

#include "platform/core/Format.h"

MimeData::MimeData(std::optional<std::vector<std::uint8_t>> data, std::string type)
    : data_(std::move(data)), type_(std::move(type)) {}

MimeData MimeData::withTextData(std::string_view text, std::string type) {
  MimeData mimeData(std::nullopt, std::move(type));
  mimeData.setTextData(text);
  return mimeData;
}

MimeData MimeData::mimeDataWithJSONObject(const platform::Json& value) {
  return withTextData(platform::writeJson(value), "application/json");
}

MimeData MimeData::mimeDataWithURL(const platform::Url& url) {
  return withTextData(url.absoluteString(), "text/url");
}

// Missing bytes and an empty body both give an empty string; data() tells them apart.
std::string MimeData::textData() const {
  return data_ ? std::string(data_->begin(), data_->end()) : std::string();
}

// Replaces the bytes but leaves the type alone. Empty text still counts as a body.
void MimeData::setTextData(std::string_view text) {
  data_ = std::vector<std::uint8_t>(text.begin(), text.end());
}

std::string MimeData::description() const {
  return platform::format("<%p:%@> type: %@", static_cast<const void*>(this), "MimeData", type_);
}
