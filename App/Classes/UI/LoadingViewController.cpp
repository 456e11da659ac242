#include "App/Classes/UI/LoadingViewController.h"

#include "App/Classes/UI/LoadingView.h"
#include "platform/core/Assert.h"
#include "platform/core/DispatchQueue.h"

LoadingViewController::LoadingViewController(std::optional<std::string> topText,
                                             std::optional<std::string> bottomText)
    : topText_(std::move(topText)), bottomText_(std::move(bottomText)) {}

void LoadingViewController::loadView() {
  auto view = platform::View::make<LoadingView>();
  if (topText_) view->topTextView()->setText(*topText_);
  if (bottomText_) view->bottomTextView()->setText(*bottomText_);
  view->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                            platform::AutoresizingFlexibleHeight);
  setView(view);
}

std::shared_ptr<LoadingView> LoadingViewController::loadingView() {
  return std::static_pointer_cast<LoadingView>(view());
}

void LoadingViewController::presentInViewController(
    const std::shared_ptr<platform::ViewController>& presenter, bool animated) {
  hasCalledPresent_ = true;
  auto self = std::static_pointer_cast<LoadingViewController>(shared_from_this());
  const auto displayed = [self] {
    // Queued, so that a dismissal asked in the same turn as the presentation's end is seen.
    platform::DispatchQueue::main()->async([self] {
      self->hasBeenDisplayed_ = true;
      self->dismissIfReady();
    });
  };
  presenter->presentViewController(self, animated, displayed);
  // Refused, as the screen under it has gone: its dismissal completes at once.
  if (!presentingViewController()) displayed();
}

void LoadingViewController::dismissWithCompletion(std::function<void()> completion) {
  PLATFORM_ASSERT(hasCalledPresent_, "Dismissing without presenting");
  PLATFORM_ASSERT(!hasBeenDismissed_, "Dismissing view twice");
  hasBeenDismissed_ = true;
  completionBlock_ = std::move(completion);
  dismissIfReady();
}

void LoadingViewController::dismissIfReady() {
  if (!hasBeenDismissed_ || !hasBeenDisplayed_) return;
  // Taken away meanwhile with the screen under it (a link's screen took its place): it has gone.
  if (!presentingViewController()) {
    if (completionBlock_) completionBlock_();
    return;
  }
  dismissViewController(true, completionBlock_);
}
