/*
 * Declares a header bar that is at once a view, a listener for the screen's title and bar button
 * changes, and a partner in header-to-header animation. Screen changes arrive through the
 * updatable-header overrides; a move to another header arrives through the will, animate and did
 * overrides. The two button rows, the title view, the content edges and the transition flag are
 * one set of state behind all of these, and the inline getters read it directly.
 */
#pragma once

#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/EdgeInsets.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "ui-toolkit/navigation/VELUINavigationHeaderViewTransition.h"
#include "ui-toolkit/navigation/VELUINavigationUpdatableHeaderView.h"
#include "ui-toolkit/navigation/VELUIView.h"

// Used below only by reference, in a private method, so this declaration is enough and files that
// include this header do not pull in the button's definition.
class VELUINavigationHeaderButton;

// The default header bar above a screen: a title (label or custom title view) between left and
// right rows of bar buttons, on a background image, with an optional bottom shadow. Anchored
// (full width, room for the status bar) or floating (inset by 10 points, 40 high).
class VELUINavigationHeaderView : public platform::View,
                                  public VELUINavigationHeaderViewTransition,
                                  public VELUIView,
                                  public VELUINavigationUpdatableHeaderView {
 public:
  using Views = std::vector<std::shared_ptr<platform::View>>;

  static platform::EdgeInsets defaultCustomViewContentEdgeInsets() { return {0, 10, 0, 10}; }

  float statusBarOffset() const { return statusBarOffset_; }
  void setStatusBarOffset(float offset);
  bool showsHorizontalMargins() const { return showsHorizontalMargins_; }
  // Both callbacks default to an empty std::function, and calling an empty one throws
  // std::bad_function_call, so the body has to test each before calling it.
  void setShowsHorizontalMargins(bool shows, bool animated, std::function<void()> animations = {},
                                 std::function<void(bool)> completion = {});
  // Returns a reference to the member, so it shows the new view after setTitleView. Copy the
  // pointer to keep hold of the old view across such a change.
  const std::shared_ptr<platform::View>& titleView() const { return titleView_; }
  void setTitleView(std::shared_ptr<platform::View> titleView);
  // Unlike its neighbours this is not an inline read: the class has no alignment field, so there
  // is no second copy here to keep in step.
  platform::TextAlignment titleTextAlignment() const;
  void setTitleTextAlignment(platform::TextAlignment alignment);
  bool bottomShadowHidden() const { return bottomShadowHidden_; }
  void setBottomShadowHidden(bool hidden, bool animated);
  float bottomShadowOffset() const { return bottomShadowOffset_; }
  void setBottomShadowOffset(float offset);
  platform::InterfaceOrientation interfaceOrientation() const override { return orientation_; }
  // VELUINavigationState reaches this through a dynamic_cast to VELUIView, from
  // willAnimateRotationToInterfaceOrientation. Dropping that base class would compile there but
  // silently stop the calls.
  void setInterfaceOrientation(platform::InterfaceOrientation orientation) override;

  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::View>& containerView() const { return containerView_; }
  const std::shared_ptr<platform::ImageView>& bottomShadowView() const { return bottomShadowView_; }
  const Views& leftBarButtons() const { return leftBarButtons_; }
  const Views& rightBarButtons() const { return rightBarButtons_; }
  float leftContentEdge() const { return leftContentEdge_; }
  float rightContentEdge() const { return rightContentEdge_; }
  bool performingTitleTransition() const { return performingTitleTransition_; }

  // Geometry.
  float anchoredHeaderHeight() const;
  float heightForContainer() const;
  platform::EdgeInsets insetsForContainerView() const;
  platform::Rect frameForContainer() const;
  platform::EdgeInsets floatingHeaderCapInsets() const;
  platform::Font titleFont() const;
  platform::Color headerBackgroundColor() const;
  // The two directions mirror each other: -40 for a push and 40 for a pop, so changing one value
  // means changing the other.
  static float titleOffsetForPush(bool isPush) { return isPush ? -40 : 40; }
  // VELUINavigationState passes the container's size and uses only the height of the answer, from
  // which it takes any top and bottom insets the screen asks for.
  platform::Size sizeThatFits(platform::Size size) const override;
  void layoutSubviews() override;

  // Following the screen.
  void viewControllerDidUpdateTitle(const std::optional<std::string>& title,
                                    const std::optional<std::string>& itemTitle) override;
  void viewControllerDidUpdateTitleView(std::shared_ptr<platform::View> titleView) override;
  // The value's type is erased, so the receiver must know from the key what to cast it to. A
  // std::any_cast by value to the wrong type throws; the pointer form gives null.
  void leftBarButtonItemDidUpdate(std::size_t index, const std::any& value,
                                  const std::string& key) override;
  void rightBarButtonItemDidUpdate(std::size_t index, const std::any& value,
                                   const std::string& key) override;
  void setLeftBarButtonItems(const Items& items, bool animated) override;
  void setRightBarButtonItems(const Items& items, bool animated) override;
  void updateWithTitle(const std::optional<std::string>& title,
                       const std::shared_ptr<platform::NavigationItem>& navigationItem) override;

  // Animating into the next header.
  std::optional<ViewPointer> containerViewForTransitionToHeaderView(
      const ViewPointer& header) override;
  // The base class answers false by default, so a false from here looks to the caller just like a
  // header that does not take part.
  bool willTransitionToHeaderView(const ViewPointer& header, bool isPush, double duration) override;
  bool animateTransitionToHeaderView(const ViewPointer& header, bool isPush) override;
  bool didTransitionToHeaderView(const ViewPointer& header, bool isPush) override;

  std::shared_ptr<platform::View> viewFromBarButtonItem(
      const std::shared_ptr<platform::BarButtonItem>& item);
  // Static and given its views, so it works on either row of this header or on the rows of another
  // one.
  static void setAlphaForViews(float alpha, const Views& views);

 protected:
  void didSetUp() override;

 private:
  bool isPhoneLandscape() const;
  void layoutLeftContent();
  void layoutRightContent();
  platform::Size sizeForBarButtonView(const platform::View& view) const;
  // Const for the header only: the button comes in by non-const reference and is what gets
  // changed.
  void updateContentInsetsForHeaderButton(VELUINavigationHeaderButton& button, bool isEdgeMost,
                                          bool isLeft) const;
  void adjustTitleToFitWidth(float width, float leftEdge);
  void adjustTitleViewToFitWidth(float width, float maxHeight, float leftEdge);
  void layoutBottomShadowView();
  Views viewsFromBarButtonItems(const Items& items);
  // Takes the old row and returns the new one without knowing which side it serves. The caller
  // must store the result in the matching row field, or that field keeps the old views.
  Views replaceBarButtons(const Views& oldViews, const Items& items, bool animated);
  void updateBarButton(platform::View& view, const std::any& value, const std::string& key);
  void setTitleVisibleAlpha(float alpha);

  // Portrait holds until the first setInterfaceOrientation, so a header created in landscape has
  // to be told.
  platform::InterfaceOrientation orientation_ = platform::InterfaceOrientation::Portrait;
  std::shared_ptr<platform::ImageView> floatingHeaderView_;
  std::shared_ptr<platform::View> backgroundView_;
  std::shared_ptr<platform::ImageView> bottomShadowView_;
  std::shared_ptr<platform::View> containerView_;
  std::shared_ptr<platform::Label> titleLabel_;
  float statusBarOffset_ = 0;
  std::shared_ptr<platform::View> titleView_;
  bool showsHorizontalMargins_ = false;
  float bottomShadowOffset_ = 0;
  bool bottomShadowHidden_ = false;
  Views leftBarButtons_;
  Views rightBarButtons_;
  // Both edges start at 0.
  float leftContentEdge_ = 0;
  float rightContentEdge_ = 0;
  bool performingTitleTransition_ = false;
};
