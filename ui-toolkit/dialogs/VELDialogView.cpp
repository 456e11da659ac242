/*
 * Builds a dialog card from stacked lines of image, texts, checkbox, custom views, table and
 * action buttons, all held in one scroll view. setUp creates the views and didSetUp connects the
 * delegates; buttons are then added one by one to actions_. Both measuring and layout get their
 * lines from makeLines, but measuring hands them to a separate measurer, while layout places them
 * and then corrects dividers, button sizes and fonts. Choosing between a button row and a button
 * column needs a measurement without buttons, which considerButtons_ makes possible, and the
 * choice can reorder actions_.
 */
#include "ui-toolkit/dialogs/VELDialogView.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "internal/VELDialogsSupport.h"
#include "loom/LMCellFactory.h"
#include "loom/LMCore.h"
#include "loom/LMTableViewModel.h"
#include "platform/text/StringDrawing.h"
#include "platform/ui/TableViewCell.h"
#include "ui-toolkit/common/VELIdiom.h"
#include "ui-toolkit/common/VELRTLLayout.h"
#include "ui-toolkit/common/VELResources.h"
#include "ui-toolkit/common/VELUtilities.h"
#include "ui-toolkit/dialogs/VELDialogActionButton.h"
#include "ui-toolkit/dialogs/VELDialogResources.h"

using namespace platform;
using vel_dialogs::resources;

namespace {

constexpr float kSideSpace = 24;
constexpr float kFirstLineSpace = 24;
constexpr float kLineSpace = 10;
// Applied on both sides of a title; the two together are the 40 subtracted in
// shouldLayoutButtonsHorizontally.
constexpr float kButtonHorizontalPadding = 20;
constexpr float kPhoneLandscapeOrPadWidth = 416;
// Taken once from the parent's width, so it covers both sides together. It is also the smallest
// step to which the width search is halved.
constexpr float kScreenMargin = 32;

using Metric = VELMultiLineViewMetric;

// Adds the space above the next line: more above the first one.
void addVerticalSpacing(std::vector<VELMultiLineView::Entry>& lines) {
  // Depends on whether the list is still empty, so it has to run before the line's own entry is
  // added.
  lines.emplace_back(Metric::metricWithSpace(lines.empty() ? kFirstLineSpace : kLineSpace));
}

void addLabelLine(std::vector<VELMultiLineView::Entry>& lines, const std::shared_ptr<View>& view) {
  addVerticalSpacing(lines);
  lines.emplace_back(VELDialogView::Line{Metric::metricWithSpace(kSideSpace), view,
                                         Metric::metricWithFlexibleEdges(),
                                         Metric::metricWithSpace(kSideSpace)});
}

// The two flexible spaces share the leftover width equally, which centres the view.
void addCentredLine(std::vector<VELMultiLineView::Entry>& lines,
                    const std::shared_ptr<View>& view) {
  addVerticalSpacing(lines);
  lines.emplace_back(VELDialogView::Line{
      Metric::metricWithSpace(kSideSpace), Metric::metricWithFlexibleSpace(), view,
      Metric::metricWithFlexibleSpace(), Metric::metricWithSpace(kSideSpace)});
}

// Has no fixed space at the sides, so dividers, the table and full-width buttons reach the card's
// edges.
VELDialogView::Line stretchedLine(const std::shared_ptr<View>& view) {
  return {Metric::metricWithFlexibleEdges(), view, Metric::metricWithFlexibleEdges()};
}

bool hasText(const Label& label) {
  return !label.text().empty();
}

// Measures the dialog's lines without owning their views: it never places them.
class LineMeasurer : public VELMultiLineView {
 public:
  void layoutSubviews() override {}
};

bool isPhoneInLandscape() {
  return LMIsPhoneInLandscape(LMCurrentInterfaceOrientation());
}

}  // namespace

const VELDialogViewClass& VELDialogViewClass::shared() {
  static const VELDialogViewClass instance;
  return instance;
}

Font VELDialogView::dialogTitleFont() const {
  return VELDialogResources::dialogTitleFont(resources());
}

Font VELDialogView::dialogBodyFont() const {
  return VELDialogResources::dialogSubtitleFont(resources());
}

Font VELDialogView::dialogButtonFont() const {
  return VELDialogResources::dialogButtonFont(resources());
}

Color VELDialogView::dialogTitleColor() const {
  return resources().darkTextColor();
}

Color VELDialogView::dialogBodyColor() const {
  return resources().lightTextColor();
}

void VELDialogView::setUp(const Rect& frame) {
  VELMultiLineView::setUp(frame);
  setShouldLayoutForRTL(true);
  setIgnoreFlexibilityInSizeThatFits(true);
  setEdgeInsets({});
  setBackgroundColor(Color::white(1));
  // Gets the same insets and flexibility setting as the dialog itself; if they differed, measured
  // sizes would not match the layout.
  measurer_ = View::make<LineMeasurer>();
  measurer_->setEdgeInsets({});
  measurer_->setIgnoreFlexibilityInSizeThatFits(true);

  // Content goes into this view and not into the dialog directly, so a card taller than its bounds
  // can scroll.
  scrollView_ = View::make<ScrollView>(bounds());
  addSubview(scrollView_);

  imageView_ = View::make<ImageView>();
  titleLabel_ = View::make<Label>();
  // Zero means no limit on the number of lines, so long titles wrap.
  titleLabel_->setNumberOfLines(0);
  titleLabel_->setTextAlignment(TextAlignment::Left);
  titleLabel_->setFont(dialogTitleFont());
  titleLabel_->setTextColor(dialogTitleColor());
  subtitleLabel_ = View::make<Label>();
  subtitleLabel_->setNumberOfLines(0);
  subtitleLabel_->setTextAlignment(TextAlignment::Left);
  subtitleLabel_->setFont(dialogBodyFont());
  subtitleLabel_->setTextColor(dialogBodyColor());
  attributedTextLabel_ = View::make<LMAttributedLabel>();
  attributedTextLabel_->setNumberOfLines(0);
  attributedTextLabel_->setLinkColor(resources().actionColor());
  for (const std::shared_ptr<View>& view :
       {std::static_pointer_cast<View>(imageView_), std::static_pointer_cast<View>(titleLabel_),
        std::static_pointer_cast<View>(subtitleLabel_),
        std::static_pointer_cast<View>(attributedTextLabel_)}) {
    view->setBackgroundColor(Color::white(1));
  }

  checkboxButton_ = View::make<VELCheckboxButton>();
  checkboxButton_->titleLabel()->setFont(dialogBodyFont());
  checkboxButton_->setTitleColor(resources().lightTextColor(), ControlStateNormal);
  // Insets go top, left, bottom, right. The title is moved 10 to the right, away from the checkbox
  // image, without being narrowed (10 and -10), and the 20 of extra content width gives it room.
  checkboxButton_->setContentEdgeInsets({0, 0, 0, 20});
  checkboxButton_->setTitleEdgeInsets({0, 10, 0, -10});
  resources().applyImageSelector(&VELResources::checkboxImageForState, *checkboxButton_);
  // Works on the sender and captures nothing, so the button holds no reference back to the dialog.
  checkboxButton_->addHandler([](Control& sender) { sender.setSelected(!sender.isSelected()); },
                              ControlEventTouchUpInside);
  checkboxButton_->setAccessibilityIdentifier(kCheckboxAutomationIdentifier);
  checkboxButton_->setIsAccessibilityElement(true);

  // Stays hidden until makeLines finds a data source on the table.
  tableViewDivider_ = dividerWithDisposition(0);
  tableViewDivider_->setHidden(true);
  tableView_ = View::make<TableView>(Rect{}, TableViewStyle::Plain);
  // The table is given its full content height while measuring, and scrolling is left to
  // scrollView_.
  tableView_->setScrollEnabled(false);
  if (const auto divider = resources().cellDividerImage()) {
    tableView_->setSeparatorColor(Color::pattern(divider));
  }
  extraContentView_ = View::make<VELDialogContentView>();

  // All are added up front, whether used or not; makeLines decides which of them get a line.
  for (const std::shared_ptr<View>& view :
       {std::static_pointer_cast<View>(imageView_), std::static_pointer_cast<View>(titleLabel_),
        std::static_pointer_cast<View>(subtitleLabel_),
        std::static_pointer_cast<View>(attributedTextLabel_),
        std::static_pointer_cast<View>(checkboxButton_), tableViewDivider_,
        std::static_pointer_cast<View>(tableView_),
        std::static_pointer_cast<View>(extraContentView_)}) {
    scrollView_->addSubview(view);
  }
}

void VELDialogView::didSetUp() {
  VELMultiLineView::didSetUp();
  // shared_from_this needs an object that a shared_ptr already owns, so this can't be moved into a
  // constructor.
  const auto self = std::static_pointer_cast<VELDialogView>(shared_from_this());
  attributedTextLabel_->setDelegate(std::static_pointer_cast<LMAttributedLabelDelegate>(self));
  tableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
}

// Style 0 gives 36-high buttons at their own width; other values give 48-high buttons across the
// full width. The height is read when a button is added, so set the style first: buttons already
// added keep their insets.
void VELDialogView::setActionLayoutStyle(std::int32_t style) {
  actionLayoutStyle_ = style;
  const bool plain = style == 0;
  useFullWidthButtons_ = !plain;
  colorizeActionButtons_ = plain;
  preferHorizontallyAlignedButtons_ = plain;
  minimumActionButtonHeight_ = plain ? 36 : 48;
}

void VELDialogView::setJustifiedViews(std::vector<std::shared_ptr<View>> views) {
  // The old views are removed before the new ones are added, so a view in both lists ends up in
  // the scroll view again.
  for (const auto& view : justifiedViews_) view->removeFromSuperview();
  justifiedViews_ = std::move(views);
  for (const auto& view : justifiedViews_) scrollView_->addSubview(view);
}

void VELDialogView::addTitle(const std::string& title, std::int32_t style,
                             const std::optional<std::string>& automationIdentifier,
                             Action action) {
  // Passes no icon, which also switches icons off for the other buttons if they were showing.
  addTitle(title, nullptr, style, automationIdentifier, {}, true, std::move(action));
}

void VELDialogView::addTitle(const std::string& title, std::shared_ptr<const Image> iconImage,
                             std::int32_t style,
                             const std::optional<std::string>& automationIdentifier,
                             const EdgeInsets& insets, bool showHorizontalDivider, Action action) {
  const auto button = View::make<VELDialogActionButton>();
  button->setTitle(title, ControlStateNormal);
  button->titleLabel()->setTextAlignment(TextAlignment::Center);
  if (showActionImages_) {
    if (iconImage) {
      button->setImage(VELUtilities::imageByApplyingAlpha(0.6f, iconImage), ControlStateNormal);
    } else {
      // Icons on some buttons only would look ragged: none of them shows one.
      showActionImages_ = false;
      // addTitle does not turn the flag on again, so icons passed with later buttons are ignored:
      // after icon, icon, none, icon, no button shows one.
      for (const auto& existing : actions_) existing.button->setImage(nullptr, ControlStateNormal);
    }
  }
  button->setAccessibilityIdentifier(automationIdentifier);
  button->setIsAccessibilityElement(true);
  // Has to come before addButton, which reads the content insets set here to work out the minimum
  // content height.
  applyDialogButtonStyle(style, *button, shouldWrapButtonsLabels_, insets,
                         minimumActionButtonHeight_);
  addButton(button, style, insets, showHorizontalDivider, std::move(action));
}

void VELDialogView::addButton(const std::shared_ptr<Button>& button, std::int32_t style,
                              Action action) {
  addButton(button, style, {}, true, std::move(action));
}

void VELDialogView::addButton(const std::shared_ptr<Button>& button, std::int32_t style,
                              const EdgeInsets& insets, bool showHorizontalDivider, Action action) {
  VELDialogViewAction entry;
  entry.block = std::move(action);
  entry.style = style;
  entry.button = button;
  entry.insets = insets;
  button->setAdjustsImageWhenHighlighted(false);
  button->setAdjustsImageWhenDisabled(false);
  button->setContentHorizontalAlignment(buttonsAlignment_);
  if (auto* actionButton = dynamic_cast<VELDialogActionButton*>(button.get())) {
    // The insets count towards the minimum height, so only the rest is asked of the content: with
    // a minimum of 48 and insets of 14 and 15, that is 19.
    actionButton->setMinimumContentHeight(minimumActionButtonHeight_ -
                                          button->contentEdgeInsets().top -
                                          button->contentEdgeInsets().bottom);
  }
  // Weak because the dialog owns its buttons through actions_ and the buttons own these handlers;
  // a strong reference would form a cycle and keep the dialog alive.
  const std::weak_ptr<View> weakSelf = weak_from_this();
  // Turns a member function into a handler that does nothing once the dialog is gone. The cast is
  // valid because these handlers are added to a Button only.
  const auto with = [weakSelf](auto method) {
    return [weakSelf, method](Control& sender) {
      const auto self = std::static_pointer_cast<VELDialogView>(weakSelf.lock());
      if (self) ((*self).*method)(static_cast<Button&>(sender));
    };
  };
  // Dragging back into the button highlights it again, just as the first touch does; the next
  // handler undoes this when the finger leaves or the touch is cancelled.
  button->addHandler(with(&VELDialogView::actionButtonDidPress),
                     ControlEventTouchDown | ControlEventTouchDragEnter);
  button->addHandler(with(&VELDialogView::actionButtonDidRelease), ControlEventTouchDragExit |
                                                                       ControlEventTouchUpOutside |
                                                                       ControlEventTouchCancel);
  button->addHandler(
      [weakSelf](Control& sender) {
        // The locked pointer keeps the dialog alive while the action runs, even if the action lets
        // go of the last other reference.
        const auto self = std::static_pointer_cast<VELDialogView>(weakSelf.lock());
        if (self) self->actionButtonDidTap(static_cast<Button&>(sender));
      },
      ControlEventTouchUpInside);
  scrollView_->addSubview(button);
  if (shouldDrawButtonDividers_) {
    if (showHorizontalDivider) entry.horizontalDivider = dividerWithDisposition(0);
    // Created even if the buttons end up one per line, since the arrangement is decided anew at
    // each layout. placeDividers shows only those in use.
    entry.verticalDivider = dividerWithDisposition(1);
  }
  actions_.push_back(std::move(entry));
  setNeedsLayout();
}

void VELDialogView::applyDialogButtonStyle(std::int32_t style, Button& button,
                                           bool shouldWrapButtonLabels) const {
  applyDialogButtonStyle(style, button, shouldWrapButtonLabels, {}, minimumActionButtonHeight_);
}

// Uses a minimum height of 48 whatever setActionLayoutStyle has chosen.
void VELDialogView::applyDefaultDialogButtonStyle(std::int32_t style, Button& button,
                                                  bool shouldWrapButtonLabels) const {
  applyDialogButtonStyle(style, button, shouldWrapButtonLabels, {}, 48);
}

void VELDialogView::applyDialogButtonStyle(std::int32_t style, Button& button,
                                           bool shouldWrapButtonLabels, const EdgeInsets& insets,
                                           float minimumHeight) const {
  // Other button types keep their own look: neither colours, fonts nor insets are touched.
  if (button.buttonType() != ButtonType::Custom) return;
  button.setTitleColor(style == VELDialogActionStyleDestructive
                           ? resources().destructiveLabelColor()
                           : resources().mediumTextColor(),
                       ControlStateNormal);
  button.setTitleColor(resources().lightTextColor(), ControlStateDisabled);
  button.setBackgroundColor(Color::white(1));
  const Font font = style == VELDialogActionStyleDefault
                        ? VELDialogResources::dialogDefaultButtonFont(resources())
                        : dialogButtonFont();
  button.titleLabel()->setFont(font);
  button.titleLabel()->setLineBreakMode(shouldWrapButtonLabels ? LineBreakMode::WordWrap
                                                               : LineBreakMode::TruncateTail);
  button.titleLabel()->setNumberOfLines(shouldWrapButtonLabels ? 0 : 1);
  // Splits the height left over by one text line between top and bottom. Rounding one half down
  // and the other up keeps the insets whole without losing a point: 36 - 19 = 17 gives 8 and 9.
  const float free = minimumHeight - font.lineHeight();
  button.setContentEdgeInsets(
      {insets.top + std::floor(free / 2), insets.left + kButtonHorizontalPadding,
       insets.bottom + std::ceil(free / 2), insets.right + kButtonHorizontalPadding});
  button.setImageEdgeInsets({0, 4, 0, 24});
}

// Disposition 0 gives a horizontal divider that stretches in width; other values give a vertical
// one that stretches in height. Without a divider image the line is a 1 by 1 view with no pattern.
std::shared_ptr<View> VELDialogView::dividerWithDisposition(std::int32_t disposition) {
  const auto image = resources().cellDividerImage();
  const Size size = image ? image->size() : Size{1, 1};
  const auto line = View::make<View>(Rect{{0, 0}, size});
  if (image) line->setBackgroundColor(Color::pattern(image));
  line->setAutoresizingMask(disposition == 0 ? AutoresizingFlexibleWidth
                                             : AutoresizingFlexibleHeight);
  const auto divider = View::make<View>(line->frame());
  divider->setBackgroundColor(Color::white(1));
  // The wrapper needs the same mask as the line inside it, so that both grow in the same
  // direction.
  divider->setAutoresizingMask(line->autoresizingMask());
  divider->addSubview(line);
  return divider;
}

void VELDialogView::applyLink(const Url& url, TextRange range) {
  // Lets callers pass on the result of a text search without checking whether it found anything.
  if (range.location == kNotFound) return;
  attributedTextLabel_->addLink(url, range);
}

void VELDialogView::flashScrollIndicators() {
  // Compares with the content size that layoutSubviews sets, so it is meaningful only after a
  // layout.
  if (scrollView_->contentSize().height > bounds().height()) scrollView_->flashScrollIndicators();
}

// A dialog not fitted to its contents takes its parent's whole width, or 0 without a parent.
// Otherwise pads and phones in landscape use 416, and phones in portrait use minimumWidth_.
float VELDialogView::dialogWidth() const {
  if (!fitDialogToContents_) {
    const auto parent = superview();
    return parent ? parent->bounds().width() : 0;
  }
  if (VELIsPhoneIdiom() && isPhoneInLandscape()) return kPhoneLandscapeOrPadWidth;
  if (VELIsPadIdiom()) return kPhoneLandscapeOrPadWidth;
  return minimumWidth_;
}

// Picks the first thing worth reading out: title, subtitle, first button, and finally the dialog
// itself. The first button depends on the order that actionButtonLines last left in actions_.
std::shared_ptr<View> VELDialogView::accessibilityElementForVoiceOverPresentation() {
  if (titleLabel_->accessibilityLabel()) return titleLabel_;
  if (subtitleLabel_->accessibilityLabel()) return subtitleLabel_;
  if (!actions_.empty()) return actions_.front().button;
  return shared_from_this();
}

// Not a pure query: it updates the hidden flags of checkbox and table divider and may reorder
// actions_. Views without content get no line and so take up no space.
std::vector<VELMultiLineView::Entry> VELDialogView::makeLines() {
  std::vector<Entry> lines;
  if (imageView_->image()) addCentredLine(lines, imageView_);
  if (hasText(*titleLabel_)) addLabelLine(lines, titleLabel_);
  if (hasText(*subtitleLabel_)) addLabelLine(lines, subtitleLabel_);
  if (hasText(*attributedTextLabel_)) addLabelLine(lines, attributedTextLabel_);
  // Untitled, the checkbox keeps an empty frame, around which its image would still be drawn
  // (into the card's top-left corner).
  const bool showsCheckbox = !checkboxButton_->currentTitle().value_or("").empty();
  checkboxButton_->setHidden(!showsCheckbox);
  if (showsCheckbox) {
    addVerticalSpacing(lines);
    lines.emplace_back(Line{Metric::metricWithSpace(kSideSpace), checkboxButton_,
                            Metric::metricWithSpace(kSideSpace)});
  }
  for (const auto& view : justifiedViews_) addLabelLine(lines, view);
  // Closes the text block with some space, but only if there is one; a dialog with only a table or
  // buttons starts without a gap.
  if (!lines.empty()) lines.emplace_back(Metric::metricWithSpace(16));
  if (tableView_->dataSource()) {
    tableViewDivider_->setHidden(false);
    lines.emplace_back(stretchedLine(tableViewDivider_));
    lines.emplace_back(stretchedLine(tableView_));
  }
  if (!extraContentView_->subviews().empty()) addCentredLine(lines, extraContentView_);
  // False while shouldLayoutButtonsHorizontally is measuring; calling it again from here would
  // recurse without end.
  if (considerButtons_) {
    auto buttonLines = actionButtonLines(shouldLayoutButtonsHorizontally());
    std::move(buttonLines.begin(), buttonLines.end(), std::back_inserter(lines));
  }
  return lines;
}

std::vector<VELMultiLineView::Entry> VELDialogView::actionButtonLines(bool horizontally) {
  // In a row the cancel button goes first (leftmost); one per line it goes last.
  if (horizontally && actions_.size() > 1 && actions_.back().style == VELDialogActionStyleCancel) {
    // Rotating backwards moves the last action to the front and keeps the order of the rest: OK,
    // More, Cancel becomes Cancel, OK, More. With a single cancel button, repeating the call
    // changes nothing.
    std::rotate(actions_.rbegin(), actions_.rbegin() + 1, actions_.rend());
  } else if (!horizontally && actions_.size() > 1 &&
             actions_.front().style == VELDialogActionStyleCancel) {
    std::rotate(actions_.begin(), actions_.begin() + 1, actions_.end());
  }
  std::vector<Entry> lines;
  Line row;
  for (std::size_t index = 0; index < actions_.size(); ++index) {
    const auto& action = actions_[index];
    // In a column each action brings the line above itself; in a row the first action's line
    // serves for all.
    if (shouldDrawButtonDividers_ && action.horizontalDivider && (!horizontally || index == 0)) {
      lines.emplace_back(stretchedLine(action.horizontalDivider));
    }
    if (horizontally) {
      // The row is still empty at the first button, so dividers stand only between buttons.
      if (shouldDrawButtonDividers_ && !row.empty() && action.verticalDivider) {
        row.emplace_back(action.verticalDivider);
      }
      row.emplace_back(action.button);
    } else if (useFullWidthButtons_) {
      lines.emplace_back(stretchedLine(action.button));
    } else {
      // The one flexible space is in front of the button, so it pushes the button to the right, 16
      // from the edge.
      lines.emplace_back(Line{Metric::metricWithSpace(16), Metric::metricWithFlexibleSpace(),
                              action.button, Metric::metricWithSpace(16)});
    }
  }
  // Filled only in the horizontal case; in a column the buttons have already become lines of their
  // own.
  if (!row.empty()) lines.emplace_back(std::move(row));
  return lines;
}

bool VELDialogView::shouldLayoutButtonsHorizontally() {
  // A phone in landscape with this option may put any number of buttons in a row. Otherwise the
  // count must be exactly horizontalButtonCount_.
  const bool anyCount = horizontalInLandscape_ && VELIsPhoneIdiom() && isPhoneInLandscape();
  if (actions_.empty() || (!anyCount && actions_.size() != horizontalButtonCount_)) return false;
  // The call below comes back through makeLines, which must leave the buttons out here: their
  // arrangement is what is being decided.
  considerButtons_ = false;
  float width = calculateSizeWithProposedSize(bounds().size).width;
  // Set to true and not to an earlier value, which holds because both callers in this file check
  // that it is true before they call.
  considerButtons_ = true;
  for (const auto& action : actions_) {
    if (action.verticalDivider) width -= action.verticalDivider->frame().width();
  }
  // placeButtonsInRow gives every button the same width, so each title has to fit an equal share.
  // With a width of 282 and two dividers of 1, the share is 140, leaving 100 for a title without
  // extra insets. One title that is too wide puts all buttons in a column.
  const float share = width / static_cast<float>(actions_.size());
  for (const auto& action : actions_) {
    const auto title = action.button->currentTitle().value_or("");
    const float titleWidth = sizeWithFont(title, action.button->titleLabel()->font()).width;
    if (titleWidth > share - 40 - action.insets.left - action.insets.right) return false;
  }
  return true;
}

// Measures the card, once at a fixed width or, on a pad, repeatedly at changing widths. Besides
// returning the size it resizes and reloads the real table and runs makeLines with its side
// effects.
Size VELDialogView::calculateSizeWithProposedSize(Size size) {
  const auto parent = superview();
  const float maxWidth = (parent ? parent->bounds().width() : 0) - kScreenMargin;
  // On a pad the width is searched for a card about as tall as it is wide; it needs room
  // beyond the narrowest dialog to search in.
  const bool searching = VELIsPadIdiom() && fitDialogToContents_ && maxWidth > minimumWidth_;
  // Starts from a power of two times 32, so that halving ends at exactly 32. A search range of 456
  // gives 456 / 16 = 28.5, whose log2 of 4.8 rounds to 5: the step is 1024, halved to 512 before
  // its first use. The logarithm needs the positive range that searching guarantees.
  float step =
      searching ? kScreenMargin * std::exp2(std::round(std::log2((maxWidth - minimumWidth_) / 16)))
                : kScreenMargin;
  float trialWidth = maxWidth;
  Size result;
  while (true) {
    const float width = fitDialogToContents_ ? trialWidth : size.width;
    // The width is set before the reload so that the rows are measured for it; only then is the
    // content height valid and used as the table's height.
    tableView_->setFrame({tableView_->frame().origin, {width, size.height}});
    tableView_->reloadData();
    tableView_->setFrame({tableView_->frame().origin, {width, tableView_->contentSize().height}});
    const auto lines = makeLines();
    if (fitDialogToContents_) {
      // A trial width may fall below the minimum, but lines are never measured narrower than the
      // dialog can be.
      const float measureWidth = std::max(width, minimumWidth_);
      const Size measured = measureLines(lines, {measureWidth, size.height});
      result = {std::max(measured.width, minimumWidth_), measured.height};
    } else {
      result = {size.width, measureLines(lines, {width, size.height}).height};
    }
    if (!searching) break;
    if (step > kScreenMargin) step /= 2;
    // Moving up by a large step would make the card wider than the screen's margin allows.
    trialWidth = std::min(trialWidth + (result.height < result.width ? -step : step), maxWidth);
    // Narrowing goes on until the card is at least as tall as it is wide or has reached the
    // minimum width. Widening goes on only while the step is above 32, so the two can't alternate
    // forever.
    const bool tooShort = result.height < result.width && result.width != minimumWidth_;
    const bool tooTall =
        result.height > result.width && step > kScreenMargin && result.width < maxWidth;
    // A card whose content stays wider than the narrowest width would shrink forever.
    if ((!tooShort && !tooTall) || trialWidth <= 0) break;
  }
  // This is the size last measured; the final change to trialWidth is not used.
  return result;
}

Size VELDialogView::measureLines(std::vector<Entry> lines, Size size) const {
  // Measured apart so that the dialog's own lines change only when it is laid out.
  measurer_->setLines(std::move(lines));
  return measurer_->sizeThatFits(size);
}

// Const for callers only: the call can reorder actions_, changes the table's frame and updates
// hidden flags.
Size VELDialogView::sizeThatFits(Size size) const {
  // Measuring settles the button arrangement, which is part of the dialog's state.
  return const_cast<VELDialogView*>(this)->calculateSizeWithProposedSize(size);
}

void VELDialogView::layoutSubviews() {
  auto lines = makeLines();
  if (lines != this->lines()) setLines(std::move(lines));
  // Asked before the lines are placed, because the measurement inside changes the table's frame
  // and would disturb a finished layout.
  const bool horizontally = considerButtons_ && shouldLayoutButtonsHorizontally();
  // Sized before the lines are placed in it: resized after, it would stretch the full-width
  // dividers (which resize with it) by the change a second time.
  scrollView_->setFrame(bounds());
  VELMultiLineView::layoutSubviews();
  if (shouldDrawButtonDividers_) placeDividers(horizontally);
  // Has to come before the content height is taken, since wrapped titles can make buttons taller.
  updateActionButtonSizes();
  float contentHeight = 0;
  for (const auto& subview : scrollView_->subviews()) {
    if (subview->alpha() > 0) contentHeight = std::max(contentHeight, subview->frame().maxY());
  }
  scrollView_->setContentSize({scrollView_->bounds().width(), contentHeight});
  // Touches are delayed only if there is something to scroll; otherwise buttons react at once.
  scrollView_->setDelaysContentTouches(contentHeight > scrollView_->bounds().height());
  // Changes the buttons' x and width but keeps their top and height, so the content height set
  // above stays right.
  if (horizontally) placeButtonsInRow();
  // Needs the final label widths, so it follows all placing of buttons. Wrapping labels take more
  // lines instead of a smaller font.
  if (!shouldWrapButtonsLabels_) adjustFontForActionButtons();
  // Comes last because the code above counts x from the left.
  if (vel_shouldRelayoutSubviewsForRTL()) vel_relayoutSubviewsForRTL(*scrollView_);
}

// Takes all dividers out and puts back those the arrangement uses. For three buttons in a row
// these are the horizontal divider of action 0 and the vertical ones of actions 0 and 1; the last
// action's vertical divider is never shown.
void VELDialogView::placeDividers(bool horizontally) {
  for (std::size_t index = 0; index < actions_.size(); ++index) {
    const auto& action = actions_[index];
    if (action.horizontalDivider) action.horizontalDivider->removeFromSuperview();
    if (action.verticalDivider) action.verticalDivider->removeFromSuperview();
    // In a row the first action's horizontal divider is the line above the whole row.
    const auto& shown =
        horizontally && index > 0 ? actions_[index - 1].verticalDivider : action.horizontalDivider;
    if (shown) scrollView_->addSubview(shown);
  }
}

void VELDialogView::updateActionButtonSizes() {
  const float available = bounds().width() - (useFullWidthButtons_ ? 0 : 40);
  for (const auto& action : actions_) {
    // The unlimited height lets a wrapped title take as many lines as it needs at the available
    // width.
    const Size fitted = action.button->sizeThatFits({available, FLT_MAX});
    const float width = useFullWidthButtons_ ? available : std::min(available, fitted.width);
    action.button->setFrame({action.button->frame().origin, {width, fitted.height}});
  }
}

void VELDialogView::placeButtonsInRow() {
  const auto count = actions_.size();
  if (count == 0) return;
  float dividers = 0;
  // The last button has no divider to its right, so its own is not counted.
  for (std::size_t index = 0; index + 1 < count; ++index) {
    if (actions_[index].verticalDivider)
      dividers += actions_[index].verticalDivider->frame().width();
  }
  // Rounded down to keep edges on whole points: 300 wide with one divider of 1 gives 149 per
  // button. They start at 0 and 150, with the divider at 149, and one point stays free at the
  // right.
  const float width = std::floor((bounds().width() - dividers) / static_cast<float>(count));
  float x = 0;
  for (const auto& action : actions_) {
    const Rect frame = action.button->frame();
    action.button->setFrame({x, frame.minY(), width, frame.height()});
    x += width;
    if (action.verticalDivider) {
      const float dividerWidth = action.verticalDivider->frame().width();
      action.verticalDivider->setFrame({x, frame.minY(), dividerWidth, frame.height()});
      x += dividerWidth;
    }
  }
}

// Gives all buttons the smallest size that any title needs, so they look alike. withSize changes
// only the size, so default buttons keep their medium weight.
void VELDialogView::adjustFontForActionButtons() {
  float size = dialogButtonFont().pointSize();
  for (const auto& action : actions_) size = std::min(size, fontSizeForButton(*action.button));
  for (const auto& action : actions_) {
    const auto& label = action.button->titleLabel();
    label->setFont(label->font().withSize(size));
  }
}

float VELDialogView::fontSizeForButton(const Button& button) const {
  const float base = dialogButtonFont().pointSize();
  const auto title = button.currentTitle();
  // Nothing to measure: the base size.
  if (!title || title->empty()) return base;
  const auto& label = *button.titleLabel();
  float actual = base;
  // Called for the size written to actual, not for the returned measure. With both the base and
  // the minimum at 16 there is no room to shrink; that takes a larger button font or a lower
  // minimum.
  sizeWithFont(*title, label.font().withSize(base),
               VELDialogResources::dialogButtonMinimumFontSize(), &actual, label.bounds().width(),
               label.lineBreakMode());
  return std::min(base, actual);
}

// The image is requested for the button's current height, as wrapped titles make buttons differ in
// height.
void VELDialogView::actionButtonDidPress(Button& button) const {
  button.setBackgroundImage(resources().highlightedBackgroundForHeight(button.bounds().height()),
                            ControlStateNormal);
}

void VELDialogView::actionButtonDidRelease(Button& button) const {
  button.setBackgroundImage(nullptr, ControlStateNormal);
}

void VELDialogView::actionButtonDidTap(const Button& button) const {
  for (const auto& action : actions_) {
    if (action.button.get() != &button) continue;
    // A copy: the block may dismiss the dialog and drop its actions.
    const auto block = action.block;
    // An action without a block is allowed; tapping its button then does nothing here.
    if (block) block();
    // Leaves at once, because the block may have changed actions_ and the loop's iterator may no
    // longer be valid.
    return;
  }
}

bool VELDialogView::attributedLabelDidSelectTextCheckingResult(LMAttributedLabel& /*label*/,
                                                               const TextCheckingResult& result,
                                                               Point /*point*/) {
  // Results without a URL are ignored, as are taps when no callback is set.
  if (linkDidTap_ && result.url()) linkDidTap_(*result.url());
  return true;
}

std::optional<bool> VELDialogView::attributedLabelShouldPresentActionSheet(
    LMAttributedLabel& /*label*/, ActionSheet& /*actionSheet*/,
    const TextCheckingResult& /*result*/, Point /*point*/) {
  // The label's own action sheet is allowed only if no callback handles the link, so a tap doesn't
  // lead to both.
  return !linkDidTap_;
}

std::optional<float> VELDialogView::heightForRowAtIndexPath(TableView& tableView,
                                                            IndexPath indexPath) {
  const auto model = std::dynamic_pointer_cast<LMTableViewModel>(tableView.dataSource());
  // Row heights come from the model's cell classes. A data source of another type, or none, gives
  // rows of height 0.
  if (!model) return 0.0f;
  return LMCellFactory::classHeightForRowAtIndexPath(tableView, indexPath, *model);
}

bool VELDialogView::willDisplayCell(TableView& /*tableView*/, TableViewCell& cell,
                                    IndexPath /*indexPath*/) {
  // Made anew each time a cell is about to be shown, because the image has to match the height the
  // cell has at that moment.
  const auto background = View::make<ImageView>();
  background->setImage(
      resources().highlightedBackgroundForHeight(cell.contentView()->bounds().height()));
  cell.setSelectedBackgroundView(background);
  return true;
}
