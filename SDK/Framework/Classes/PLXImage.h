#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Json.h"
#include "platform/core/Url.h"

// An image reference in receiver and media metadata; width and height are 0 when unknown.
class PLXImage {
 public:
  // Negative sizes are a programming error.
  PLXImage(platform::Url URL, long width, long height);
  // None (logged) unless json is an object with a valid "url"; sizes default to 0.
  static std::optional<PLXImage> fromJSONObject(const platform::Json& json);

  const platform::Url& URL() const { return URL_; }
  long width() const { return width_; }
  long height() const { return height_; }

  // {"url": absolute text, "width": n, "height": n}
  platform::Json JSONObject() const;
  // The archive has the JSON object's keys; none when "url" is missing or invalid.
  platform::Json encode() const { return JSONObject(); }
  static std::optional<PLXImage> decode(const platform::Json& archive);

  bool operator==(const PLXImage&) const = default;
  std::uint32_t hash() const;
  std::string description() const;

 private:
  platform::Url URL_;
  long width_;
  long height_;
};
