#include "App/Classes/Main/AppHalcrestAlertPresenter.h"

#include <utility>

#include "App/Classes/UI/AppResources.h"
#include "ui-toolkit/dialogs/VELAlertView.h"
#include "ui-toolkit/dialogs/VELAlertViewDelegate.h"

// Runs the cancel once: from the button, or when the alert goes as a cancel without a press.
class AppHalcrestAlertPresenter::CancelListener : public VELAlertViewDelegate {
 public:
  explicit CancelListener(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  using VELAlertViewDelegate::alertViewDidDisappear;
  void alertViewDidDisappear(VELAlertView& /*alertView*/, bool cancelAction) override {
    gone_ = true;
    if (cancelAction) cancel();
  }
  void cancel() {
    if (const auto run = std::exchange(cancel_, nullptr)) run();
  }
  bool isGone() const { return gone_; }

 private:
  std::function<void()> cancel_;
  bool gone_ = false;
};

AppHalcrestAlertPresenter::AppHalcrestAlertPresenter() = default;
AppHalcrestAlertPresenter::~AppHalcrestAlertPresenter() = default;

void AppHalcrestAlertPresenter::showSettingsSavingError(std::function<void()> cancel,
                                                        std::function<void()> retry) {
  std::erase_if(listeners_, [](const auto& listener) { return listener->isGone(); });
  const auto listener = std::make_shared<CancelListener>(std::move(cancel));
  listeners_.push_back(listener);
  auto alert = VELAlertView::errorDialogWithDefaultAcknowledgeAction(false);
  alert->setDelegate(listener);
  alert->setTitle(AppLocalizedString("HALCREST_SETTINGS_SAVING_ERROR"));
  alert->addTitle(AppLocalizedString("HALCREST_CANCEL_BUTTON"),
                  VELModalView::Action([weak = std::weak_ptr(listener)] {
                    if (const auto listener = weak.lock()) listener->cancel();
                  }));
  alert->addTitle(AppLocalizedString("HALCREST_RETRY_BUTTON"),
                  VELModalView::Action(std::move(retry)));
  alert->setKeyRoles({VELAlertView::KeyRole::Cancel, VELAlertView::KeyRole::TryAgain});
  alert->show();
}
