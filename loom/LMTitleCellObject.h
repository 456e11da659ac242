/*
 * Describes a row by its content rather than by a view. LMTextCell reads the title and image when
 * it is updated, so later changes through the setters show only after another update.
 */
#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>

#include "loom/LMCellObject.h"
#include "platform/gfx/Image.h"

// A row with a title and an image, shown by an LMTextCell unless another class is named.
class LMTitleCellObject : public LMCellObject {
 public:
  // With no arguments this gives a row without title or image; it is explicit so that a string
  // does not turn into a row unnoticed.
  explicit LMTitleCellObject(std::optional<std::string> title = std::nullopt,
                             std::shared_ptr<const platform::Image> image = nullptr);
  LMTitleCellObject(std::optional<std::string> title, std::shared_ptr<const platform::Image> image,
                    const platform::TableViewCellClass* cellClass, std::any userInfo);
  static std::shared_ptr<LMTitleCellObject> objectWithTitle(
      std::optional<std::string> title, std::shared_ptr<const platform::Image> image = nullptr);

  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }

  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
  const std::shared_ptr<const platform::Image>& image() const { return image_; }
  void setImage(std::shared_ptr<const platform::Image> image) { image_ = std::move(image); }

 private:
  // LMTextCell shows a missing title as empty text.
  std::optional<std::string> title_;
  // Shared and const: several rows can use one image, and none can alter it through this pointer.
  std::shared_ptr<const platform::Image> image_;
};
