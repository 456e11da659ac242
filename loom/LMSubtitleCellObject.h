/*
 * Describes a table row by its texts, image and cell style, adding a subtitle and a style of its
 * own to what the title row holds. The style is answered through the cellStyle() override.
 */
#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>

#include "loom/LMTitleCellObject.h"

// A row with a title, a subtitle and an image; its cells are made in the subtitle style.
class LMSubtitleCellObject : public LMTitleCellObject {
 public:
  // With every argument defaulted this is also the default constructor.
  explicit LMSubtitleCellObject(std::optional<std::string> title = std::nullopt,
                                std::optional<std::string> subtitle = std::nullopt,
                                std::shared_ptr<const platform::Image> image = nullptr);
  // Has no defaults, so a call with three arguments or fewer can't be ambiguous between the two
  // constructors.
  LMSubtitleCellObject(std::optional<std::string> title, std::optional<std::string> subtitle,
                       std::shared_ptr<const platform::Image> image,
                       const platform::TableViewCellClass* cellClass, std::any userInfo);
  static std::shared_ptr<LMSubtitleCellObject> objectWithTitle(
      std::optional<std::string> title, std::optional<std::string> subtitle,
      std::shared_ptr<const platform::Image> image = nullptr);

  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }
  // Never empty here, since the stored style has a value from the start.
  std::optional<platform::TableViewCellStyle> cellStyle() const override { return cellStyle_; }
  void setCellStyle(platform::TableViewCellStyle style) { cellStyle_ = style; }

  const std::optional<std::string>& subtitle() const { return subtitle_; }
  void setSubtitle(std::optional<std::string> subtitle) { subtitle_ = std::move(subtitle); }

 private:
  std::optional<std::string> subtitle_;
  // Subtitle is just the starting value; setCellStyle() can replace it.
  platform::TableViewCellStyle cellStyle_ = platform::TableViewCellStyle::Subtitle;
};
