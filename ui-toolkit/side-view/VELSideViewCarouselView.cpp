/*
 * Shows the profiles of a data source as a strip that the user turns by dragging or by tapping an
 * avatar. Items sit in carouselItemsByLocation_ and are made on demand from selectedProfileIndex_
 * and profileCount_, so both must be current before a location is looked up. Taps and animated
 * selections build transitions with transitionsWithShift() and hand them to performTransitions(),
 * which rewrites the map, updates the selection and animates. A drag tweens such transitions by
 * hand first, then settles through performTransitions() as well. Negative shifts move the strip
 * left, towards later profiles.
 */
#include "ui-toolkit/side-view/VELSideViewCarouselView.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "ui-toolkit/panels/VELPanelPanGestureRecognizer.h"
#include "ui-toolkit/panels/VELPanelResources.h"

namespace {

constexpr std::int32_t kNotFound = INT32_MAX;
constexpr float kChevronSide = 44;
constexpr float kChevronRightInset = 16;
constexpr float kPanDirectionSlack = 20;
constexpr float kFlickVelocity = 750;
constexpr float kCompletionThreshold = 0.66f;
constexpr double kModeChangeDuration = 0.2;
constexpr double kRotationDuration = 0.2;
constexpr double kPanSettleDuration = 0.1;

// Which drags a pan follows, decided where it began.
enum PanningDirection : std::int32_t {
  kPanNone = 0,
  kPanLeftward = 1,
  kPanRightward = 2,
  kPanBoth = 3
};

std::int32_t clampLocation(std::int32_t location) {
  return std::clamp(location, 0, 4);
}

bool sameProfile(const VELSideViewProfile& a, const VELSideViewProfile& b) {
  return &a == &b || a.sideViewProfileID() == b.sideViewProfileID();
}

}  // namespace

void VELSideViewCarouselView::setUp(const platform::Rect& frame) {
  platform::View::setUp(frame);
  setBackgroundColor(platform::Color::black());
  setClipsToBounds(true);
  // The view must not be an element itself, or the two it offers, the current item and the
  // chevron, could not be reached.
  setIsAccessibilityElement(false);

  backgroundView_ = platform::View::make<VELSideViewBackgroundContainerView>(
      {0, 0, frame.size.width, frame.size.height});
  backgroundView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                       platform::AutoresizingFlexibleHeight);
  addSubview(backgroundView_);

  chevronButton_ = VELSideViewChevronButton::chevronButton();
  chevronButton_->setAutoresizingMask(platform::AutoresizingFlexibleLeftMargin |
                                      platform::AutoresizingFlexibleTopMargin);
  chevronButton_->setAccessibilityIdentifier("VELChevronButtonAccessiblityIdentifier");
  chevronButton_->setAccessibilityLabel(
      VELPanelResources::panelAccountsButtonAccessibilityLabelString());
  const auto image = VELPanelResources::panelCarouselChevron();
  // A missing image counts as width 0. An image 20 wide starts floor(24 / 2) = 12 into the button,
  // so the button ends 4 short of our right edge and the image 16 short.
  const float imageWidth = image ? image->size().width : 0;
  const auto bounds = this->bounds();
  // Keeps the image's right edge 16 pt from ours.
  chevronButton_->setFrame({bounds.maxX() - kChevronSide -
                                (kChevronRightInset - std::floor((kChevronSide - imageWidth) / 2)),
                            bounds.maxY() - kChevronSide, kChevronSide, kChevronSide});
  addSubview(chevronButton_);

  panRecognizer_ = std::make_shared<platform::PanGestureRecognizer>();
  panRecognizer_->setMaximumNumberOfTouches(1);
  addGestureRecognizer(panRecognizer_);
}

// Needs the button and recognizer that setUp() makes, and a shared_ptr that already owns this
// view. The handlers hold the view weakly because the view owns the objects that keep them; a
// strong capture would be a cycle.
void VELSideViewCarouselView::didSetUp() {
  const auto self = std::static_pointer_cast<VELSideViewCarouselView>(shared_from_this());
  std::weak_ptr<VELSideViewCarouselView> weakSelf = self;
  chevronButton_->addHandler(
      [weakSelf](platform::Control&) {
        if (auto carousel = weakSelf.lock()) carousel->chevronTouched();
      },
      platform::ControlEventTouchUpInside);
  panRecognizer_->addAction([weakSelf](platform::GestureRecognizer& recognizer) {
    if (auto carousel = weakSelf.lock()) {
      carousel->handlePan(static_cast<platform::PanGestureRecognizer&>(recognizer));
    }
  });
  panRecognizer_->setDelegate(std::weak_ptr<platform::GestureRecognizerDelegate>(self));
}

void VELSideViewCarouselView::layoutSubviews() {
  const auto bounds = this->bounds();
  const auto outset = backgroundViewportOutset_;
  // The outset is added on every side and the extra height split evenly: with bounds 100 high, a
  // viewport height of 140 and an outset of 10, the height is 160 and y is -30. This precedes the
  // early return because the viewport can change while the bounds don't.
  const auto height = backgroundViewportHeight_ + 2 * outset;
  backgroundView_->setFrame({bounds.origin.x - outset,
                             bounds.origin.y - (height - bounds.size.height) / 2,
                             bounds.size.width + 2 * outset, height});
  backgroundView_->setNeedsLayout();
  if (bounds == lastBounds_) return;
  lastBounds_ = bounds;
  // Placing items during a drag would snap them back to rest; the drag's transitions read the new
  // bounds at their next tween.
  if (!isPanning()) updateVisibleCarouselItems();
}

// --- Properties ---

void VELSideViewCarouselView::setViewMode(std::int32_t viewMode) {
  if (viewMode == viewMode_) return;
  viewMode_ = viewMode;
  chevronButton_->setSelected(viewMode == kViewModeProfiles);
  panRecognizer_->setEnabled(viewMode == kViewModeNormal);
  chevronButton_->setHidden(viewMode == kViewModeSwitchingDisabled);
  for (const auto& [location, item] : carouselItemsByLocation_) {
    item->setEnabled(itemShouldBeEnabled(*item));
  }
  std::weak_ptr<platform::View> weakSelf = shared_from_this();
  platform::View::animate(kModeChangeDuration, [weakSelf] {
    if (auto self = weakSelf.lock()) {
      std::static_pointer_cast<VELSideViewCarouselView>(self)->updateVisibleCarouselItems();
    }
  });
}

// Passes false for notification on both paths, so this call doesn't report a selection to the
// delegate. An animated change needs an old selection to turn from. A null profile keeps the
// selection and merely rebuilds the items.
void VELSideViewCarouselView::setSelectedProfile(const std::shared_ptr<VELSideViewProfile>& profile,
                                                 bool animated) {
  if (profile) {
    if (selectedProfile_ && sameProfile(*profile, *selectedProfile_)) return;
    if (animated && selectedProfile_) {
      animateTransitionToProfile(profile, false);
      return;
    }
    internalSetSelectedProfile(profile, false);
  }
  // Cached items belong to the old selected index; left in the map, carouselItemForLocation()
  // would return them again.
  carouselItemsByLocation_.clear();
  updateVisibleCarouselItems();
}

void VELSideViewCarouselView::setBackgroundViewportHeight(float height, float outset) {
  if (height == backgroundViewportHeight_ && outset == backgroundViewportOutset_) return;
  backgroundViewportHeight_ = height;
  backgroundViewportOutset_ = outset;
  setNeedsLayout();
}

// --- Items ---

void VELSideViewCarouselView::reloadData() {
  updateProfileCount();
  carouselItemsByLocation_.clear();
  updateVisibleCarouselItems();
}

void VELSideViewCarouselView::reloadProfile(const VELSideViewProfile& profile) {
  // One profile can sit at several locations: with two profiles, 1 and 3 hold the same one. So
  // every match is dropped, and the visible ones are made again from the data source.
  const auto erased = std::erase_if(carouselItemsByLocation_, [&profile](const auto& entry) {
    return entry.second->profile()->sideViewProfileID() == profile.sideViewProfileID();
  });
  if (erased > 0) updateVisibleCarouselItems();
}

void VELSideViewCarouselView::updateProfileCount() {
  const auto source = dataSource();
  profileCount_ = source ? source->numberOfProfilesInSideViewContainer(*this) : 0;
  for (const auto& [location, item] : carouselItemsByLocation_) {
    item->setCarouselProfileCount(profileCount_);
  }
}

std::int32_t VELSideViewCarouselView::profileIndexForProfile(const VELSideViewProfile& profile) {
  const auto source = dataSource();
  if (!source) return kNotFound;
  for (std::int32_t index = 0; index < profileCount_; ++index) {
    const auto candidate = source->sideViewContainerProfileAtIndex(*this, index);
    if (candidate && candidate->sideViewProfileID() == profile.sideViewProfileID()) return index;
  }
  return kNotFound;
}

// The % operator keeps the sign of its left side, so the count is added before a second %: with 5
// profiles, -1 stays -1, then becomes 4. profileCount_ must be at least 1, or this divides by
// zero.
std::int32_t VELSideViewCarouselView::wrappedProfileIndex(std::int32_t index) const {
  return ((index % profileCount_) + profileCount_) % profileCount_;
}

std::int32_t VELSideViewCarouselView::profileIndexForLocation(std::int32_t location) const {
  return wrappedProfileIndex(location + selectedProfileIndex_ - 1);
}

// Reads the item's location, so setLocation() has to come first.
bool VELSideViewCarouselView::itemShouldBeEnabled(const VELSideViewCarouselItem& item) const {
  return viewMode_ == kViewModeNormal || item.location() == 1;
}

// Returns the cached item or makes and stores one; a new item is not on screen until a transition
// tweens it. Null when there are no profiles or the data source gives none for the index.
std::shared_ptr<VELSideViewCarouselItem> VELSideViewCarouselView::carouselItemForLocation(
    std::int32_t location) {
  if (profileCount_ < 1) return nullptr;
  if (const auto found = carouselItemsByLocation_.find(location);
      found != carouselItemsByLocation_.end()) {
    return found->second;
  }
  auto item = generateItemForProfileIndex(profileIndexForLocation(location));
  if (!item) return nullptr;
  item->setLocation(location);
  // Made while the profiles list is open, a small avatar must stay hidden like the others.
  item->setEnabled(itemShouldBeEnabled(*item));
  carouselItemsByLocation_[location] = item;
  return item;
}

// Stores nothing: the caller sets the location and enabled flag and keeps the item. The handler
// holds the view weakly, since the view's map can hold the item and the item its avatar.
std::shared_ptr<VELSideViewCarouselItem> VELSideViewCarouselView::generateItemForProfileIndex(
    std::int32_t index) {
  const auto source = dataSource();
  auto profile = source ? source->sideViewContainerProfileAtIndex(*this, index) : nullptr;
  if (!profile) return nullptr;
  auto item = std::make_shared<VELSideViewCarouselItem>(std::move(profile), weak_from_this());
  item->setCarouselProfileCount(profileCount_);
  std::weak_ptr<platform::View> weakSelf = weak_from_this();
  item->avatarView()->addHandler(
      [weakSelf](platform::Control& sender) {
        if (auto self = weakSelf.lock()) {
          std::static_pointer_cast<VELSideViewCarouselView>(self)->avatarTouched(
              static_cast<VELSideViewAvatarView&>(sender));
        }
      },
      platform::ControlEventTouchUpInside);
  return item;
}

void VELSideViewCarouselView::placeItemsAtLocations(std::initializer_list<std::int32_t> locations,
                                                    bool makeMissing) {
  for (const auto location : locations) {
    std::shared_ptr<VELSideViewCarouselItem> item;
    if (makeMissing) {
      item = carouselItemForLocation(location);
    } else if (const auto found = carouselItemsByLocation_.find(location);
               found != carouselItemsByLocation_.end()) {
      item = found->second;
    }
    if (!item) continue;
    // Start, target and overshoot are the same, so tween(1) sets the item at rest there, adding
    // its views if needed.
    VELSideViewCarouselItemTransition(weak_from_this(), backgroundView_, item, location, location,
                                      location)
        .tween(1);
  }
}

void VELSideViewCarouselView::updateVisibleCarouselItems() {
  placeItemsAtLocations({1, 2, 3}, true);
}

void VELSideViewCarouselView::updateNonVisibleCarouselItems() {
  placeItemsAtLocations({0, 4}, false);
}

void VELSideViewCarouselView::removeNonVisibleCarouselItems() {
  carouselItemsByLocation_.erase(0);
  carouselItemsByLocation_.erase(4);
}

// --- Transitions ---

VELSideViewCarouselView::Transitions VELSideViewCarouselView::transitionsWithShift(
    std::int32_t shift) {
  Transitions transitions;
  if (shift == 0) return transitions;
  for (std::int32_t location = 0; location <= 4; ++location) {
    // The item at the end the strip moves towards has nowhere to go. With shift -1 the rest go 1
    // to 0, 2 to 1, 3 to 2 and 4 to 3.
    if ((shift < 0 && location == 0) || (shift > 0 && location == 4)) continue;
    auto item = carouselItemForLocation(location);
    if (!item) continue;
    const auto to = clampLocation(location + shift);
    auto transition = std::make_shared<VELSideViewCarouselItemTransition>(
        weak_from_this(), backgroundView_, std::move(item), location, to,
        clampLocation(to + shift));
    transition->tween(0);
    transitions.push_back(std::move(transition));
  }
  if (std::abs(shift) >= 2) addEnteringTransitions(transitions, shift);
  return transitions;
}

// Profiles that come in from the edge when the strip turns by more than one step.
void VELSideViewCarouselView::addEnteringTransitions(Transitions& transitions, std::int32_t shift) {
  const auto steps = std::abs(shift);
  const auto edge = shift < 0 ? 4 : 0;
  const auto edgeProfileIndex = profileIndexForLocation(edge);
  // For shift -3 the item at 4 ends at 1, so k = 1 brings the next profile to 4 - 2 + 0 = 2 and k
  // = 2 the one after to 3. These items stay out of the map until performTransitions().
  for (std::int32_t k = 1; k <= steps - 1; ++k) {
    const auto index = wrappedProfileIndex(shift < 0 ? edgeProfileIndex + k : edgeProfileIndex - k);
    auto item = generateItemForProfileIndex(index);
    if (!item) continue;
    const auto to = clampLocation(shift < 0 ? 4 - (steps - 1) + (k - 1) : (steps - 1) - (k - 1));
    item->setLocation(edge);
    item->setEnabled(itemShouldBeEnabled(*item));
    auto transition = std::make_shared<VELSideViewCarouselItemTransition>(
        weak_from_this(), backgroundView_, std::move(item), edge, to, clampLocation(to + shift));
    transition->tween(0);
    transitions.push_back(std::move(transition));
  }
}

void VELSideViewCarouselView::performTransitions(const Transitions& transitions, bool complete,
                                                 bool shouldSelect, bool shouldNotify,
                                                 double duration) {
  // A moved-from map is valid but unspecified, so it is cleared. Items that no transition moves
  // are put back after the loop; with empty transitions that is the whole map.
  auto untouched = std::move(carouselItemsByLocation_);
  carouselItemsByLocation_.clear();
  for (const auto& transition : transitions) {
    const auto& item = transition->item();
    // Must read the old location before setLocation() changes it.
    untouched.erase(item->location());
    const auto location = complete ? transition->toLocation() : transition->fromLocation();
    item->setLocation(location);
    // Items that end at 0 or 4 leave the map here, yet live on through the captured transitions
    // until the animation is over.
    if (location != 0 && location != 4) carouselItemsByLocation_[location] = item;
  }
  for (auto& [location, item] : untouched) carouselItemsByLocation_[location] = std::move(item);

  // The map is already rebuilt, so location 1 holds the incoming profile. The selection changes
  // before the animation, and the finish call comes after it.
  if (complete && shouldSelect) {
    if (const auto current = carouselItemsByLocation_.find(1);
        current != carouselItemsByLocation_.end()) {
      internalSetSelectedProfile(current->second->profile(), shouldNotify);
    }
  }
  const float target = complete ? 1 : 0;
  std::weak_ptr<platform::View> weakSelf = weak_from_this();
  // The blocks copy the vector, so the caller may clear its own at once.
  platform::View::animate(
      duration, 0, platform::ViewAnimationOptionCurveEaseOut,
      [transitions, target] {
        for (const auto& transition : transitions) transition->tween(target);
      },
      [weakSelf, transitions, notify = complete && shouldSelect && shouldNotify](bool) {
        const auto view = weakSelf.lock();
        if (!view) return;
        auto& self = static_cast<VELSideViewCarouselView&>(*view);
        self.removeNonVisibleCarouselItems();
        if (!notify) return;
        if (const auto delegate = self.delegate())
          delegate->carouselViewDidFinishSelectingProfile(self);
      });
}

// Leaves the old selection in place if the data source doesn't have the profile, so
// selectedProfile_ and selectedProfileIndex_ change together, before the delegate is called.
void VELSideViewCarouselView::internalSetSelectedProfile(
    const std::shared_ptr<VELSideViewProfile>& profile, bool notifyDelegate) {
  if (!profile) return;
  const auto index = profileIndexForProfile(*profile);
  if (index == kNotFound) return;
  selectedProfile_ = profile;
  selectedProfileIndex_ = index;
  if (!notifyDelegate) return;
  if (const auto delegate = this->delegate()) {
    delegate->carouselViewDidSelectProfile(*this, profile, index);
  }
}

// With 5 profiles, index 3 selected and index 1 wanted, -2 wraps to 3 and the shift is -3. If the
// wanted profile is already selected the shift is 0: nothing turns, but performTransitions() still
// selects it again and, for a tap, calls the delegate.
void VELSideViewCarouselView::animateTransitionToProfile(
    const std::shared_ptr<VELSideViewProfile>& profile, bool shouldNotify) {
  if (!profile || profileCount_ < 1) return;
  const auto index = profileIndexForProfile(*profile);
  if (index == kNotFound) return;
  // Always turns towards later profiles.
  const auto shift = -wrappedProfileIndex(index - selectedProfileIndex_);
  performTransitions(transitionsWithShift(shift), true, true, shouldNotify, kRotationDuration);
}

// --- Touches ---

void VELSideViewCarouselView::chevronTouched() {
  const bool selected = !chevronButton_->isSelected();
  chevronButton_->setSelected(selected);
  const auto mode = selected ? kViewModeProfiles : kViewModeNormal;
  // setViewMode() doesn't call the delegate itself, so the tap reports the mode here, once
  // viewMode_ has changed.
  setViewMode(mode);
  if (const auto delegate = this->delegate()) delegate->carouselViewWillChangeViewMode(*this, mode);
}

void VELSideViewCarouselView::avatarTouched(const VELSideViewAvatarView& avatar) {
  animateTransitionToProfile(avatar.profile(), true);
}

std::optional<bool> VELSideViewCarouselView::gestureRecognizerShouldBegin(
    platform::GestureRecognizer& /*recognizer*/) {
  return viewMode_ == kViewModeNormal && profileCount_ > 1;
}

// A panel pan has to wait until the pan on this view has failed, so a drag the carousel accepts is
// not taken by the panel too.
std::optional<bool> VELSideViewCarouselView::gestureRecognizerShouldBeRequiredToFailBy(
    platform::GestureRecognizer& /*recognizer*/, platform::GestureRecognizer& other) {
  return dynamic_cast<VELPanelPanGestureRecognizer*>(&other) != nullptr;
}

void VELSideViewCarouselView::handlePan(platform::PanGestureRecognizer& recognizer) {
  switch (recognizer.state()) {
    case platform::GestureRecognizerState::Began:
      handlePanBegan(recognizer.locationInView(this));
      break;
    case platform::GestureRecognizerState::Changed:
      handlePanChange(recognizer.translationInView(this).x);
      break;
    case platform::GestureRecognizerState::Ended:
      handlePanEnded(recognizer.velocityInView(this).x);
      break;
    case platform::GestureRecognizerState::Cancelled:
    case platform::GestureRecognizerState::Failed:
      handlePanCancelled();
      break;
    case platform::GestureRecognizerState::Possible:
      break;
  }
}

// The start point decides the direction: up to 20 past the current avatar only rightward drags
// count, from 20 before the next avatar only leftward ones, and in between both. The distance
// between the two avatars is the drag length of one full step.
void VELSideViewCarouselView::handlePanBegan(platform::Point point) {
  const auto current = carouselItemForLocation(1);
  const auto next = carouselItemForLocation(2);
  if (!current || !next) {
    panningDirection_ = kPanNone;
    return;
  }
  const auto& currentAvatar = *current->avatarView();
  const auto& nextAvatar = *next->avatarView();
  panningTrackDistance_ = nextAvatar.center().x - currentAvatar.center().x;
  if (point.x <= currentAvatar.frame().maxX() + kPanDirectionSlack) {
    panningDirection_ = kPanRightward;
  } else if (point.x > nextAvatar.frame().minX() - kPanDirectionSlack) {
    panningDirection_ = kPanLeftward;
  } else {
    panningDirection_ = kPanBoth;
  }
}

void VELSideViewCarouselView::handlePanChange(float translationX) {
  if (panningDirection_ == kPanNone || panningTrackDistance_ == 0) return;
  // With a step of 192, a drag of 96 gives 0.5 and one of 384 gives 1 + ln 2, about 1.69. The two
  // formulas meet at 1, so nothing jumps.
  auto ratio = std::abs(translationX) / panningTrackDistance_;
  if (ratio > 1) ratio = 1 + std::log(ratio);  // rubber band beyond one step
  float value = 0;
  if (panningDirection_ == kPanLeftward) {
    value = translationX < 0 ? -ratio : 0;
  } else if (panningDirection_ == kPanRightward) {
    value = translationX > 0 ? ratio : 0;
  } else {
    value = translationX < 0 ? -ratio : ratio;
  }
  // True on the first movement and when the drag crosses its start. Dropping 0 and 4 matters on a
  // reversal: after a rightward drag, shift -1 skips location 0, and the item pulled in from there
  // would otherwise stay half-way.
  if ((value < 0 && lastPanTween_ >= 0) || (value > 0 && lastPanTween_ <= 0)) {
    removeNonVisibleCarouselItems();
    panTransitions_ = transitionsWithShift(value < 0 ? -1 : 1);
  }
  for (const auto& transition : panTransitions_) transition->tween(std::abs(value));
  lastPanTween_ = value;
}

void VELSideViewCarouselView::handlePanEnded(float velocityX) {
  // A fast release completes only if it goes the same way as the drag: velocity 900 at 0.2
  // completes, -900 at 0.2 turns back. A slow one needs more than 0.66 of a step, about 127 of
  // 192.
  const bool fast = std::abs(velocityX) >= kFlickVelocity;
  const bool complete =
      fast ? (velocityX > 0 && lastPanTween_ > 0) || (velocityX <= 0 && lastPanTween_ < 0)
           : std::abs(lastPanTween_) > kCompletionThreshold;
  handlePanComplete(complete);
}

void VELSideViewCarouselView::handlePanCancelled() {
  handlePanComplete(false);
}

// Resetting the tween to 0 makes the next drag build its own transitions. If this drag made none,
// nothing moves.
void VELSideViewCarouselView::handlePanComplete(bool complete) {
  performTransitions(panTransitions_, complete, true, true, kPanSettleDuration);
  lastPanTween_ = 0;
  panTransitions_.clear();
}

// --- Accessibility ---

std::size_t VELSideViewCarouselView::accessibilityElementCount() {
  return carouselItemsByLocation_.contains(1) ? 2 : 1;
}

const platform::AccessibilityElement* VELSideViewCarouselView::accessibilityElementAtIndex(
    std::size_t index) {
  // The current item, when there is one, comes before the chevron; without it the chevron moves up
  // to index 0.
  const auto current = carouselItemsByLocation_.find(1);
  const bool hasCurrent = current != carouselItemsByLocation_.end();
  if (hasCurrent && index == 0) return current->second.get();
  if (index == (hasCurrent ? 1U : 0U)) return chevronButton_.get();
  return nullptr;
}

std::size_t VELSideViewCarouselView::indexOfAccessibilityElement(
    const platform::AccessibilityElement& element) {
  for (std::size_t index = 0; index < accessibilityElementCount(); ++index) {
    if (accessibilityElementAtIndex(index) == &element) return index;
  }
  return kNotFound;
}
