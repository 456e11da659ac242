#pragma once

#include <memory>
#include <string>

#include "Shared/Feedback/Classes/VSHToastPresenter.h"
#include "platform/core/Timer.h"
#include "platform/text/Font.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// The height of one line of text in the font.
float vxt_lineHeight(const platform::Font& font);

// A short message in a rounded dark box above the key window's content, at the bottom of the
// screen or in its centre, turned with the interface. One box serves the whole process: a new
// message replaces the one shown and restarts the hide time. Main thread only.
class VSHToast : public platform::View, public VSHToastPresenter {
 public:
  static constexpr float kFontSize = 13;
  static constexpr float kBottomMargin = 50;
  static constexpr double kFadeOutDuration = 0.5;
  static constexpr double kTodoDuration = 1.5;

  // The shared box, made on first use.
  static std::shared_ptr<VSHToast> toast();
  // On the shared box; VSHToastPresenter::showToast is the bottom toast without a spinner.
  static void showCenteredToast(const std::string& text, double seconds);
  // Stays until hidden.
  static void showToastWithSpinner(const std::string& text);
  static void hideToast();
  static void showTodo();
  // The one hide timer of all toasts; an earlier, different timer is invalidated first.
  static void setToastHideTimer(std::shared_ptr<platform::Timer> timer);

  // At the bottom, without a spinner.
  void showToast(const std::string& message, double seconds) override;
  void showMessage(const std::string& text, double seconds, bool showIndicator, bool isCentered);
  // Fades out; the box stays in its window until the next message.
  void hide();

  const std::shared_ptr<platform::Label>& messageLabel() const { return message_; }
  const std::shared_ptr<platform::ActivityIndicatorView>& spinner() const { return spinner_; }

 protected:
  void didSetUp() override;

 private:
  std::shared_ptr<platform::Label> message_;
  std::shared_ptr<platform::ActivityIndicatorView> spinner_;
};
