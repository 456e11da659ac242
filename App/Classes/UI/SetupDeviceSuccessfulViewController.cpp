/*
 * Picks the closing page of a set-up from its numeric result and answers the taps on it. loadView
 * records the end of the set-up, builds the page and names this controller as the target of its
 * buttons. A tap comes back as an action name, which canPerformAction accepts and performAction
 * turns into a didTap method, so a new action has to be added to both. The sidebar button is the
 * exception: its action is passed on instead of handled.
 */
#include "App/Classes/UI/SetupDeviceSuccessfulViewController.h"

#include "App/Classes/App/AppDelegate.h"
#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/SetupDeviceSuccessfulView.h"
#include "App/Classes/UI/SetupDeviceUnsuccessfulView.h"
#include "App/Classes/UI/SetupScreenSupport.h"
#include "internal/AppUISupport.h"
#include "platform/core/Assert.h"
#include "platform/core/Clock.h"

SetupDeviceSuccessfulViewController::SetupDeviceSuccessfulViewController(
    std::shared_ptr<SetupSession> session, int result)
    : session_(std::move(session)), result_(result) {
  // Checked here because loadView and didTapLearnMoreAboutError run later, and loadView
  // dereferences the session without a test.
  PLATFORM_ASSERT(session_ != nullptr, "Setup session shouldn't be nil");
  title.set(AppLocalizedString("SETUP_COMPLETE_TITLE"));
  navigationItem.set(std::make_shared<platform::NavigationItem>());
}

void SetupDeviceSuccessfulViewController::loadView() {
  // shared_from_this needs a shared_ptr that already owns the controller, so the targets cannot be
  // set in the constructor.
  const auto self = shared_from_this();
  auto sidebar = std::make_shared<platform::BarButtonItem>(AppImageNamed("header_button_sidebar"),
                                                           platform::BarButtonItemStyle::Plain);
  sidebar->setTarget(self, std::string(setupscreens::kNavButtonAction));
  navigationItem.get()->setLeftBarButtonItem(sidebar);

  // Stands before the branch so that success and failure are both recorded. Each run of loadView
  // records one event.
  logSetupFinished(*session_);

  const auto touchUp = platform::ControlEventTouchUpInside;
  const auto name = session_->deviceName().value_or("");
  // This branch must return, since the assertion below rejects results 1 and 2. shownType_ stays 0
  // here, as this page has no error link to read it.
  if (result_ == SetupSession::kResultFoundByScanner ||
      result_ == SetupSession::kResultUpdateOnly) {
    auto view = platform::View::make<SetupDeviceSuccessfulView>({}, name);
    view->learnMoreButton()->addTarget(self, std::string(kLearnMoreAction), touchUp);
    view->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                              platform::AutoresizingFlexibleHeight);
    setView(view);
    return;
  }
  // The range check relies on the three failure results being consecutive numbers.
  PLATFORM_ASSERT(result_ >= SetupSession::kResultFoundByDirectQuery &&
                      result_ <= SetupSession::kResultNotFoundElsewhere,
                  platform::format("Invalid result %ld", static_cast<long>(result_)));
  // No chosen network and a network without an SSID both reach the view as an absent SSID.
  const auto& network = session_->selectedWiFiNetwork();
  auto view = platform::View::make<SetupDeviceUnsuccessfulView>(
      {}, result_, name, network ? network->ssid() : std::nullopt);
  // Read back from the view because it may change the type: result 5 without an SSID leaves
  // shownType_ at 4 while result() still returns 5.
  shownType_ = view->type();
  // The view creates one of the two buttons, so the other pointer is null and gets no target.
  if (const auto& learnMore = view->learnMoreButton())
    learnMore->addTarget(self, std::string(kLearnMoreAboutErrorAction), touchUp);
  if (const auto& finish = view->finishButton())
    finish->addTarget(self, std::string(kFinishAction), touchUp);
  view->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                            platform::AutoresizingFlexibleHeight);
  setView(view);
}

void SetupDeviceSuccessfulViewController::logSetupFinished(const SetupSession& session) {
  const auto app = setupscreens::app();
  const double now = platform::Clock::current().now();
  // The third argument is the set-up's duration: a start at 1000 and an end at 1090 log 90. Log
  // and writer are tested separately, as either may be absent.
  if (const auto& log = app->analyticsLog())
    log->addLoggingEventWithType(kSetupFinishedEvent, now, now - session.startTime(),
                                 static_cast<std::int64_t>(session.device()->uptime()), 0);
  if (const auto& writer = app->analyticsLogWriter()) writer->flush();
}

void SetupDeviceSuccessfulViewController::didTapLearnMore() {
  const auto app = setupscreens::app();
  if (const auto& log = app->analyticsLog())
    log->addLoggingEventWithType(kLearnMoreEvent, platform::Clock::current().now(), std::nullopt, 2,
                                 0);
  // Flushed before the URL is opened, so the event is handed on before the user is taken
  // elsewhere.
  if (const auto& writer = app->analyticsLogWriter()) writer->flush();
  app_ui::openURL(kLearnMoreURL);
}

void SetupDeviceSuccessfulViewController::didTapLearnMoreAboutError() {
  // Goes by the type shown, not by result_, so the help matches the message on screen. Type 3
  // opens the help URL with "?id=upnp", type 4 with "?id=apisolation"; type 5 shows no link.
  const char* id = shownType_ == SetupSession::kResultFoundByDirectQuery ? "upnp" : "apisolation";
  app_ui::openURL(std::string(kHelpURL) + "?id=" + id);
}

void SetupDeviceSuccessfulViewController::didTapFinish() {
  setupscreens::app()->transitionToInitialAppState();
}

bool SetupDeviceSuccessfulViewController::canPerformAction(
    std::string_view action, const platform::Responder* sender) const {
  return action == kLearnMoreAction || action == kLearnMoreAboutErrorAction ||
         action == kFinishAction || action == setupscreens::kNavButtonAction ||
         ViewController::canPerformAction(action, sender);
}

void SetupDeviceSuccessfulViewController::performAction(std::string_view action,
                                                        platform::Responder* sender) {
  if (action == kLearnMoreAction) return didTapLearnMore();
  if (action == kLearnMoreAboutErrorAction) return didTapLearnMoreAboutError();
  if (action == kFinishAction) return didTapFinish();
  // The bar button targets this controller, so canPerformAction has to accept the action even
  // though a responder further up is meant to handle it.
  if (action == setupscreens::kNavButtonAction) {
    setupscreens::sendUpResponderChain(*this, action);
    return;
  }
  ViewController::performAction(action, sender);
}
