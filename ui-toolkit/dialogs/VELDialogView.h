/*
 * Builds the card of a dialog from optional parts and a list of buttons, and exposes the switches
 * that decide how the buttons are arranged. VELModalView creates one, forwards its titles and
 * custom buttons here with a closure for the press, and later asks it to fit its size. Sizing and
 * layout share one model: makeLines() describes the parts as lines, with actionButtonLines()
 * giving the button lines for a row or a column. The inline setters just store their value and
 * request no new layout, so set them before the card is measured or laid out.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loom/LMAttributedLabel.h"
#include "loom/LMAttributedLabelDelegate.h"
#include "platform/core/Url.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDelegate.h"
#include "ui-toolkit/common/VELMultiLineView.h"
#include "ui-toolkit/dialogs/VELCheckboxButton.h"
#include "ui-toolkit/dialogs/VELDialogContentView.h"
#include "ui-toolkit/dialogs/VELDialogViewAction.h"

// Runtime description of the view class. Its superclass() has to name the same parent as the C++
// base of VELDialogView, because nothing in the compiler keeps the two in step.
class VELDialogViewClass : public platform::ViewClass {
 public:
  // Hands out a reference to one shared description; superclass() links in the same way to the
  // parent's shared object by address, so such objects must outlive their users.
  static const VELDialogViewClass& shared();
  std::string_view name() const override { return "VELDialogView"; }
  const platform::ViewClass* superclass() const override {
    return &VELMultiLineViewClass::shared();
  }
};

// The white card inside every modal view: icon, title, subtitle, attributed text, checkbox,
// caller views, an option table, a custom content area and the action buttons, stacked in lines
// inside a scroll view. The buttons go in one row when their titles fit, else one per line.
class VELDialogView : public VELMultiLineView,
                      public LMAttributedLabelDelegate,
                      public platform::TableViewDelegate {
 public:
  using Action = std::function<void()>;
  using Line = std::vector<Element>;

  // Lets UI automation find the checkbox by a fixed name, independent of its visible text.
  // Changing the string breaks whatever looks it up by value.
  static constexpr const char* kCheckboxAutomationIdentifier =
      "VELDialogViewCheckboxAutomationIdentifier";

  // A subclass with its own description overrides this again, otherwise it reports itself as
  // VELDialogView.
  const platform::ViewClass& metadata() const override { return VELDialogViewClass::shared(); }

  // The class's look; subclasses may change it.
  virtual platform::Font dialogTitleFont() const;
  // These getters are virtual and const: an override supplies a different look without touching
  // the dialog's state.
  virtual platform::Font dialogBodyFont() const;
  virtual platform::Font dialogButtonFont() const;
  virtual platform::Color dialogTitleColor() const;
  virtual platform::Color dialogBodyColor() const;

  // This and the part getters below return a reference to the member itself. Copy the shared
  // pointer if the part must outlive the dialog view or a later reassignment of that member.
  const std::shared_ptr<platform::ScrollView>& scrollView() const { return scrollView_; }
  const std::vector<VELDialogViewAction>& actions() const { return actions_; }
  const std::shared_ptr<platform::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::Label>& subtitleLabel() const { return subtitleLabel_; }
  const std::shared_ptr<VELCheckboxButton>& checkboxButton() const { return checkboxButton_; }
  const std::shared_ptr<LMAttributedLabel>& attributedTextLabel() const {
    return attributedTextLabel_;
  }
  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<platform::View>& tableViewDivider() const { return tableViewDivider_; }
  const std::shared_ptr<VELDialogContentView>& extraContentView() const {
    return extraContentView_;
  }

  // Starts as true and has a getter but no public setter, so callers can read this choice but not
  // change it directly.
  bool showActionImages() const { return showActionImages_; }
  bool shouldConsiderActionButtonsToCalculateSizeThatFits() const { return considerButtons_; }
  // Starts as true. As the name is about size, a change after the card was measured leaves the old
  // size in place until it is measured again.
  void setShouldConsiderActionButtonsToCalculateSizeThatFits(bool consider) {
    considerButtons_ = consider;
  }
  bool horizontalAlignmentForButtonsInLandscape() const { return horizontalInLandscape_; }
  void setHorizontalAlignmentForButtonsInLandscape(bool horizontal) {
    horizontalInLandscape_ = horizontal;
  }
  bool fitDialogToContents() const { return fitDialogToContents_; }
  void setFitDialogToContents(bool fit) { fitDialogToContents_ = fit; }
  bool shouldWrapButtonsLabels() const { return shouldWrapButtonsLabels_; }
  void setShouldWrapButtonsLabels(bool wrap) { shouldWrapButtonsLabels_ = wrap; }
  bool shouldDrawButtonDividers() const { return shouldDrawButtonDividers_; }
  void setShouldDrawButtonDividers(bool draw) { shouldDrawButtonDividers_ = draw; }
  // Read-only for callers, like showActionImages(); it starts as false.
  bool preferHorizontallyAlignedButtons() const { return preferHorizontallyAlignedButtons_; }
  bool useFullWidthButtons() const { return useFullWidthButtons_; }
  void setUseFullWidthButtons(bool full) { useFullWidthButtons_ = full; }
  bool colorizeActionButtons() const { return colorizeActionButtons_; }
  float minimumActionButtonHeight() const { return minimumActionButtonHeight_; }
  void setMinimumActionButtonHeight(float height) { minimumActionButtonHeight_ = height; }
  platform::ControlContentHorizontalAlignment actionButtonsContentHorizontalAlignment() const {
    return buttonsAlignment_;
  }
  void setActionButtonsContentHorizontalAlignment(
      platform::ControlContentHorizontalAlignment alignment) {
    buttonsAlignment_ = alignment;
  }
  std::uint32_t numberOfHorizontallyAlignedButtons() const { return horizontalButtonCount_; }
  // The count is unsigned and starts at 0, so a negative argument would wrap to a huge number
  // instead of being refused.
  void setNumberOfHorizontallyAlignedButtons(std::uint32_t count) {
    horizontalButtonCount_ = count;
  }
  float minimumWidth() const { return minimumWidth_; }
  // Stored as given, with no clamping here; the starting value is 288.
  void setMinimumWidth(float width) { minimumWidth_ = width; }
  std::int32_t actionLayoutStyle() const { return actionLayoutStyle_; }
  // Non-zero: full-width buttons 48 high; zero: right-aligned buttons 36 high.
  void setActionLayoutStyle(std::int32_t style);

  // Empty until a caller sets it. Calling an empty std::function throws, so test it before use.
  const std::function<void(const platform::Url&)>& attributedTextLinkDidTapBlock() const {
    return linkDidTap_;
  }
  // Replaces the previous block; passing an empty one removes it. The dialog keeps the block, so a
  // closure that strongly holds this view or its owner would keep both alive.
  void setAttributedTextLinkDidTapBlock(std::function<void(const platform::Url&)> block) {
    linkDidTap_ = std::move(block);
  }

  const std::vector<std::shared_ptr<platform::View>>& justifiedViews() const {
    return justifiedViews_;
  }
  // Takes the vector by value, so a caller can move its list in, or pass a copy and keep its own.
  void setJustifiedViews(std::vector<std::shared_ptr<platform::View>> views);

  // An absent identifier and an empty string are different values of the optional; pass nullopt
  // when the button has no identifier.
  void addTitle(const std::string& title, std::int32_t style,
                const std::optional<std::string>& automationIdentifier, Action action);
  // The full form. VELModalView calls this one for its titled buttons, passing a null image for a
  // button without an icon, and zero insets with the divider on when its caller gave neither.
  void addTitle(const std::string& title, std::shared_ptr<const platform::Image> iconImage,
                std::int32_t style, const std::optional<std::string>& automationIdentifier,
                const platform::EdgeInsets& insets, bool showHorizontalDivider, Action action);
  // The button is made by the caller and shared with the dialog. VELModalView uses this short form
  // with the custom-button style.
  void addButton(const std::shared_ptr<platform::Button>& button, std::int32_t style,
                 Action action);
  void addButton(const std::shared_ptr<platform::Button>& button, std::int32_t style,
                 const platform::EdgeInsets& insets, bool showHorizontalDivider, Action action);

  // Gives a custom button the dialog look of the style; the layout style is not used.
  void applyDialogButtonStyle(std::int32_t style, platform::Button& button,
                              bool shouldWrapButtonLabels) const;
  // Differs from the overload above in taking the insets and minimum height from the caller. Both
  // are const: they change the button passed in and not the dialog's own fields.
  void applyDialogButtonStyle(std::int32_t style, platform::Button& button,
                              bool shouldWrapButtonLabels, const platform::EdgeInsets& insets,
                              float minimumHeight) const;
  void applyDefaultDialogButtonStyle(std::int32_t style, platform::Button& button,
                                     bool shouldWrapButtonLabels) const;
  // 0: a horizontal line, 1: a vertical one.
  static std::shared_ptr<platform::View> dividerWithDisposition(std::int32_t disposition);

  // Ignored when the range's location is not-found.
  void applyLink(const platform::Url& url, platform::TextRange range);
  // VELModalView calls this once a rotation has ended, when the amount of content that fits may
  // have changed.
  void flashScrollIndicators();
  float dialogWidth() const;
  std::shared_ptr<platform::View> accessibilityElementForVoiceOverPresentation();

  // The lines of the multi-line layout for the dialog's parts; may reorder the cancel button.
  std::vector<Entry> makeLines();
  // The flag picks the arrangement: true for buttons side by side, false for one per line.
  // Measuring and placing must pass the same choice, or the measured height will not match the
  // layout.
  std::vector<Entry> actionButtonLines(bool horizontally);
  bool shouldLayoutButtonsHorizontally();
  // Not const, unlike sizeThatFits(), so treat a call as one that may change the view.
  platform::Size calculateSizeWithProposedSize(platform::Size size);

  platform::Size sizeThatFits(platform::Size size) const override;
  void layoutSubviews() override;

  bool attributedLabelDidSelectTextCheckingResult(LMAttributedLabel& label,
                                                  const platform::TextCheckingResult& result,
                                                  platform::Point point) override;
  // The optional result has three states: true, false, and no value, which is not the same as
  // false.
  std::optional<bool> attributedLabelShouldPresentActionSheet(
      LMAttributedLabel& label, platform::ActionSheet& actionSheet,
      const platform::TextCheckingResult& result, platform::Point point) override;
  // A height of 0 and no value are distinct answers here; return nullopt rather than 0 to give no
  // height.
  std::optional<float> heightForRowAtIndexPath(platform::TableView& tableView,
                                               platform::IndexPath indexPath) override;
  bool willDisplayCell(platform::TableView& tableView, platform::TableViewCell& cell,
                       platform::IndexPath indexPath) override;

  void setUp(const platform::Rect& frame) override;

 protected:
  void didSetUp() override;

 private:
  // Takes the lines by value, so it can consume or alter them while the caller's list stays
  // intact, and being const it leaves this view's own fields unchanged.
  platform::Size measureLines(std::vector<Entry> lines, platform::Size size) const;
  // Press and release get a mutable button and can alter its look; the tap handler gets a const
  // one.
  void actionButtonDidPress(platform::Button& button) const;
  void actionButtonDidRelease(platform::Button& button) const;
  void actionButtonDidTap(const platform::Button& button) const;
  void placeDividers(bool horizontally);
  void updateActionButtonSizes();
  void placeButtonsInRow();
  void adjustFontForActionButtons();
  float fontSizeForButton(const platform::Button& button) const;

  // A second multi-line view, held apart from this one, so that work done on it need not disturb
  // the lines this view shows.
  std::shared_ptr<VELMultiLineView> measurer_;
  std::shared_ptr<platform::ScrollView> scrollView_;
  // Each entry keeps a button together with its dividers, style, insets and closure, so reordering
  // entries moves them as a unit. The closures live as long as this list, along with whatever they
  // capture.
  std::vector<VELDialogViewAction> actions_;
  bool showActionImages_ = true;
  bool considerButtons_ = true;
  std::shared_ptr<platform::View> tableViewDivider_;
  bool horizontalInLandscape_ = false;
  bool fitDialogToContents_ = true;
  bool shouldWrapButtonsLabels_ = false;
  bool shouldDrawButtonDividers_ = false;
  bool preferHorizontallyAlignedButtons_ = false;
  bool useFullWidthButtons_ = true;
  bool colorizeActionButtons_ = false;
  std::shared_ptr<platform::ImageView> imageView_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::Label> subtitleLabel_;
  std::shared_ptr<VELCheckboxButton> checkboxButton_;
  std::shared_ptr<LMAttributedLabel> attributedTextLabel_;
  std::function<void(const platform::Url&)> linkDidTap_;
  // Starting height for buttons; setMinimumActionButtonHeight() overwrites it directly.
  float minimumActionButtonHeight_ = 48;
  platform::ControlContentHorizontalAlignment buttonsAlignment_ =
      platform::ControlContentHorizontalAlignment::Center;
  std::vector<std::shared_ptr<platform::View>> justifiedViews_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<VELDialogContentView> extraContentView_;
  std::uint32_t horizontalButtonCount_ = 0;
  float minimumWidth_ = 288;
  std::int32_t actionLayoutStyle_ = 0;
};
