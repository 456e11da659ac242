#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/NotificationToken.h"
#include "platform/core/PassKey.h"
#include "platform/gfx/Rect.h"

namespace platform {

class ActionSheet;
class Button;
class View;
class Window;

class ActionSheetDelegate {
 public:
  virtual ~ActionSheetDelegate() = default;

  // A button was pressed (on a pad, a tap beside the sheet presses the cancel index, -1 when
  // there is none); the sheet then goes away.
  virtual void actionSheetClickedButtonAtIndex(ActionSheet& /*sheet*/, std::int32_t /*index*/) {}
  // The system takes the sheet away (the application went to the background).
  virtual void actionSheetCancel(ActionSheet& /*sheet*/) {}
};

// The platform's list of choices: a title and buttons in a window above the application's. On a
// phone it rises from the bottom edge over a dimmed screen, the cancel button apart at the end;
// on a pad it stands beside the rectangle it is shown from, without the cancel button. A shown
// sheet keeps itself alive until it goes. Main thread only.
class ActionSheet : public std::enable_shared_from_this<ActionSheet> {
 public:
  static constexpr std::int32_t kNoButton = -1;
  static constexpr float kButtonHeight = 44;
  static constexpr float kMargin = 8;
  static constexpr float kPadWidth = 272;
  static constexpr double kAnimationDuration = 0.3;

  static std::shared_ptr<ActionSheet> create(std::optional<std::string> title,
                                             std::weak_ptr<ActionSheetDelegate> delegate);
  ActionSheet(PassKey<ActionSheet>, std::optional<std::string> title,
              std::weak_ptr<ActionSheetDelegate> delegate);
  ~ActionSheet();
  ActionSheet(const ActionSheet&) = delete;
  ActionSheet& operator=(const ActionSheet&) = delete;

  const std::optional<std::string>& title() const { return title_; }
  std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }

  // Returns the new button's index.
  std::int32_t addButtonWithTitle(std::string title);
  std::int32_t numberOfButtons() const { return static_cast<std::int32_t>(titles_.size()); }
  const std::string& buttonTitleAtIndex(std::int32_t index) const;
  std::int32_t cancelButtonIndex() const { return cancelButtonIndex_; }
  void setCancelButtonIndex(std::int32_t index) { cancelButtonIndex_ = index; }
  std::int32_t destructiveButtonIndex() const { return destructiveButtonIndex_; }
  void setDestructiveButtonIndex(std::int32_t index) { destructiveButtonIndex_ = index; }

  // In the view's window: on a phone from the bottom edge, on a pad in the middle of the view.
  void showInView(const std::shared_ptr<View>& view, bool animated = true);
  // On a pad beside the rectangle (in the view's bounds); on a phone as showInView.
  void showFromRect(const Rect& rect, const std::shared_ptr<View>& view, bool animated = true);
  // Takes the sheet away without telling the delegate.
  void dismissWithClickedButtonIndex(std::int32_t index, bool animated);
  bool isVisible() const { return window_ != nullptr; }
  // The window showing the sheet while it is visible.
  const std::shared_ptr<Window>& window() const { return window_; }

 private:
  void show(const std::shared_ptr<View>& view, std::optional<Rect> rect, bool animated);
  std::shared_ptr<View> makeSheet(float width, bool withCancel);
  std::shared_ptr<Button> makeButton(std::int32_t index, float width);
  Rect padFrame(Size size, const Rect& anchor, const Rect& bounds) const;
  void press(std::int32_t index);
  void cancelForBackground();

  std::optional<std::string> title_;
  std::weak_ptr<ActionSheetDelegate> delegate_;
  std::vector<std::string> titles_;
  std::int32_t cancelButtonIndex_ = kNoButton;
  std::int32_t destructiveButtonIndex_ = kNoButton;
  std::shared_ptr<Window> window_;
  std::shared_ptr<View> sheet_;
  std::shared_ptr<ActionSheet> keptAlive_;
  NotificationToken backgroundObserver_;
};

}  // namespace platform
