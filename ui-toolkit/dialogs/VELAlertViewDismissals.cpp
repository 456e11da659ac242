/*
 * Turns an alert's delegate call into a one-shot handler: listen wraps the handler in a listener,
 * keeps it and sets it as the delegate.
 */
#include "ui-toolkit/dialogs/VELAlertViewDismissals.h"

#include <utility>

#include "ui-toolkit/dialogs/VELAlertView.h"
#include "ui-toolkit/dialogs/VELAlertViewDelegate.h"

class VELAlertViewDismissals::Listener : public VELAlertViewDelegate {
 public:
  explicit Listener(Handler handler) : handler_(std::move(handler)) {}
  using VELAlertViewDelegate::alertViewDidDisappear;
  void alertViewDidDisappear(VELAlertView& /*alertView*/, bool cancelAction) override {
    // Emptying handler_ first makes a second call do nothing, and the local copy outlives this
    // listener should the handler call listen, which erases it.
    if (const auto run = std::exchange(handler_, nullptr)) run(cancelAction);
  }
  bool hasRun() const { return !handler_; }

 private:
  Handler handler_;
};

VELAlertViewDismissals::VELAlertViewDismissals() = default;
VELAlertViewDismissals::~VELAlertViewDismissals() = default;

void VELAlertViewDismissals::listen(VELAlertView& alert, Handler handler) {
  // An empty handler counts as run, so its listener goes at the next listen.
  std::erase_if(listeners_, [](const auto& listener) { return listener->hasRun(); });
  listeners_.push_back(std::make_shared<Listener>(std::move(handler)));
  alert.setDelegate(listeners_.back());
}
