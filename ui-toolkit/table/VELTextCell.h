#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "loom/LMAttributedLabel.h"
#include "loom/LMTextCell.h"
#include "loom/LMTitleCellObject.h"
#include "platform/gfx/EdgeInsets.h"
#include "platform/gfx/Image.h"
#include "platform/text/AttributedString.h"
#include "platform/text/Font.h"
#include "platform/text/ParagraphStyle.h"
#include "ui-toolkit/table/VELGroupedCell.h"

// The look of text cells: subclasses override these in their own metadata.
class VELTextCellClass : public LMTextCellClass {
 public:
  static const VELTextCellClass& shared();
  std::string_view name() const override { return "VELTextCell"; }
  const ViewClass* superclass() const override { return &LMTextCellClass::shared(); }
  std::shared_ptr<platform::TableViewCell> makeCell(platform::TableViewCellStyle style,
                                                    std::string reuseIdentifier) const override;
  std::optional<float> heightForObject(const LMObjectPtr& object, platform::IndexPath indexPath,
                                       platform::TableView& tableView) const override;

  virtual platform::EdgeInsets cellPadding() const { return {10, 10, 10, 10}; }
  virtual platform::Font textFont() const;
  virtual platform::Font detailTextFont() const;
  virtual std::int32_t numberOfTextLines() const { return 1; }
  virtual std::int32_t numberOfDetailTextLines() const { return 1; }
  virtual platform::LineBreakMode textLineBreakMode() const {
    return platform::LineBreakMode::TruncateTail;
  }
  virtual platform::LineBreakMode detailTextLineBreakMode() const {
    return platform::LineBreakMode::TruncateTail;
  }
  virtual float minimumTextFontSize() const { return 0; }
  virtual float minimumDetailTextFontSize() const { return 0; }
  // Attributed classes show their texts in attributed labels (links, styled runs).
  virtual bool textLabelIsAttributed() const { return false; }
  virtual bool detailTextLabelIsAttributed() const { return false; }
  virtual std::optional<std::string> textFromObject(const LMObjectPtr& object) const;
  virtual std::optional<std::string> detailTextFromObject(const LMObjectPtr& object) const;
  virtual std::shared_ptr<const platform::Image> imageFromObject(const LMObjectPtr& object) const;
  virtual platform::EdgeInsets textInsetsFromObject(const LMObjectPtr& object) const;

  // The table's width less the card insets, the padding and the room of the row's accessory.
  virtual platform::Rect contentBoundsWithTableView(platform::TableView& tableView,
                                                    platform::IndexPath indexPath) const;
  float textHeightForObject(const LMObjectPtr& object, platform::IndexPath indexPath,
                            platform::TableView& tableView) const;
  // 0 for no text; else the string's height in the width on at most that many lines.
  static float heightOfString(const std::optional<std::string>& text, const platform::Font& font,
                              std::int32_t numberOfLines, platform::LineBreakMode mode,
                              float minimumFontSize, float* actualFontSize, float width);
  // 0 for no text; else the attributed string's height in the width on at most that many lines.
  static float heightOfString(const std::optional<platform::AttributedString>& text,
                              std::int32_t numberOfLines, float width);

 protected:
  VELTextCellClass() = default;
};

// A title row for card tables that sets an accessibility identifier on its cell.
class VELTextCellObject : public LMTitleCellObject {
 public:
  explicit VELTextCellObject(std::optional<std::string> title = std::nullopt,
                             std::shared_ptr<const platform::Image> image = nullptr);
  const std::optional<std::string>& accessibilityIdentifier() const { return identifier_; }
  void setAccessibilityIdentifier(std::optional<std::string> id) { identifier_ = std::move(id); }

 private:
  std::optional<std::string> identifier_;
};

// Title, detail text and image in a card row, in the toolkit's card fonts.
class VELTextCell : public LMTextCell, public VELGroupedCell {
 public:
  VELTextCell(platform::TableViewCellStyle style, std::string reuseIdentifier);

  const platform::ViewClass& metadata() const override { return VELTextCellClass::shared(); }
  void setUp(const platform::Rect& frame) override;
  bool shouldUpdateCellWithObject(const LMObjectPtr& object) override;
  void layoutSubviews() override;

  // The content view's bounds less the padding and the object's text insets.
  platform::Rect boundsForText() const;

  // The labels that show the texts: the platform ones, or the attributed ones when the class
  // says so.
  std::shared_ptr<platform::Label> textLabel();
  std::shared_ptr<platform::Label> detailTextLabel();
  // Made and added to the content view on first use, in place of the platform labels.
  const std::shared_ptr<LMAttributedLabel>& attributedTextLabel();
  const std::shared_ptr<LMAttributedLabel>& attributedDetailTextLabel();
  bool debugColorizeSubviews() const { return debugColorizeSubviews_; }
  void setDebugColorizeSubviews(bool colorize) { debugColorizeSubviews_ = colorize; }

 protected:
  const VELTextCellClass& textClass() const {
    return static_cast<const VELTextCellClass&>(metadata());
  }

 private:
  std::shared_ptr<LMAttributedLabel> makeAttributedLabel(platform::Label& plain);
  void showText(const std::optional<std::string>& text, bool attributed, bool detail);
  float labelHeight(bool detail, float* actualFontSize, float width);
  void placeLabel(bool detail, const platform::Rect& frame);

  platform::EdgeInsets textInsets_;
  std::shared_ptr<LMAttributedLabel> attributedTextLabel_;
  std::shared_ptr<LMAttributedLabel> attributedDetailTextLabel_;
  bool debugColorizeSubviews_ = false;
};
