#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

class LoadingView;

// The full-screen waiting page that device screens show over themselves while a request runs.
// One controller per piece of work: present it once, dismiss it once, drop it. A dismissal
// asked before the page is fully on screen waits for the presentation to finish.
class LoadingViewController : public platform::ViewController {
 public:
  LoadingViewController(std::optional<std::string> topText, std::optional<std::string> bottomText);

  void loadView() override;

  void presentInViewController(const std::shared_ptr<platform::ViewController>& presenter,
                               bool animated = true);
  // completion runs after the page has gone (at once where it went with the screen under it).
  void dismissWithCompletion(std::function<void()> completion);

  bool hasCalledPresent() const { return hasCalledPresent_; }
  bool hasBeenDisplayed() const { return hasBeenDisplayed_; }
  bool hasBeenDismissed() const { return hasBeenDismissed_; }
  std::shared_ptr<LoadingView> loadingView();

 private:
  void dismissIfReady();

  std::optional<std::string> topText_;
  std::optional<std::string> bottomText_;
  bool hasCalledPresent_ = false;
  bool hasBeenDisplayed_ = false;
  bool hasBeenDismissed_ = false;
  std::function<void()> completionBlock_;
};
