/*
 * Ties a profile data source, a delegate and a pan recognizer into one view that keeps its items
 * in a map by location. The owner sets the data source and delegate, then calls reloadData(), then
 * setSelectedProfile(), which is the order the side view controller uses when it loads. A drag is
 * fed in as separate steps, and the transitions kept between those steps also tell whether a drag
 * is under way. The view mode is pushed in by the owner, while the user's choices travel back
 * through the delegate.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/View.h"
#include "ui-toolkit/side-view/VELSideViewAvatarView.h"
#include "ui-toolkit/side-view/VELSideViewBackgroundContainerView.h"
#include "ui-toolkit/side-view/VELSideViewCarouselItem.h"
#include "ui-toolkit/side-view/VELSideViewCarouselItemTransition.h"
#include "ui-toolkit/side-view/VELSideViewCarouselViewDelegate.h"
#include "ui-toolkit/side-view/VELSideViewChevronButton.h"

// The account strip of the side view: the selected profile large at the left, the next ones
// small at the right, dragged or tapped round to another profile. Every move runs through item
// transitions, so dragging, animating and settling share one path. Main thread only.
// Made with View::make<VELSideViewCarouselView>(frame).
class VELSideViewCarouselView : public platform::View, public platform::GestureRecognizerDelegate {
 public:
  using Transitions = std::vector<std::shared_ptr<VELSideViewCarouselItemTransition>>;

  // View modes: normal, profiles list open, account switching disabled.
  static constexpr std::int32_t kViewModeNormal = 0;
  static constexpr std::int32_t kViewModeProfiles = 1;
  // The controller passes this value directly while account switching is disabled. For the other
  // modes it converts between its own view modes and these, in both directions, so the two sets of
  // constants must not be mixed.
  static constexpr std::int32_t kViewModeSwitchingDisabled = 2;

  void setUp(const platform::Rect& frame) override;
  void didSetUp() override;
  void layoutSubviews() override;

  // Locks the weak reference, so the answer is null once the source has gone and callers have to
  // check it. Holding the returned pointer keeps the source alive while it is being used.
  std::shared_ptr<VELSideViewProfileDataSource> dataSource() const { return dataSource_.lock(); }
  // Stores the reference and loads nothing, so reloadData() has to follow before the strip
  // reflects a new source.
  void setDataSource(std::weak_ptr<VELSideViewProfileDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
  }
  std::shared_ptr<VELSideViewCarouselViewDelegate> delegate() const { return delegate_.lock(); }
  // Held weakly because the controller owns this view through its content view and is also its
  // delegate. A strong pointer here would close a cycle and neither would be freed.
  void setDelegate(std::weak_ptr<VELSideViewCarouselViewDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  std::int32_t viewMode() const { return viewMode_; }
  // On a mode change the controller calls this from inside the list's batch update, so the strip
  // and the list change together.
  void setViewMode(std::int32_t viewMode);
  // Returns a reference to the member itself. Copy the pointer before calling anything that may
  // select another profile, or the value will change underneath the caller.
  const std::shared_ptr<VELSideViewProfile>& selectedProfile() const { return selectedProfile_; }
  std::int32_t selectedProfileIndex() const { return selectedProfileIndex_; }
  // Shorthand that asks for animation. The controller uses it for the first selection too, right
  // after reloadData().
  void setSelectedProfile(const std::shared_ptr<VELSideViewProfile>& profile) {
    setSelectedProfile(profile, true);
  }
  void setSelectedProfile(const std::shared_ptr<VELSideViewProfile>& profile, bool animated);
  // The content view calls this on each layout that shows the carousel, with a height of 152 and
  // an outset of 20.
  void setBackgroundViewportHeight(float height, float outset);

  void reloadData();
  void reloadProfile(const VELSideViewProfile& profile);
  // INT32_MAX when the data source does not hold it.
  std::int32_t profileIndexForProfile(const VELSideViewProfile& profile);
  std::shared_ptr<VELSideViewCarouselItem> carouselItemForLocation(std::int32_t location);
  // Derived from the transition list instead of a separate flag, so the list has to be emptied
  // when a drag finishes or is cancelled. Otherwise this keeps answering true.
  bool isPanning() const { return !panTransitions_.empty(); }

  const std::shared_ptr<VELSideViewBackgroundContainerView>& backgroundView() const {
    return backgroundView_;
  }
  const std::shared_ptr<VELSideViewChevronButton>& chevronButton() const { return chevronButton_; }
  const std::shared_ptr<platform::PanGestureRecognizer>& panRecognizer() const {
    return panRecognizer_;
  }

  // Pan steps, as the recognizer drives them (point and translation in this view's space).
  void handlePanBegan(platform::Point point);
  // Takes the horizontal part alone, so vertical finger movement has no say in how far the items
  // travel.
  void handlePanChange(float translationX);
  void handlePanEnded(float velocityX);
  void handlePanCancelled();

  void chevronTouched();
  void avatarTouched(const VELSideViewAvatarView& avatar);
  void animateTransitionToProfile(const std::shared_ptr<VELSideViewProfile>& profile,
                                  bool shouldNotify);

  // Accessibility: the item at location 1 (when there is one), then the chevron.
  std::size_t accessibilityElementCount();
  const platform::AccessibilityElement* accessibilityElementAtIndex(std::size_t index);
  std::size_t indexOfAccessibilityElement(const platform::AccessibilityElement& element);

  std::optional<bool> gestureRecognizerShouldBegin(
      platform::GestureRecognizer& recognizer) override;
  std::optional<bool> gestureRecognizerShouldBeRequiredToFailBy(
      platform::GestureRecognizer& recognizer, platform::GestureRecognizer& other) override;

 private:
  bool itemShouldBeEnabled(const VELSideViewCarouselItem& item) const;
  std::int32_t profileIndexForLocation(std::int32_t location) const;
  std::int32_t wrappedProfileIndex(std::int32_t index) const;
  void updateProfileCount();
  std::shared_ptr<VELSideViewCarouselItem> generateItemForProfileIndex(std::int32_t index);
  void placeItemsAtLocations(std::initializer_list<std::int32_t> locations, bool makeMissing);
  void updateVisibleCarouselItems();
  void updateNonVisibleCarouselItems();
  void removeNonVisibleCarouselItems();
  Transitions transitionsWithShift(std::int32_t shift);
  void addEnteringTransitions(Transitions& transitions, std::int32_t shift);
  void performTransitions(const Transitions& transitions, bool complete, bool shouldSelect,
                          bool shouldNotify, double duration);
  void internalSetSelectedProfile(const std::shared_ptr<VELSideViewProfile>& profile,
                                  bool notifyDelegate);
  void handlePan(platform::PanGestureRecognizer& recognizer);
  void handlePanComplete(bool complete);

  std::shared_ptr<VELSideViewBackgroundContainerView> backgroundView_;
  float backgroundViewportHeight_ = 0;
  float backgroundViewportOutset_ = 0;
  platform::Rect lastBounds_;
  std::int32_t profileCount_ = 0;
  std::int32_t selectedProfileIndex_ = 0;
  // The map is ordered by key, so walking it visits items from the lowest location to the highest.
  std::map<std::int32_t, std::shared_ptr<VELSideViewCarouselItem>> carouselItemsByLocation_;
  std::int32_t panningDirection_ = 0;
  float panningTrackDistance_ = 0;
  std::shared_ptr<platform::PanGestureRecognizer> panRecognizer_;
  // Kept as a member because one set of transitions has to outlive a single pan callback and serve
  // the whole drag.
  Transitions panTransitions_;
  float lastPanTween_ = 0;
  std::shared_ptr<VELSideViewChevronButton> chevronButton_;
  std::weak_ptr<VELSideViewProfileDataSource> dataSource_;
  std::weak_ptr<VELSideViewCarouselViewDelegate> delegate_;
  std::int32_t viewMode_ = kViewModeNormal;
  std::shared_ptr<VELSideViewProfile> selectedProfile_;
};
