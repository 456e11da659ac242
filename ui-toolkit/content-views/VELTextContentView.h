#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "loom/LMObject.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/EdgeInsets.h"
#include "platform/gfx/Image.h"
#include "platform/text/AttributedString.h"
#include "platform/text/Font.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui-toolkit/common/VELRTLLayout.h"
#include "ui-toolkit/content-views/VELContentView.h"

class VELTextContentViewLabel;
class VELTextContentViewObject;

// A label's text as measured: none, plain or attributed.
using VELContentString = std::variant<std::monostate, std::string, platform::AttributedString>;

// The style sheet of text content views: subclasses override the class values, and the
// ...FromObject operations let a text object override them per object.
class VELTextContentViewClass : public VELContentViewClass {
 public:
  static const VELTextContentViewClass& shared();
  std::string_view name() const override { return "VELTextContentView"; }
  const ViewClass* superclass() const override { return &ViewClass::shared(); }
  std::shared_ptr<platform::View> makeContentView() const override;

  virtual platform::EdgeInsets padding() const;
  virtual float verticalDistanceBetweenLabels() const { return 0; }
  virtual platform::Font textFont() const;
  virtual platform::Font detailTextFont() const;
  // 0: as many lines as the text needs.
  virtual std::int32_t numberOfTextLines() const { return 1; }
  virtual std::int32_t numberOfDetailTextLines() const { return 1; }
  virtual platform::LineBreakMode textLineBreakMode() const {
    return platform::LineBreakMode::TruncateTail;
  }
  virtual platform::LineBreakMode detailTextLineBreakMode() const {
    return platform::LineBreakMode::TruncateTail;
  }
  // 0: the font never shrinks.
  virtual float minimumTextFontSize() const { return 0; }
  virtual float minimumDetailTextFontSize() const { return 0; }
  virtual bool textLabelIsAttributed() const { return false; }
  virtual bool detailTextLabelIsAttributed() const { return false; }

  virtual std::optional<std::string> textFromObject(const LMObject* object) const;
  virtual std::optional<std::string> detailTextFromObject(const LMObject* object) const;
  virtual std::shared_ptr<const platform::Image> imageFromObject(const LMObject* object) const;
  virtual platform::EdgeInsets textInsetsFromObject(const LMObject* object) const;
  virtual platform::EdgeInsets paddingFromObject(const LMObject* object) const;
  virtual platform::Font textFontFromObject(const LMObject* object) const;
  virtual platform::Font detailTextFontFromObject(const LMObject* object) const;
  // None: the label keeps its colour.
  virtual std::optional<platform::Color> textColorFromObject(const LMObject* object) const;
  virtual std::optional<platform::Color> detailTextColorFromObject(const LMObject* object) const;
  virtual std::int32_t numberOfTextLinesFromObject(const LMObject* object) const;
  virtual std::int32_t numberOfDetailTextLinesFromObject(const LMObject* object) const;
  virtual std::int32_t contentVerticalAlignmentFromObject(const LMObject* object) const;
  virtual bool enabledFromObject(const LMObject* object) const;
  virtual bool shouldLayoutForRTLSettingFromObject(const LMObject* object) const;
  // Opaque greys, which a highlighted collection cell may see through.
  virtual bool shouldTweakBackgroundColor(const platform::Color& color) const;

  std::optional<float> heightForObject(const LMObjectPtr& object, float width) const override;
  virtual float textHeightForObject(const LMObject* object, float width) const;

  // The height of the text in the width on at most that many lines (below 1: no limit),
  // rounded up; a plain one-line text may shrink its font down to the minimum size, reported
  // through actualFontSize. finalSize receives the measured size.
  static float heightOfString(const VELContentString& string, const platform::Font& font,
                              std::int32_t numberOfLines, platform::LineBreakMode mode,
                              float minimumFontSize, float* actualFontSize, float width,
                              platform::Size* finalSize = nullptr);

 protected:
  VELTextContentViewClass() = default;
};

// Title, detail text and image in a padded card, laid out from a text object and its class.
class VELTextContentView : public platform::View, public VELContentView, public VELRTLLayout {
 public:
  const platform::ViewClass& metadata() const override { return VELTextContentViewClass::shared(); }
  const VELTextContentViewClass& contentClass() const;

  // VELContentView.
  void updateViewWithObject(const LMObjectPtr& object) override;
  void prepareForReuse() override;
  bool isSelected() const override { return selected_; }
  void setSelected(bool selected) override { selected_ = selected; }
  bool isHighlighted() const override { return highlighted_; }
  void setHighlighted(bool highlighted) override;

  void layoutSubviews() override;
  bool vel_shouldRelayoutSubviewsForRTL() const override;

  // The plain labels, or the attributed ones (made on first use) where the class says so.
  std::shared_ptr<platform::Label> textLabel();
  std::shared_ptr<platform::Label> detailTextLabel();
  const std::shared_ptr<platform::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<platform::View>& transparentOverlay() const { return overlay_; }
  const LMObjectPtr& object() const { return object_; }
  bool shouldLayoutForRTL() const { return shouldLayoutForRTL_; }
  void setShouldLayoutForRTL(bool layout) { shouldLayoutForRTL_ = layout; }
  const platform::Font& textFont() const { return textFont_; }
  const platform::Font& detailTextFont() const { return detailTextFont_; }

  // The bounds less the object's padding and text insets.
  virtual platform::Rect boundsForText() const;
  VELContentString stringForTextLabel();
  VELContentString stringForDetailTextLabel();
  virtual void updateStyleWithEnabled(bool enabled);

  // What the view reads to assistive technology; written to the view's accessibility
  // properties whenever the object or the style changes.
  virtual std::optional<std::string> contentAccessibilityLabel();
  virtual std::uint64_t contentAccessibilityTraits() const;
  void updateAccessibility();

 protected:
  void didSetUp() override;
  // Traits of the view itself, before the object's.
  std::uint64_t viewTraits() const { return viewTraits_; }
  void setViewTraits(std::uint64_t traits) { viewTraits_ = traits; }
  // Sets the text as the label's kind takes it.
  static void setLabelText(platform::Label& label, const std::optional<std::string>& text);
  // The base layout's title frame shrinks its font when the class allows it.
  void applyActualFontSize(platform::Label& label, const platform::Font& classFont,
                           float actualSize);

 private:
  std::shared_ptr<platform::Label> label(bool attributed, bool detail);
  bool isInCollectionViewCell() const;
  void tweakBackground(platform::View& view);

  std::shared_ptr<VELTextContentViewLabel> textLabel_;
  std::shared_ptr<VELTextContentViewLabel> detailTextLabel_;
  std::shared_ptr<platform::Label> attributedTextLabel_;
  std::shared_ptr<platform::Label> attributedDetailTextLabel_;
  std::shared_ptr<platform::ImageView> imageView_;
  std::shared_ptr<platform::View> overlay_;
  std::vector<std::weak_ptr<platform::View>> clearedBackgrounds_;
  LMObjectPtr object_;
  platform::Font textFont_ = platform::Font::systemFont(16);
  platform::Font detailTextFont_ = platform::Font::systemFont(13);
  std::uint64_t viewTraits_ = 0;
  bool shouldLayoutForRTL_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
};
