/*
 * Declares the model for one sidebar row, which adds a highlighted icon and a tag to the base
 * title and image. The sidebar uses the tag to find a row without holding its object.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "loom/LMTitleCellObject.h"

// A sidebar row: title, icon, the icon shown while selected, and a caller's tag.
class VELSidebarCellObject : public LMTitleCellObject {
 public:
  explicit VELSidebarCellObject(std::optional<std::string> title = std::nullopt,
                                std::shared_ptr<const platform::Image> image = nullptr);
  static std::shared_ptr<VELSidebarCellObject> objectWithTitle(
      std::optional<std::string> title, std::shared_ptr<const platform::Image> image,
      std::shared_ptr<const platform::Image> highlightedImage, std::int32_t tag);

  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }

  // May be null, in which case the row has no separate highlighted icon.
  const std::shared_ptr<const platform::Image>& highlightedImage() const {
    return highlightedImage_;
  }
  void setHighlightedImage(std::shared_ptr<const platform::Image> image) {
    highlightedImage_ = std::move(image);
  }
  std::int32_t tag() const { return tag_; }
  void setTag(std::int32_t tag) { tag_ = tag; }

 private:
  std::shared_ptr<const platform::Image> highlightedImage_;
  // Untagged objects share the tag 0, so a search for 0 can match them; the first in the list
  // wins.
  std::int32_t tag_ = 0;
};
