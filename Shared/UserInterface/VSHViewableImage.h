#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Url.h"
#include "platform/gfx/Image.h"

// An image that a viewer can show: a thumbnail and a full image, fetched on demand.
class VSHViewableImage {
 public:
  virtual ~VSHViewableImage() = default;
  virtual std::shared_ptr<const platform::Image> thumbnail() = 0;
  virtual std::shared_ptr<const platform::Image> fullImage() = 0;
  virtual std::shared_ptr<const std::vector<std::uint8_t>> rawImageData() = 0;
  // Whether a fetch was started.
  virtual bool fetchThumbnail() = 0;
  virtual bool fetchFullImage() = 0;
  virtual const std::optional<std::string>& title() const = 0;
  virtual const std::optional<std::string>& subtitle() const = 0;
  virtual const std::optional<platform::Url>& contextURL() const = 0;
  virtual std::int32_t index() const = 0;
};
