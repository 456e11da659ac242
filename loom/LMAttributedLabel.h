#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loom/LMAttributedLabelDelegate.h"
#include "loom/LMAttributedLabelImage.h"
#include "platform/core/Timer.h"
#include "platform/core/Url.h"
#include "platform/text/AttributedString.h"
#include "platform/text/Frame.h"
#include "platform/text/TextAttributes.h"
#include "platform/text/TextCheckingResult.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Label.h"

class LMAttributedLabelClass : public platform::LabelClass {
 public:
  static const LMAttributedLabelClass& shared();
  std::string_view name() const override { return "LMAttributedLabel"; }
  const platform::ViewClass* superclass() const override { return &LabelClass::shared(); }
};

// One accessibility element of an attributed label: a link's rectangle, or the whole text.
struct LMAttributedLabelAccessibilityElement : platform::AccessibilityElement {
  // In the label's window.
  platform::Rect frame;
  std::weak_ptr<platform::View> container;
};

// A label that lays its text out itself: links (added, or found by the data detector) in their
// own colour, highlighted while touched, with a long-press action sheet per link kind; inline
// images; line height, vertical alignment, stroke, kern and underline; its own tail truncation
// with a configurable token; accessibility elements per link. Made with View::make. Main
// thread only; a deferred link detection matches on a background queue.
class LMAttributedLabel : public platform::Label, public platform::ActionSheetDelegate {
 public:
  // The attribute that marks an explicit link: its value is a TextCheckingResult.
  static constexpr std::string_view kLinkAttributeName = "LMAttributedLabel:Link";
  static constexpr double kLongPressDuration = 0.5;
  // How far a finger may be from a link and still touch it; and the touch band above and
  // below the lines.
  static constexpr float kTouchGutter = 22;
  static constexpr float kLineTouchMargin = 5;
  // Where "Open in Maps" sends an address, as the value of the query key q: a location URI
  // that the desktop hands to its map application.
  static constexpr std::string_view kMapSearchEndpoint = "geo:0,0";

  LMAttributedLabel();
  ~LMAttributedLabel() override;
  const platform::ViewClass& metadata() const override { return LMAttributedLabelClass::shared(); }

  // Text.
  void setText(std::string text);
  // An equal string changes nothing; else links and images start afresh from the string's
  // link attributes.
  void setAttributedText(std::optional<platform::AttributedString> text);
  const std::optional<platform::AttributedString>& attributedText() const { return text_; }
  void addLink(const platform::Url& url, platform::TextRange range);
  void removeAllExplicitLinks();
  // Shown from the next redraw; zero margins and bottom alignment unless given.
  void insertImage(std::shared_ptr<const platform::Image> image, std::int32_t index,
                   platform::EdgeInsets margins = {}, std::int32_t verticalTextAlignment = 2);

  // Styling over ranges.
  void setTextColor(const platform::Color& color, platform::TextRange range);
  void setFont(const platform::Font& font, platform::TextRange range);
  void setUnderlineStyle(std::int32_t style, std::int32_t modifier, platform::TextRange range);
  void setStrokeWidth(float width, platform::TextRange range);
  void setStrokeColor(const std::optional<platform::Color>& color, platform::TextRange range);
  void setTextKern(float kern, platform::TextRange range);

  // The label's own properties, applied to the whole text.
  void setTextAlignment(platform::TextAlignment alignment);
  void setLineBreakMode(platform::LineBreakMode mode);
  void setTextColor(const platform::Color& color);
  void setFont(const platform::Font& font);
  void setHighlighted(bool highlighted);
  void setHighlightedTextColor(std::optional<platform::Color> color);
  void setFrame(const platform::Rect& frame);

  bool autoDetectLinks() const { return autoDetectLinks_; }
  void setAutoDetectLinks(bool detect);
  platform::TextCheckingTypes dataDetectorTypes() const { return dataDetectorTypes_; }
  void setDataDetectorTypes(platform::TextCheckingTypes types) { dataDetectorTypes_ = types; }
  bool deferLinkDetection() const { return deferLinkDetection_; }
  void setDeferLinkDetection(bool defer) { deferLinkDetection_ = defer; }
  const std::optional<platform::Color>& linkColor() const { return linkColor_; }
  void setLinkColor(std::optional<platform::Color> color);
  const std::optional<platform::Color>& highlightedLinkBackgroundColor() const {
    return highlightedLinkBackgroundColor_;
  }
  void setHighlightedLinkBackgroundColor(std::optional<platform::Color> color);
  bool linksHaveUnderlines() const { return linksHaveUnderlines_; }
  void setLinksHaveUnderlines(bool underlines);
  const platform::TextAttributes& attributesForLinks() const { return attributesForLinks_; }
  void setAttributesForLinks(platform::TextAttributes attributes);
  const platform::TextAttributes& attributesForHighlightedLink() const {
    return attributesForHighlightedLink_;
  }
  void setAttributesForHighlightedLink(platform::TextAttributes attributes);
  float lineHeight() const { return lineHeight_; }
  void setLineHeight(float height);
  // 0 top, 1 middle, 2 bottom.
  std::int32_t verticalTextAlignment() const { return verticalTextAlignment_; }
  void setVerticalTextAlignment(std::int32_t alignment) { verticalTextAlignment_ = alignment; }
  std::int32_t underlineStyle() const { return underlineStyle_; }
  void setUnderlineStyle(std::int32_t style);
  std::int32_t underlineStyleModifier() const { return underlineStyleModifier_; }
  void setUnderlineStyleModifier(std::int32_t modifier);
  float shadowBlur() const { return shadowBlur_; }
  void setShadowBlur(float blur);
  float strokeWidth() const { return strokeWidth_; }
  void setStrokeWidth(float width);
  const std::optional<platform::Color>& strokeColor() const { return strokeColor_; }
  void setStrokeColor(std::optional<platform::Color> color);
  float textKern() const { return textKern_; }
  void setTextKern(float kern);
  // Empty: "…".
  const std::optional<std::string>& tailTruncationString() const { return tailTruncationString_; }
  void setTailTruncationString(std::optional<std::string> token);
  std::shared_ptr<LMAttributedLabelDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<LMAttributedLabelDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  // Queries. Points are in the label's bounds; indexes count characters of the text (without
  // the images).
  std::optional<platform::TextCheckingResult> linkAtPoint(platform::Point point);
  std::optional<platform::TextCheckingResult> linkAtIndex(std::int32_t index);
  std::int32_t numberOfDisplayedLines();
  const std::vector<platform::TextCheckingResult>& explicitLinks() const { return explicitLinks_; }
  const std::vector<platform::TextCheckingResult>& detectedLinks() const { return detectedLinks_; }
  // The link highlighted now: the touched one, else the one whose action sheet shows.
  std::optional<platform::TextCheckingResult> highlightedLink() const;
  const std::shared_ptr<platform::ActionSheet>& actionSheet() const { return actionSheet_; }

  // Mapping of the label's alignment and line break mode to the text's: justified stays in the
  // text; tail truncation is the label's own, so the text wraps by words.
  static std::int32_t alignmentFromUITextAlignment(std::int32_t alignment);
  static platform::LineBreakMode lineBreakModeFromUILineBreakMode(platform::LineBreakMode mode);
  // The label's text in its font, colour and paragraph style; empty for an empty text.
  static std::optional<platform::AttributedString> mutableAttributedStringFromLabel(
      const platform::Label& label);

  // Label.
  platform::Size sizeThatFits(platform::Size size) const override;
  platform::Size intrinsicContentSize() const override;
  void drawTextInRect(const platform::Rect& rect) override;
  void touchesBegan(const platform::TouchSet& touches, const platform::Event& event) override;
  void touchesMoved(const platform::TouchSet& touches, const platform::Event& event) override;
  void touchesEnded(const platform::TouchSet& touches, const platform::Event& event) override;
  void touchesCancelled(const platform::TouchSet& touches, const platform::Event& event) override;
  // A link's sheet belongs to the label: it goes, as cancelled, when the label leaves its window.
  void willMoveToWindow(const std::shared_ptr<platform::Window>& newWindow) override;

  // Accessibility container: one element per link rectangle, then the whole text.
  std::int32_t accessibilityElementCount();
  std::shared_ptr<LMAttributedLabelAccessibilityElement> accessibilityElementAtIndex(
      std::int32_t index);
  std::int32_t indexOfAccessibilityElement(const LMAttributedLabelAccessibilityElement& element);

  // ActionSheetDelegate.
  void actionSheetClickedButtonAtIndex(platform::ActionSheet& sheet, std::int32_t index) override;
  void actionSheetCancel(platform::ActionSheet& sheet) override;

 private:
  using Link = platform::TextCheckingResult;
  // The display string laid out in the bounds.
  struct TextFrame {
    platform::AttributedString string;
    platform::Frame frame;
    platform::Rect bounds;
  };

  void attributedTextDidChange();
  void applyParagraphStyle();
  void takeLinksFromAttributes();
  void detectLinks();
  std::optional<platform::AttributedString> displayString() const;
  void addImages(platform::AttributedString& string) const;
  const TextFrame* textFrame();
  std::size_t displayedLineCount(const TextFrame& text) const;
  float verticalOffsetForBounds(const platform::Rect& bounds) const;
  platform::AffineTransform transformForCoreText() const;
  // A rectangle of the text's y-up space in the label's bounds.
  platform::Rect flipped(const platform::Rect& rect) const;
  void drawImages(platform::GraphicsContext& context, const TextFrame& text, float verticalOffset);
  void drawHighlight(platform::GraphicsContext& context, const TextFrame& text,
                     const platform::Rect& rect);
  void drawAttributedString(platform::GraphicsContext& context, const TextFrame& text,
                            const platform::Rect& rect);
  platform::Rect rectForRange(platform::TextRange range, const platform::Line& line,
                              platform::Point lineOrigin) const;
  // The link's rectangle in each line it touches, in the label's bounds.
  std::vector<platform::Rect> rectsForLink(const Link& link);
  bool isPointNearLink(platform::Point point, const Link& link);
  void setTouchedLink(std::optional<Link> link);
  void startLongPressTimer();
  void invalidateLongPressTimer();
  void longPressTimerDidFire(platform::Timer& timer);
  std::shared_ptr<platform::ActionSheet> actionSheetForResult(const Link& result);
  std::string textOfRange(platform::TextRange range) const;
  const std::vector<std::shared_ptr<LMAttributedLabelAccessibilityElement>>& accessibleElements();

  std::optional<platform::AttributedString> text_;
  // What was asked for: the label itself shows justified text as left-aligned.
  platform::TextAlignment requestedAlignment_ = platform::TextAlignment::Left;
  bool autoDetectLinks_ = false;
  platform::TextCheckingTypes dataDetectorTypes_ =
      platform::textCheckingTypes(platform::TextCheckingType::Link);
  bool deferLinkDetection_ = false;
  std::optional<platform::Color> linkColor_;
  std::optional<platform::Color> highlightedLinkBackgroundColor_;
  bool linksHaveUnderlines_ = false;
  platform::TextAttributes attributesForLinks_;
  platform::TextAttributes attributesForHighlightedLink_;
  float lineHeight_ = 0;
  std::int32_t verticalTextAlignment_ = 0;
  std::int32_t underlineStyle_ = 0;
  std::int32_t underlineStyleModifier_ = 0;
  float shadowBlur_ = 0;
  float strokeWidth_ = 0;
  std::optional<platform::Color> strokeColor_;
  float textKern_ = 0;
  std::optional<std::string> tailTruncationString_;
  std::weak_ptr<LMAttributedLabelDelegate> delegate_;

  std::optional<TextFrame> textFrame_;
  // Set while a deferred detection runs; the background work holds it too.
  std::shared_ptr<std::atomic<bool>> detectingLinks_ = std::make_shared<std::atomic<bool>>(false);
  bool linksHaveBeenDetected_ = false;
  std::vector<Link> detectedLinks_;
  std::vector<Link> explicitLinks_;
  std::optional<Link> originalLink_;
  std::optional<Link> touchedLink_;
  std::shared_ptr<platform::Timer> longPressTimer_;
  platform::Point touchPoint_;
  std::optional<Link> actionSheetLink_;
  std::shared_ptr<platform::ActionSheet> actionSheet_;
  std::optional<std::vector<std::shared_ptr<LMAttributedLabelAccessibilityElement>>>
      accessibleElements_;
  std::vector<LMAttributedLabelImage> images_;
};
