/*
 * Holds what one row displays, along with the layout source that places its parts.
 * VELSideViewItemCell reads these values when it is given the item. The setters only store and
 * notify nobody, so a cell already on screen keeps its old content until it is updated again; the
 * layout source is the exception, as the cell asks for it on each layout pass.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/View.h"

class VELSideViewItemLayoutSource;

// One row of the side view's item list. Optional parts are empty when the item has none.
class VELSideViewItem {
 public:
  // Title and icons have no setters, so they stay fixed once the item is built.
  VELSideViewItem(std::string title, std::shared_ptr<const platform::Image> icon,
                  std::shared_ptr<const platform::Image> selectedIcon = nullptr);
  virtual ~VELSideViewItem() = default;
  static std::shared_ptr<VELSideViewItem> sideViewItemWithTitle(
      std::string title, std::shared_ptr<const platform::Image> icon,
      std::shared_ptr<const platform::Image> selectedIcon = nullptr) {
    return std::make_shared<VELSideViewItem>(std::move(title), std::move(icon),
                                             std::move(selectedIcon));
  }

  const std::string& title() const { return title_; }
  const std::shared_ptr<const platform::Image>& icon() const { return icon_; }
  const std::shared_ptr<const platform::Image>& selectedIcon() const { return selectedIcon_; }
  const std::optional<std::string>& subtitle() const { return subtitle_; }
  // The cell treats an empty string like no subtitle and removes the label in both cases.
  void setSubtitle(std::optional<std::string> subtitle) { subtitle_ = std::move(subtitle); }
  const std::optional<platform::Color>& selectedTextColor() const { return selectedTextColor_; }
  void setSelectedTextColor(std::optional<platform::Color> color) {
    selectedTextColor_ = std::move(color);
  }
  const std::shared_ptr<platform::View>& accessoryView() const { return accessoryView_; }
  // The cell puts this very view into its own tree, not a copy, so give each item a view of its
  // own.
  void setAccessoryView(std::shared_ptr<platform::View> view) { accessoryView_ = std::move(view); }
  // How the title breaks; none: truncated at the tail.
  const std::optional<platform::LineBreakMode>& lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(std::optional<platform::LineBreakMode> mode) { lineBreakMode_ = mode; }
  // Replace the row's background, and its background while selected.
  const std::shared_ptr<platform::View>& backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<platform::View> view) {
    backgroundView_ = std::move(view);
  }
  const std::shared_ptr<platform::View>& selectedBackgroundView() const {
    return selectedBackgroundView_;
  }
  // Null leaves the cell's default selected background in place, whereas a null backgroundView
  // clears the cell's background.
  void setSelectedBackgroundView(std::shared_ptr<platform::View> view) {
    selectedBackgroundView_ = std::move(view);
  }
  const std::shared_ptr<VELSideViewItemLayoutSource>& layoutSource() const { return layoutSource_; }
  // Null is accepted, but the cell then sets no frames for the row's parts.
  void setLayoutSource(std::shared_ptr<VELSideViewItemLayoutSource> source) {
    layoutSource_ = std::move(source);
  }

  // The item's own layout source, or the shared default one.
  static std::shared_ptr<VELSideViewItemLayoutSource> layoutSourceForItem(
      const VELSideViewItem* item);

 private:
  std::string title_;
  std::shared_ptr<const platform::Image> icon_;
  std::shared_ptr<const platform::Image> selectedIcon_;
  std::optional<std::string> subtitle_;
  std::optional<platform::Color> selectedTextColor_;
  std::shared_ptr<platform::View> accessoryView_;
  std::optional<platform::LineBreakMode> lineBreakMode_;
  std::shared_ptr<platform::View> backgroundView_;
  std::shared_ptr<platform::View> selectedBackgroundView_;
  // Starts as the default object shared between items, so changing that object affects them all;
  // to alter one row, set a separate source.
  std::shared_ptr<VELSideViewItemLayoutSource> layoutSource_;
};
