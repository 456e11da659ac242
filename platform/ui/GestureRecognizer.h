#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gfx/Point.h"
#include "platform/ui/Observable.h"
#include "platform/ui/Touch.h"

namespace platform {

class GestureArena;
class GestureRecognizer;
class View;

// Ended and Recognized are the same state: a discrete gesture recognizes by ending.
enum class GestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed };
inline constexpr GestureRecognizerState kGestureRecognizerStateRecognized =
    GestureRecognizerState::Ended;

// Optional questions: an empty answer means "not implemented" and takes the default.
class GestureRecognizerDelegate {
 public:
  virtual ~GestureRecognizerDelegate() = default;
  virtual std::optional<bool> gestureRecognizerShouldBegin(GestureRecognizer& /*recognizer*/) {
    return std::nullopt;
  }
  virtual std::optional<bool> gestureRecognizerShouldReceiveTouch(GestureRecognizer& /*recognizer*/,
                                                                  const Touch& /*touch*/) {
    return std::nullopt;
  }
  virtual std::optional<bool> gestureRecognizerShouldRecognizeSimultaneously(
      GestureRecognizer& /*recognizer*/, GestureRecognizer& /*other*/) {
    return std::nullopt;
  }
  // Failure requirements decided per pair, as requireGestureRecognizerToFail would set them:
  // whether the recognizer waits for the other to fail, and whether the other waits for it.
  virtual std::optional<bool> gestureRecognizerShouldRequireFailureOf(
      GestureRecognizer& /*recognizer*/, GestureRecognizer& /*other*/) {
    return std::nullopt;
  }
  virtual std::optional<bool> gestureRecognizerShouldBeRequiredToFailBy(
      GestureRecognizer& /*recognizer*/, GestureRecognizer& /*other*/) {
    return std::nullopt;
  }
};

// Watches the touches of its view and turns them into a gesture. Subclasses feed the touch
// methods and move the state with setState(); the window's arena settles which of the
// recognizers on a touch may recognize.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  using Action = std::function<void(GestureRecognizer&)>;

  GestureRecognizer() = default;
  virtual ~GestureRecognizer() = default;
  GestureRecognizer(const GestureRecognizer&) = delete;
  GestureRecognizer& operator=(const GestureRecognizer&) = delete;

  void addAction(Action action) { actions_.push_back(std::move(action)); }

  GestureRecognizerState state() const { return state_.get(); }
  // Told of every change of state, failures and resets included, before the actions run.
  ObservationToken observeState(std::function<void(GestureRecognizerState)> observer) {
    return state_.observe(
        [observer = std::move(observer)](GestureRecognizerState state) { observer(state); });
  }
  std::shared_ptr<View> view() const { return view_.lock(); }

  bool isEnabled() const { return enabled_; }
  // Disabling a recognizer in the middle of its gesture cancels it (or fails it while possible).
  void setEnabled(bool enabled);
  // While this recognizer is possible its touches reach their view only after this many
  // seconds (or when they end); if it recognizes first the view never sees them. Empty: at once.
  virtual std::optional<double> touchesBeganDelay() const { return std::nullopt; }
  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
  // While this recognizer may still recognize, the view's touches are held back: their
  // beginnings and moves (off by default) and their ends (on by default). A failure hands the
  // held ones over; recognizing drops them (and cancels the view's touches, if it cancels).
  bool delaysTouchesBegan() const { return delaysTouchesBegan_; }
  void setDelaysTouchesBegan(bool delays) { delaysTouchesBegan_ = delays; }
  bool delaysTouchesEnded() const { return delaysTouchesEnded_; }
  void setDelaysTouchesEnded(bool delays) { delaysTouchesEnded_ = delays; }

  void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }

  // This recognizer waits for the other to fail before it recognizes, and fails if it does.
  void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);
  // Set with the call above or by either delegate.
  bool requiresToFail(GestureRecognizer& other);

  // Subclassing: whether recognizing this stops the other, and whether the other recognizing
  // stops this; both must agree for one to exclude the other.
  virtual bool canPreventGestureRecognizer(const GestureRecognizer& /*other*/) const {
    return true;
  }
  virtual bool canBePreventedByGestureRecognizer(const GestureRecognizer& /*other*/) const {
    return true;
  }
  // Subclassing: a recognizer still possible after every finger lifted, which expects more
  // touches (a tap of several taps), keeps the touch sequence open.
  virtual bool awaitsMoreTouches() const { return false; }
  // Asked of a recognizer awaiting more touches before a new touch joins; false fails it.
  virtual bool continuesWithTouch(const Touch& /*touch*/) const { return true; }

  // The centroid of the tracked touches.
  Point locationInView(const View* view) const;
  // One tracked touch, in the order they came down.
  Point locationOfTouch(std::size_t index, const View* view) const;
  std::size_t numberOfTouches() const { return touches_.size(); }

  virtual void touchesBegan(const TouchSet& touches, const Event& event);
  virtual void touchesMoved(const TouchSet& touches, const Event& event);
  virtual void touchesEnded(const TouchSet& touches, const Event& event);
  virtual void touchesCancelled(const TouchSet& touches, const Event& event);
  // Back to Possible with nothing tracked, after the gesture is over.
  virtual void reset();

  // Platform use.
  void attachToView(const std::shared_ptr<View>& view) { view_ = view; }
  void joinArena(const std::shared_ptr<GestureArena>& arena) { arena_ = arena; }
  void leaveArena() { arena_.reset(); }
  // Sets the state without asking the arena, and tells the actions where the state says so.
  void applyState(GestureRecognizerState state);
  bool isWaitingToRecognize() const { return pendingState_.has_value(); }
  std::optional<GestureRecognizerState> takePendingState();
  void setPendingState(GestureRecognizerState state) { pendingState_ = state; }
  const TouchSet& trackedTouches() const { return touches_; }

 protected:
  // The subclass's request; the arena may defer or refuse it.
  void setState(GestureRecognizerState state);
  void ignoreTouch(const Touch& touch);

 private:
  void sendActions();

  std::vector<Action> actions_;
  std::weak_ptr<View> view_;
  std::weak_ptr<GestureArena> arena_;
  std::weak_ptr<GestureRecognizerDelegate> delegate_;
  std::vector<std::weak_ptr<GestureRecognizer>> requiredToFail_;
  TouchSet touches_;
  Observable<GestureRecognizerState> state_{GestureRecognizerState::Possible};
  std::optional<GestureRecognizerState> pendingState_;
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
  bool delaysTouchesBegan_ = false;
  bool delaysTouchesEnded_ = true;
};

}  // namespace platform
