/*
 * Builds and lays out a navigation header: bar buttons at both ends, a title label or title view
 * between, a background and a bottom shadow, either anchored or floating with margins. Content
 * setters change the views and request a layout; layoutSubviews places the buttons first and gives
 * the title what is left between them. didSetUp must run before the setters, which use its views
 * unchecked. A change between two headers goes through the will, animate and did calls in that
 * order, because each builds on the alphas and offsets set by the one before.
 */
#include "ui-toolkit/navigation/VELUINavigationHeaderView.h"

#include <algorithm>
#include <cmath>

#include "loom/LMCore.h"
#include "platform/text/StringDrawing.h"
#include "platform/text/Utf16.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "ui-toolkit/navigation/VELUINavigationHeaderButton.h"
#include "ui-toolkit/navigation/VELUINavigationHeaderCustomView.h"
#include "ui-toolkit/navigation/VELUINavigationResources.h"

namespace {

using platform::EdgeInsets;
using platform::InterfaceOrientation;
using platform::Rect;
using platform::Size;
using Resources = VELUINavigationResources;

constexpr float kFloatingMargin = 10;
constexpr float kFloatingHeight = 40;
constexpr float kMinimumBarButtonWidth = 48;
constexpr float kMinimumTitleFontSize = 16;
constexpr double kBarButtonFadeDuration = 0.2;
constexpr double kShadowFadeDuration = 0.2;
constexpr double kMarginsDuration = 0.3;

// Without animation both callbacks run before this returns, so the caller sees the final state at
// once; with it, the completion runs later. Starting from the current state lets a fade that is
// reversed midway continue from the alpha on screen instead of jumping.
void animateOrNot(bool animated, double duration, const std::function<void()>& animations,
                  std::function<void(bool)> completion) {
  if (animated) {
    platform::View::animate(duration, 0, platform::ViewAnimationOptionBeginFromCurrentState,
                            animations, std::move(completion));
    return;
  }
  animations();
  if (completion) completion(true);
}

bool sameView(const std::shared_ptr<platform::View>& a, const std::shared_ptr<platform::View>& b) {
  return a == b;
}

}  // namespace

void VELUINavigationHeaderView::didSetUp() {
  setBackgroundColor(platform::Color::white(1));
  // Read before the views are built, because the background image and the title font chosen below
  // depend on it.
  orientation_ = LMCurrentInterfaceOrientation();
  floatingHeaderView_ = platform::View::make<platform::ImageView>(bounds());
  floatingHeaderView_->setImage(Resources::imageForFloatingHeader());
  floatingHeaderView_->setHidden(true);
  // The order of the addSubview calls is the stacking order: floating image at the back, then
  // background, then shadow, with the container and its title and buttons in front.
  addSubview(floatingHeaderView_);
  backgroundView_ = platform::View::make(bounds());
  backgroundView_->setBackgroundColor(headerBackgroundColor());
  backgroundView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                       platform::AutoresizingFlexibleHeight);
  addSubview(backgroundView_);
  bottomShadowView_ = platform::View::make<platform::ImageView>();
  bottomShadowView_->setImage(Resources::imageForNavigationBarBottomShadow());
  // The shadow takes its height from its image here. layoutBottomShadowView keeps that height and
  // replaces the rest of the frame, so the sizing has to come first.
  bottomShadowView_->sizeToFit();
  layoutBottomShadowView();
  bottomShadowView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                         platform::AutoresizingFlexibleTopMargin);
  addSubview(bottomShadowView_);
  containerView_ = platform::View::make(bounds());
  containerView_->setBackgroundColor(platform::Color::clear());
  addSubview(containerView_);
  titleLabel_ = platform::View::make<platform::Label>();
  titleLabel_->setTextAlignment(platform::TextAlignment::Center);
  titleLabel_->setBackgroundColor(platform::Color::clear());
  titleLabel_->setFont(titleFont());
  titleLabel_->setTextColor(Resources::colorForNavigationBarTitle());
  titleLabel_->setAccessibilityTraits(titleLabel_->accessibilityTraits() |
                                      platform::AccessibilityTraitHeader);
  containerView_->addSubview(titleLabel_);
  // Set to the opposite value first, since setBottomShadowHidden returns early when nothing
  // changes. The call then really hides the view.
  bottomShadowHidden_ = false;
  setBottomShadowHidden(true, false);
}

// Geometry.

bool VELUINavigationHeaderView::isPhoneLandscape() const {
  // A pad counts as not landscape here whatever its orientation, so it keeps the tall header and
  // the regular title font.
  return !LMDeviceIsPad() && (orientation_ == InterfaceOrientation::LandscapeLeft ||
                              orientation_ == InterfaceOrientation::LandscapeRight);
}

float VELUINavigationHeaderView::anchoredHeaderHeight() const {
  return isPhoneLandscape() ? 38 : 60;
}

float VELUINavigationHeaderView::heightForContainer() const {
  return showsHorizontalMargins_ ? kFloatingHeight : anchoredHeaderHeight();
}

// The top inset includes the status bar offset, so content starts below it. For bounds 320 wide
// and an offset of 20, frameForContainer gives x 10, y 30, 300 by 40 when floating, and x 0, y 20,
// 320 by 60 when anchored outside phone landscape.
EdgeInsets VELUINavigationHeaderView::insetsForContainerView() const {
  if (showsHorizontalMargins_) {
    return {statusBarOffset_ + kFloatingMargin, kFloatingMargin, 0, kFloatingMargin};
  }
  return {statusBarOffset_, 0, 0, 0};
}

Rect VELUINavigationHeaderView::frameForContainer() const {
  const auto insets = insetsForContainerView();
  return {insets.left, insets.top, bounds().width() - insets.left - insets.right,
          heightForContainer()};
}

// The floating image's frame is the container grown by these insets, so its fixed borders lie
// outside the content. Without a view or an image the insets are empty and the two frames match.
EdgeInsets VELUINavigationHeaderView::floatingHeaderCapInsets() const {
  const auto& image = floatingHeaderView_ ? floatingHeaderView_->image() : nullptr;
  return image ? image->capInsets() : EdgeInsets{};
}

platform::Font VELUINavigationHeaderView::titleFont() const {
  return isPhoneLandscape() ? Resources::fontForNavigationBarLandscapeTitle()
                            : Resources::fontForNavigationBarTitle();
}

platform::Color VELUINavigationHeaderView::headerBackgroundColor() const {
  std::shared_ptr<const platform::Image> image;
  // An offset of exactly 0 selects the small image and any other value the large one, so this
  // colour must be worked out again whenever the offset or the orientation changes.
  if (statusBarOffset_ == 0) {
    image = isPhoneLandscape() ? Resources::imageForSmallNavigationBarLandscapeBackground()
                               : Resources::imageForSmallNavigationBarBackground();
  } else {
    image = isPhoneLandscape() ? Resources::imageForLargeNavigationBarLandscapeBackground()
                               : Resources::imageForLargeNavigationBarBackground();
  }
  return image ? platform::Color::pattern(image) : platform::Color::white(1);
}

// With an offset of 20 the height is 80 anchored, 58 in phone landscape and 70 floating. The last
// is where the floating container ends: its top at 30 plus its height of 40.
Size VELUINavigationHeaderView::sizeThatFits(Size size) const {
  return {size.width, heightForContainer() + statusBarOffset_ +
                          (showsHorizontalMargins_ ? kFloatingMargin : 0)};
}

void VELUINavigationHeaderView::setStatusBarOffset(float offset) {
  // Stored first because both the background choice and the height that sizeToFit asks for read
  // it.
  statusBarOffset_ = offset;
  backgroundView_->setBackgroundColor(headerBackgroundColor());
  sizeToFit();
  setNeedsLayout();
}

void VELUINavigationHeaderView::setInterfaceOrientation(InterfaceOrientation orientation) {
  // Stored before anything else, as the font, the background and the anchored height are all
  // derived from it.
  orientation_ = orientation;
  titleLabel_->setFont(titleFont());
  backgroundView_->setBackgroundColor(headerBackgroundColor());
  setNeedsLayout();
  sizeToFit();
}

void VELUINavigationHeaderView::layoutBottomShadowView() {
  const float height = bottomShadowView_->frame().height();
  // The shadow hangs below the header: in one 80 high with no shadow offset it starts at y 80,
  // outside the bounds. Clipping the header to its bounds would make it vanish.
  bottomShadowView_->setFrame(
      {0, bounds().height() + bottomShadowOffset_, bounds().width(), height});
}

void VELUINavigationHeaderView::setBottomShadowOffset(float offset) {
  bottomShadowOffset_ = offset;
  layoutBottomShadowView();
}

void VELUINavigationHeaderView::setBottomShadowHidden(bool hidden, bool animated) {
  if (hidden == bottomShadowHidden_) return;
  // The flag keeps the caller's wish even while the header floats and shows no shadow;
  // setShowsHorizontalMargins reads it to bring the shadow back.
  bottomShadowHidden_ = hidden;
  if (!hidden && !showsHorizontalMargins_) {
    // A hidden view would not show its fade, so it is unhidden first, at alpha 0 so that it does
    // not flash.
    bottomShadowView_->setHidden(false);
    bottomShadowView_->setAlpha(0);
  }
  // The closures hold the shadow view itself and not the header, so a running fade stays valid if
  // the header goes away.
  const auto shadow = bottomShadowView_;
  const bool invisible = hidden || showsHorizontalMargins_;
  animateOrNot(
      animated, kShadowFadeDuration, [shadow, invisible] { shadow->setAlpha(invisible ? 0 : 1); },
      [shadow, invisible](bool) { shadow->setHidden(invisible); });
}

void VELUINavigationHeaderView::setShowsHorizontalMargins(bool shows, bool animated,
                                                          std::function<void()> animations,
                                                          std::function<void(bool)> completion) {
  // A request for the mode already in force ends here, and neither callback is run.
  if (shows == showsHorizontalMargins_) return;
  // Changed before the animation block, because frameForContainer and sizeThatFits read it to
  // compute the new geometry.
  showsHorizontalMargins_ = shows;
  // The view that fades in must be visible before the animation starts; the one that fades out is
  // hidden in the completion, after its fade.
  if (shows) {
    floatingHeaderView_->setHidden(false);
  } else {
    backgroundView_->setHidden(false);
    if (!bottomShadowHidden_) bottomShadowView_->setHidden(false);
  }
  // Both closures hold this pointer, so the header lives until the completion has run. The header
  // must already be owned by a shared_ptr.
  auto self = std::static_pointer_cast<VELUINavigationHeaderView>(shared_from_this());
  animateOrNot(
      animated, kMarginsDuration,
      [self, shows, animations = std::move(animations)] {
        self->floatingHeaderView_->setAlpha(shows ? 1 : 0);
        self->backgroundView_->setAlpha(shows ? 0 : 1);
        self->bottomShadowView_->setAlpha(!shows && !self->bottomShadowHidden_ ? 1 : 0);
        self->setOpaque(!shows);
        self->setBackgroundColor(shows ? platform::Color::clear() : platform::Color::white(1));
        const Rect container = self->frameForContainer();
        self->containerView_->setFrame(container);
        self->floatingHeaderView_->setFrame(
            LMRectOutsetByInsets(container, self->floatingHeaderCapInsets()));
        self->layoutBottomShadowView();
        // The caller's changes run inside the same block, so they move in step with the header.
        if (animations) animations();
        // The mode changes the height, for instance from 80 to 70 with an offset of 20 outside
        // phone landscape.
        self->sizeToFit();
      },
      [self, shows, completion = std::move(completion)](bool finished) {
        if (shows) {
          self->backgroundView_->setHidden(true);
          self->bottomShadowView_->setHidden(true);
        } else {
          self->floatingHeaderView_->setHidden(true);
        }
        if (completion) completion(finished);
      });
}

void VELUINavigationHeaderView::setTitleView(std::shared_ptr<platform::View> titleView) {
  viewControllerDidUpdateTitleView(std::move(titleView));
}

platform::TextAlignment VELUINavigationHeaderView::titleTextAlignment() const {
  return titleLabel_->textAlignment();
}

void VELUINavigationHeaderView::setTitleTextAlignment(platform::TextAlignment alignment) {
  // Other alignments are ignored, because adjustTitleToFitWidth works out a position for these two
  // alone.
  if (alignment != platform::TextAlignment::Left && alignment != platform::TextAlignment::Center) {
    return;
  }
  titleLabel_->setTextAlignment(alignment);
  setNeedsLayout();
}

// Layout.

void VELUINavigationHeaderView::layoutSubviews() {
  const Rect container = frameForContainer();
  // The container is framed first, since the button and title steps below measure against its
  // bounds.
  containerView_->setFrame(container);
  floatingHeaderView_->setFrame(LMRectOutsetByInsets(container, floatingHeaderCapInsets()));
  layoutLeftContent();
  layoutRightContent();
  // Needs both edges from the two calls above. With the left buttons ending at 118 and the right
  // ones starting at 202 the title gets 84; overlapping rows give 0 and not a negative width.
  const float width = std::max(rightContentEdge_ - leftContentEdge_, 0.0f);
  adjustTitleToFitWidth(width, leftContentEdge_);
  if (titleView_) adjustTitleViewToFitWidth(width, heightForContainer(), leftContentEdge_);
  const Rect b = bounds();
  // The background keeps its anchored height even while the header floats, so it does not change
  // shape as it fades.
  backgroundView_->setFrame(
      {b.minX(), b.minY(), b.width(), anchoredHeaderHeight() + statusBarOffset_});
  layoutBottomShadowView();
}

// Buttons fill the container's height and are at least 48 wide, however small their content is.
Size VELUINavigationHeaderView::sizeForBarButtonView(const platform::View& view) const {
  const float height = containerView_->bounds().height();
  const float width = view.sizeThatFits({kMinimumBarButtonWidth, height}).width;
  return {std::max(width, kMinimumBarButtonWidth), height};
}

void VELUINavigationHeaderView::layoutLeftContent() {
  float x = 0;
  bool edgeMost = true;
  for (const auto& view : leftBarButtons_) {
    if (auto* button = dynamic_cast<VELUINavigationHeaderButton*>(view.get())) {
      // Insets are set before the button is measured, since they count towards its fitting size.
      updateContentInsetsForHeaderButton(*button, edgeMost, true);
    }
    edgeMost = false;
    const Size size = sizeForBarButtonView(*view);
    view->setFrame({x, 0, size.width, size.height});
    x = view->frame().maxX();
  }
  // Buttons 48 and 70 wide occupy 0 to 48 and 48 to 118, leaving the edge at 118. With no buttons
  // it is 0, which the title layout treats as a case of its own.
  leftContentEdge_ = x;
}

void VELUINavigationHeaderView::layoutRightContent() {
  // The first item is the outermost, so the row grows leftwards. In a container 320 wide, buttons
  // of 48 and 70 start at 272 and 202, and the edge becomes 202.
  float x = containerView_->bounds().width();
  bool edgeMost = true;
  for (const auto& view : rightBarButtons_) {
    if (auto* button = dynamic_cast<VELUINavigationHeaderButton*>(view.get())) {
      updateContentInsetsForHeaderButton(*button, edgeMost, false);
    }
    edgeMost = false;
    const Size size = sizeForBarButtonView(*view);
    view->setFrame({x - size.width, 0, size.width, size.height});
    x = view->frame().minX();
  }
  rightContentEdge_ = x;
}

void VELUINavigationHeaderView::updateContentInsetsForHeaderButton(
    VELUINavigationHeaderButton& button, bool isEdgeMost, bool isLeft) const {
  const bool hasTitle = button.titleForState(platform::ControlStateNormal).has_value();
  const auto image = button.imageForState(platform::ControlStateNormal);
  // A title decides the style even when the button also has an image.
  if (hasTitle) {
    // Orientation alone counts here, pads included, unlike in isPhoneLandscape().
    const bool landscape = orientation_ == InterfaceOrientation::LandscapeLeft ||
                           orientation_ == InterfaceOrientation::LandscapeRight;
    // Content is inset 23 at the sides and the background 10, which leaves 13 between the
    // background's edge and the text.
    button.setContentEdgeInsets({1, 23, 1, 23});
    button.setBackgroundEdgeInsets(landscape ? EdgeInsets{5, 10, 5, 10}
                                             : EdgeInsets{10, 10, 10, 10});
  } else if (image) {
    // Centres the image on a whole point: a 25 high image in a container of 60 gets floor(17.5),
    // so 17 above and below.
    const float vertical =
        std::floor((containerView_->bounds().height() - image->size().height) / 2);
    // An image that is not outermost gets 10 instead of 15 on the side facing its outer neighbour:
    // the left side in the left row, the right side in the right row. The outermost one has 15 on
    // both sides.
    const float left = isLeft && !isEdgeMost ? 10 : 15;
    const float right = isLeft || isEdgeMost ? 15 : 10;
    button.setContentEdgeInsets({vertical, left, vertical, right});
    button.setBackgroundEdgeInsets({});
  } else {
    button.setContentEdgeInsets({});
    button.setBackgroundEdgeInsets({});
  }
}

void VELUINavigationHeaderView::adjustTitleToFitWidth(float width, float leftEdge) {
  const float containerWidth = containerView_->bounds().width();
  const float containerHeight = containerView_->bounds().height();
  // Measuring starts from the full title font each time and not from the label's own, which an
  // earlier layout may have shrunk; a title can so grow back when room returns.
  float actualSize = titleFont().pointSize();
  // Writes the size that fits into actualSize, with 16 as the minimum passed in. The width is cut
  // by 20 to leave 10 free on each side of the text.
  const Size textSize =
      platform::sizeWithFont(titleLabel_->text(), titleFont(), kMinimumTitleFontSize, &actualSize,
                             width - 20, titleLabel_->lineBreakMode());
  titleLabel_->setFont(titleFont().withSize(actualSize));
  float x = 0;
  if (titleLabel_->textAlignment() == platform::TextAlignment::Left) {
    // With no left buttons the text starts at 18, otherwise 10 past them: a left edge of 48 gives
    // 58.
    x = leftEdge == 0 ? 18 : leftEdge + 10;
  } else if (titleLabel_->textAlignment() == platform::TextAlignment::Center) {
    // Centres on the whole container and not on the gap, unless the left buttons reach too far. In
    // 320, a text 100 wide would sit at 110, but a left edge of 118 moves it to 128.
    x = std::max(leftEdge + 10, std::floor((containerWidth - textSize.width) / 2));
  }
  const float labelWidth = std::min(textSize.width, width);
  // Pulls the label back from the right buttons. With a container of 320, a left edge of 48 and a
  // width of 154, a text 120 wide is centred at 100 and would end at 220; the limit is 202, so x
  // becomes 82.
  if (x + labelWidth > leftEdge + width) x -= x + labelWidth - (leftEdge + width);
  titleLabel_->setFrame({x, 0, labelWidth, containerHeight});
}

void VELUINavigationHeaderView::adjustTitleViewToFitWidth(float width, float maxHeight,
                                                          float leftEdge) {
  // The view's own frame supplies the size it wants, so a title view must be sized before it is
  // handed over. It is limited to the gap less 20 and to the container's height.
  const Rect frame = titleView_->frame();
  const float viewWidth = std::min(width - 20, frame.width());
  const float viewHeight = std::min(maxHeight, frame.height());
  const float containerWidth = containerView_->bounds().width();
  const float containerHeight = containerView_->bounds().height();
  const float x = std::max(std::floor((containerWidth - viewWidth) / 2), leftEdge + 10);
  const float y = std::floor((containerHeight - viewHeight) / 2);
  titleView_->setFrame({x, y, viewWidth, viewHeight});
}

// Bar buttons.

std::shared_ptr<platform::View> VELUINavigationHeaderView::viewFromBarButtonItem(
    const std::shared_ptr<platform::BarButtonItem>& item) {
  // A custom view takes precedence: the item's title, image and action are not used here.
  if (auto custom = item->customView.get()) {
    auto holder = VELUINavigationHeaderCustomView::make(custom);
    // Buttons supplied as custom views get the default insets; other views keep the holder's
    // initial ones.
    if (std::dynamic_pointer_cast<platform::Button>(custom)) {
      holder->setContentEdgeInsets(defaultCustomViewContentEdgeInsets());
    }
    return holder;
  }
  auto button = platform::View::make<VELUINavigationHeaderButton>();
  button->setExclusiveTouch(true);
  button->setTitle(item->title.get(), platform::ControlStateNormal);
  button->setImage(item->image.get(), platform::ControlStateNormal);
  button->titleLabel()->setFont(Resources::fontForNavigationBarButtonTitle());
  button->setTitleColor(Resources::colorForNavigationBarButtonTitle(),
                        platform::ControlStateNormal);
  // Image buttons stay without a background, in line with updateContentInsetsForHeaderButton,
  // which gives background insets to titled buttons alone.
  if (item->title.get()) {
    LMButtonSetStateBackgroundImages(
        [](std::uint32_t state) { return Resources::imageForNavigationBarButtonBackground(state); },
        *button);
  }
  // The handler holds the item weakly, so the button does not prolong its life, and a tap after
  // the item is gone does nothing.
  std::weak_ptr<platform::BarButtonItem> weakItem = item;
  button->addHandler(
      [weakItem](platform::Control& sender) {
        if (auto tapped = weakItem.lock()) tapped->sendAction(&sender);
      },
      platform::ControlEventTouchUpInside);
  // This is a reading at build time; later changes reach the button through updateBarButton.
  button->setEnabled(item->enabled.get());
  button->setAccessibilityLabel(item->accessibilityLabel());
  button->setAccessibilityHint(item->accessibilityHint());
  if (item->accessibilityIdentifier()) {
    button->setAccessibilityIdentifier(item->accessibilityIdentifier());
  }
  return button;
}

// Views come back in the order of the items. The update methods rely on this, as they find a
// button by its item's index.
VELUINavigationHeaderView::Views VELUINavigationHeaderView::viewsFromBarButtonItems(
    const Items& items) {
  Views views;
  for (const auto& item : items) {
    auto view = viewFromBarButtonItem(item);
    view->setTag(item->tag.get());
    view->sizeToFit();
    if (item->width.get() > 0) {
      auto frame = view->frame();
      frame.size.width = item->width.get();
      view->setFrame(frame);
    }
    containerView_->addSubview(view);
    views.push_back(view);
  }
  return views;
}

VELUINavigationHeaderView::Views VELUINavigationHeaderView::replaceBarButtons(const Views& oldViews,
                                                                              const Items& items,
                                                                              bool animated) {
  // One null item makes the whole list count as empty: two good items and a null give no buttons.
  // It also keeps viewFromBarButtonItem, which does not check, from reading through null.
  const bool valid = std::ranges::all_of(items, [](const auto& item) { return item != nullptr; });
  const Views newViews = viewsFromBarButtonItems(valid ? items : Items{});
  setAlphaForViews(0, newViews);
  // This just asks for a layout later. The caller stores the returned views first, and
  // layoutSubviews then places the new row.
  setNeedsLayout();
  animateOrNot(
      animated, kBarButtonFadeDuration,
      [oldViews, newViews] {
        setAlphaForViews(0, oldViews);
        setAlphaForViews(1, newViews);
      },
      [oldViews, newViews](bool) {
        // Old buttons leave the container after their fade. Until then they are still subviews but
        // no longer in the header's list, so layout leaves them where they were.
        for (const auto& view : oldViews) {
          if (std::ranges::find(newViews, view) == newViews.end()) view->removeFromSuperview();
        }
      });
  return newViews;
}

void VELUINavigationHeaderView::setAlphaForViews(float alpha, const Views& views) {
  for (const auto& view : views) view->setAlpha(alpha);
}

void VELUINavigationHeaderView::setLeftBarButtonItems(const Items& items, bool animated) {
  leftBarButtons_ = replaceBarButtons(leftBarButtons_, items, animated);
}

void VELUINavigationHeaderView::setRightBarButtonItems(const Items& items, bool animated) {
  rightBarButtons_ = replaceBarButtons(rightBarButtons_, items, animated);
}

void VELUINavigationHeaderView::leftBarButtonItemDidUpdate(std::size_t index, const std::any& value,
                                                           const std::string& key) {
  // An index past the end is ignored, which can happen when a null item has emptied the row.
  if (!value.has_value() || key.empty() || index >= leftBarButtons_.size()) return;
  updateBarButton(*leftBarButtons_[index], value, key);
}

void VELUINavigationHeaderView::rightBarButtonItemDidUpdate(std::size_t index,
                                                            const std::any& value,
                                                            const std::string& key) {
  if (!value.has_value() || key.empty() || index >= rightBarButtons_.size()) return;
  updateBarButton(*rightBarButtons_[index], value, key);
}

// Both the key and the exact type held in the value must match; the pointer form of any_cast gives
// null on a mismatch and does not throw. A title has to arrive as optional<string>, so a plain
// string changes nothing.
void VELUINavigationHeaderView::updateBarButton(platform::View& view, const std::any& value,
                                                const std::string& key) {
  if (auto* holder = dynamic_cast<VELUINavigationHeaderCustomView*>(&view)) {
    if (key == "customView") {
      if (const auto* custom = std::any_cast<std::shared_ptr<platform::View>>(&value)) {
        holder->setCustomView(*custom);
      }
    }
  } else if (auto* button = dynamic_cast<VELUINavigationHeaderButton*>(&view)) {
    if (const auto* enabled = std::any_cast<bool>(&value); enabled && key == "enabled") {
      button->setEnabled(*enabled);
    } else if (const auto* image = std::any_cast<std::shared_ptr<const platform::Image>>(&value);
               image && key == "image") {
      button->setImage(*image, platform::ControlStateNormal);
    } else if (const auto* title = std::any_cast<std::optional<std::string>>(&value);
               title && *title && key == "title") {
      for (auto state : {platform::ControlStateNormal, platform::ControlStateHighlighted,
                         platform::ControlStateDisabled}) {
        // An attributed title has its characters replaced in place, so that its styling is not
        // lost to a plain title. The states are handled one by one because each may have its own.
        if (auto attributed = button->attributedTitleForState(state)) {
          attributed->replaceCharactersInRange({0, attributed->length()},
                                               platform::utf16FromUtf8(**title));
          button->setAttributedTitle(*attributed, state);
        } else {
          button->setTitle(**title, state);
        }
      }
    }
  }
  // New content can change the fitting size, and with it the neighbours' positions and the room
  // for the title.
  view.sizeToFit();
  setNeedsLayout();
}

// Following the screen.

void VELUINavigationHeaderView::updateWithTitle(
    const std::optional<std::string>& title,
    const std::shared_ptr<platform::NavigationItem>& navigationItem) {
  titleLabel_->setText({});
  // The old buttons go at once, without a fade, which is why replaceBarButtons is given an empty
  // old list further down.
  for (const auto& view : leftBarButtons_) view->removeFromSuperview();
  for (const auto& view : rightBarButtons_) view->removeFromSuperview();
  leftBarButtons_.clear();
  rightBarButtons_.clear();
  viewControllerDidUpdateTitle(title, navigationItem ? navigationItem->title.get() : std::nullopt);
  viewControllerDidUpdateTitleView(navigationItem ? navigationItem->titleView.get() : nullptr);
  // Without a navigation item the header shows the title with no buttons.
  if (navigationItem) {
    leftBarButtons_ = replaceBarButtons({}, navigationItem->leftBarButtonItems.get(), false);
    rightBarButtons_ = replaceBarButtons({}, navigationItem->rightBarButtonItems.get(), false);
  }
  setNeedsLayout();
}

// An empty string counts as missing: a title of "" with an item title of "Inbox" shows "Inbox".
void VELUINavigationHeaderView::viewControllerDidUpdateTitle(
    const std::optional<std::string>& title, const std::optional<std::string>& itemTitle) {
  if (title && !title->empty()) {
    titleLabel_->setText(*title);
  } else if (itemTitle && !itemTitle->empty()) {
    titleLabel_->setText(*itemTitle);
  } else {
    // A screen that takes its title back shows none, not the one it had (a page's loading
    // text, say).
    titleLabel_->setText({});
  }
  // During a title transition the titles stand at shifted positions, which a layout would reset.
  // didTransitionToHeaderView requests the layout put off here.
  if (!performingTitleTransition_) setNeedsLayout();
}

void VELUINavigationHeaderView::viewControllerDidUpdateTitleView(
    std::shared_ptr<platform::View> titleView) {
  // Passing the view already in place skips the removal, so it stays in the hierarchy.
  if (titleView_ && !sameView(titleView_, titleView)) titleView_->removeFromSuperview();
  titleView_ = std::move(titleView);
  // The label is hidden but keeps its text, and shows again once the title view is set to null.
  titleLabel_->setHidden(titleView_ != nullptr);
  if (titleView_) containerView_->addSubview(titleView_);
  if (!performingTitleTransition_) setNeedsLayout();
}

// Transition between two headers.

std::optional<VELUINavigationHeaderView::ViewPointer>
VELUINavigationHeaderView::containerViewForTransitionToHeaderView(const ViewPointer& header) {
  auto incoming = std::dynamic_pointer_cast<VELUINavigationHeaderView>(header);
  // Another kind of header gives an optional that holds a null pointer, not an empty optional.
  if (!incoming) return ViewPointer{};
  // The container is a fresh header without title or buttons. Its background is visible, while the
  // two real headers hide theirs during the change.
  auto container = platform::View::make<VELUINavigationHeaderView>(incoming->frame());
  container->setStatusBarOffset(incoming->statusBarOffset());
  return container;
}

void VELUINavigationHeaderView::setTitleVisibleAlpha(float alpha) {
  titleLabel_->setAlpha(alpha);
  if (titleView_) titleView_->setAlpha(alpha);
}

bool VELUINavigationHeaderView::willTransitionToHeaderView(const ViewPointer& header, bool isPush,
                                                           double /*duration*/) {
  auto incoming = std::dynamic_pointer_cast<VELUINavigationHeaderView>(header);
  // Returns before anything is touched, so a header of another kind leaves both sides as they
  // were.
  if (!incoming) return false;
  for (auto* h : {this, incoming.get()}) {
    h->setBackgroundColor(platform::Color::clear());
    h->backgroundView_->setHidden(true);
    h->floatingHeaderView_->setHidden(true);
  }
  // Pending layouts are settled now. The comparison below needs final frames, and a layout run
  // later would undo the shifts.
  incoming->layoutIfNeeded();
  layoutIfNeeded();
  const bool titlesDiffer =
      titleLabel_->frame() != incoming->titleLabel_->frame() ||
      titleLabel_->font().lineHeight() != incoming->titleLabel_->font().lineHeight() ||
      titleView_ != incoming->titleView_ || titleLabel_->text() != incoming->titleLabel_->text();
  // Both headers carry the flag, so a title update on either one does not request a layout midway.
  performingTitleTransition_ = titlesDiffer;
  incoming->performingTitleTransition_ = titlesDiffer;
  const float offset = titleOffsetForPush(isPush);
  if (titlesDiffer) {
    for (const auto& view :
         {std::static_pointer_cast<platform::View>(incoming->titleLabel_), incoming->titleView_}) {
      if (!view) continue;
      view->setAlpha(0);
      // The incoming title starts displaced and animateTransitionToHeaderView adds the offset
      // back. With an offset of -100, a title resting at x 110 starts at 210 and ends at 110.
      view->setFrame(view->frame().offsetBy(-offset, 0));
    }
  } else {
    // Titles that match in text, place and line height need no movement: the outgoing one is
    // hidden and the incoming one stands in its place, so the text is not drawn twice.
    titleLabel_->setHidden(true);
    if (titleView_) titleView_->setHidden(true);
  }
  setAlphaForViews(0, incoming->leftBarButtons_);
  setAlphaForViews(0, incoming->rightBarButtons_);
  if (!incoming->bottomShadowHidden_) incoming->bottomShadowView_->setAlpha(0);
  return true;
}

// Sets end values and starts no animation of its own, so movement comes from calling it within
// one. It needs the start values and the flag from willTransitionToHeaderView.
bool VELUINavigationHeaderView::animateTransitionToHeaderView(const ViewPointer& header,
                                                              bool isPush) {
  auto incoming = std::dynamic_pointer_cast<VELUINavigationHeaderView>(header);
  if (!incoming) return false;
  setAlphaForViews(1, incoming->leftBarButtons_);
  setAlphaForViews(1, incoming->rightBarButtons_);
  setAlphaForViews(0, leftBarButtons_);
  setAlphaForViews(0, rightBarButtons_);
  if (performingTitleTransition_) {
    const float offset = titleOffsetForPush(isPush);
    const auto shown = incoming->titleView_
                           ? incoming->titleView_
                           : std::static_pointer_cast<platform::View>(incoming->titleLabel_);
    shown->setAlpha(1);
    shown->setFrame(shown->frame().offsetBy(offset, 0));
    for (const auto& view : {std::static_pointer_cast<platform::View>(titleLabel_), titleView_}) {
      if (!view) continue;
      view->setAlpha(0);
      // The outgoing title moves by the same offset as the incoming one: with -100, from x 110 to
      // 10.
      view->setFrame(view->frame().offsetBy(offset, 0));
    }
  }
  if (!bottomShadowHidden_) bottomShadowView_->setAlpha(0);
  if (!incoming->bottomShadowHidden_) incoming->bottomShadowView_->setAlpha(1);
  return true;
}

bool VELUINavigationHeaderView::didTransitionToHeaderView(const ViewPointer& header, bool isPush) {
  auto incoming = std::dynamic_pointer_cast<VELUINavigationHeaderView>(header);
  if (!incoming) return false;
  for (auto* h : {this, incoming.get()}) {
    // A floating header gets back its floating image and nothing more, since a clear colour and a
    // hidden background are its normal look.
    if (h->showsHorizontalMargins_) {
      h->floatingHeaderView_->setHidden(false);
      continue;
    }
    h->setBackgroundColor(platform::Color::white(1));
    h->backgroundView_->setHidden(false);
  }
  if (performingTitleTransition_) {
    const float offset = titleOffsetForPush(isPush);
    for (const auto& view : {std::static_pointer_cast<platform::View>(titleLabel_), titleView_}) {
      if (!view) continue;
      view->setAlpha(1);
      // Takes back the shift from the animation, so the outgoing header can be shown again: x 10
      // returns to 110 with an offset of -100.
      view->setFrame(view->frame().offsetBy(-offset, 0));
    }
  }
  // Undoes the hiding done for matching titles, yet keeps the label hidden where a title view
  // stands in for it.
  titleLabel_->setHidden(titleView_ != nullptr);
  if (titleView_) titleView_->setHidden(false);
  setAlphaForViews(1, leftBarButtons_);
  setAlphaForViews(1, rightBarButtons_);
  if (!bottomShadowHidden_) bottomShadowView_->setAlpha(1);
  // Cleared on both headers so that later title updates request layouts again.
  performingTitleTransition_ = false;
  incoming->performingTitleTransition_ = false;
  // Makes up for layouts held back during the change and puts both titles at their computed
  // places.
  setNeedsLayout();
  incoming->setNeedsLayout();
  return true;
}
