/*
 * Holds what a text card shows and how it may differ from its view class. The setters only store
 * values: a view reads them in updateViewWithObject, and its padding and alignment again at each
 * layout, so changing an object does not by itself refresh a view already showing it. Unset values
 * are kept as empty optionals or −1, and the view class fills them in when it measures or draws.
 * The cell class getters work the same way, with library defaults behind them.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "loom/LMCollectionViewCellObjectProtocol.h"
#include "loom/LMSubtitleCellObject.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/EdgeInsets.h"
#include "platform/gfx/Image.h"
#include "platform/text/Font.h"
#include "ui-toolkit/content-views/VELContentViewObject.h"

// A row of title, detail text and image, with per-object overrides of its view class's look:
// what an object leaves unset (no font, −1 lines, no padding) comes from the view class.
class VELTextContentViewObject : public LMSubtitleCellObject,
                                 public LMCollectionViewCellObjectProtocol,
                                 public VELContentViewObject {
 public:
  explicit VELTextContentViewObject(std::optional<std::string> title = std::nullopt,
                                    std::optional<std::string> subtitle = std::nullopt,
                                    std::shared_ptr<const platform::Image> image = nullptr,
                                    std::uint64_t accessibilityTraits = 0);
  // The factories return shared ownership, and each leaves out the parts its caller does not need;
  // a missing subtitle is none and a missing image is null.
  static std::shared_ptr<VELTextContentViewObject> objectWithTitle(
      std::optional<std::string> title, std::uint64_t accessibilityTraits = 0);
  static std::shared_ptr<VELTextContentViewObject> objectWithTitle(
      std::optional<std::string> title, std::shared_ptr<const platform::Image> image,
      std::uint64_t accessibilityTraits = 0);
  static std::shared_ptr<VELTextContentViewObject> objectWithTitle(
      std::optional<std::string> title, std::optional<std::string> subtitle,
      std::uint64_t accessibilityTraits = 0);
  static std::shared_ptr<VELTextContentViewObject> objectWithTitle(
      std::optional<std::string> title, std::optional<std::string> subtitle,
      std::shared_ptr<const platform::Image> image, std::uint64_t accessibilityTraits = 0);

  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }
  const VELContentViewClass& contentViewClass() const override;
  // The one set on the object, else the content views' default table cell.
  const platform::TableViewCellClass* cellClass() const override {
    // The constructor clears the base's cell class, so this is null until one is set, and the
    // default is used.
    const auto* own = LMSubtitleCellObject::cellClass();
    return own ? own : defaultTableCellClass();
  }
  // The one set on the object, else the collection library's default.
  const platform::CollectionViewCellClass* collectionViewCellClass() const override {
    return collectionViewCellClass_ ? collectionViewCellClass_ : defaultCardCollectionCellClass();
  }
  // Passing null brings the default back. The pointer is stored as it is, so the class object must
  // outlive this one.
  void setCollectionViewCellClass(const platform::CollectionViewCellClass* cellClass) {
    collectionViewCellClass_ = cellClass;
  }

  std::uint32_t elementKind() const { return elementKind_; }
  void setElementKind(std::uint32_t kind) { elementKind_ = kind; }
  const std::optional<std::string>& accessibilityIdentifier() const { return identifier_; }
  // Handed to the view when the object is shown, unlike the traits, which the view looks up
  // whenever it updates accessibility.
  void setAccessibilityIdentifier(std::optional<std::string> id) { identifier_ = std::move(id); }
  std::uint64_t accessibilityTraits() const { return traits_; }
  // Added to the view's own traits when shown, so leaving out the not enabled trait here does not
  // hide a disabled state.
  void setAccessibilityTraits(std::uint64_t traits) { traits_ = traits; }

  const std::optional<platform::Font>& textFont() const { return textFont_; }
  // None gives the choice back to the view class.
  void setTextFont(std::optional<platform::Font> font) { textFont_ = std::move(font); }
  const std::optional<platform::Color>& textColor() const { return textColor_; }
  // None leaves the label with the colour it has at that moment, which in a reused view may come
  // from an earlier row.
  void setTextColor(std::optional<platform::Color> color) { textColor_ = std::move(color); }
  const std::optional<platform::Font>& detailTextFont() const { return detailTextFont_; }
  void setDetailTextFont(std::optional<platform::Font> font) { detailTextFont_ = std::move(font); }
  const std::optional<platform::Color>& detailTextColor() const { return detailTextColor_; }
  void setDetailTextColor(std::optional<platform::Color> color) {
    detailTextColor_ = std::move(color);
  }

  bool shouldLayoutForRTL() const { return shouldLayoutForRTL_; }
  void setShouldLayoutForRTL(bool layout) { shouldLayoutForRTL_ = layout; }
  // −1: the view class's count.
  std::int32_t numberOfTextLines() const { return numberOfTextLines_; }
  // 0 lifts the limit, and a positive count caps the height: 3 lines at a line height of 20 allow
  // at most 60 for plain text.
  void setNumberOfTextLines(std::int32_t lines) { numberOfTextLines_ = lines; }
  std::int32_t numberOfDetailTextLines() const { return numberOfDetailTextLines_; }
  void setNumberOfDetailTextLines(std::int32_t lines) { numberOfDetailTextLines_ = lines; }
  // The view class's padding until one is set.
  platform::EdgeInsets padding() const;
  // Zero insets count as a set value and are used as they are; they do not bring back the view
  // class's padding.
  void setPadding(platform::EdgeInsets padding) { padding_ = padding; }
  bool isEnabled() const { return enabled_; }
  // The view answers a disabled object with an overlay, no user interaction and the not enabled
  // trait.
  virtual void setEnabled(bool enabled) { enabled_ = enabled; }
  // 0 centre, 1 top, 2 bottom.
  std::int32_t contentVerticalAlignment() const { return verticalAlignment_; }
  // No range check is made; the layout centres for any value other than 1 or 2.
  void setContentVerticalAlignment(std::int32_t alignment) { verticalAlignment_ = alignment; }

  std::string description() const;

 private:
  // Not owned; null stands for the default collection cell class.
  const platform::CollectionViewCellClass* collectionViewCellClass_ = nullptr;
  std::uint32_t elementKind_ = 0;
  std::optional<std::string> identifier_;
  std::uint64_t traits_ = 0;
  std::optional<platform::Font> textFont_;
  std::optional<platform::Color> textColor_;
  std::optional<platform::Font> detailTextFont_;
  std::optional<platform::Color> detailTextColor_;
  bool shouldLayoutForRTL_ = true;
  // −1 is the unset mark because 0 already means no limit.
  std::int32_t numberOfTextLines_ = -1;
  std::int32_t numberOfDetailTextLines_ = -1;
  // Optional, so that a padding of zero can be told apart from none set.
  std::optional<platform::EdgeInsets> padding_;
  bool enabled_ = true;
  std::int32_t verticalAlignment_ = 0;
};
