/*
 * Moves the app from one top-level screen to the next and keeps the set-up of a device from being
 * cut short. create() wires the notifications, the Wi-Fi monitor and the logs;
 * applicationDidFinishLaunching() then makes the window, which the screen changes need. World
 * events pass through handle(), which takes a situation(), asks WorldEventRules and gives the
 * decision to carryOut(). Screen changes meet in transitionToAppState(), where appState_,
 * setupSession_ and the window's root change together. A link or a new start that comes while a
 * device is being told its settings is held until tellSetupEnd() or the next transition lets it
 * go.
 */
#include "App/Classes/App/AppDelegate.h"

#include "App/Classes/App/AppWebPages.h"
#include "SDK/Framework/Classes/PLXLogger.h"
#include "SetupLib/Source/NetworkRequest.h"
#include "SetupLib/Source/PlixLogger.h"
#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/Assert.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceInfo.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Format.h"
#include "platform/core/Url.h"
#include "platform/core/Uuid.h"
#include "platform/ui/Application.h"
#include "toolbox/VXTLogger.h"

namespace {

// The decoded value of a query parameter of the URL, if the parameter is there.
std::optional<std::string> queryValue(const std::string& url, const std::string& name) {
  const auto parsed = platform::Url::parse(url);
  if (!parsed || !parsed->query()) return std::nullopt;
  const std::string& query = *parsed->query();
  std::size_t begin = 0;
  // Walks the pairs between the '&' signs; the first match wins. For "a=1&x-source=foo" (16
  // characters) the pairs start at 0 and 4, then begin becomes 17 and the loop ends.
  while (begin <= query.size()) {
    const auto end = std::min(query.find('&', begin), query.size());
    const std::string pair = query.substr(begin, end - begin);
    const auto equals = pair.find('=');
    // Without an '=' the whole pair is the key, since substr() accepts npos as a length. Such a
    // key counts as present with an empty value, unlike an absent one, which gives nullopt.
    const auto key = platform::Url::percentDecode(pair.substr(0, equals));
    if (key == name) {
      return equals == std::string::npos ? std::string()
                                         : platform::Url::percentDecode(pair.substr(equals + 1));
    }
    begin = end + 1;
  }
  return std::nullopt;
}

}  // namespace

// Two steps, because start() and initializeLogging() need weak_from_this() and shared_from_this(),
// which work once a shared_ptr owns the object and so not in the constructor.
std::shared_ptr<AppDelegate> AppDelegate::create(Services services) {
  // Read before the services are moved into the delegate.
  auto* center = services.center;
  auto delegate =
      std::make_shared<AppDelegate>(platform::PassKey<AppDelegate>(), std::move(services));
  delegate->start(center ? *center : platform::NotificationCenter::defaultCenter());
  delegate->initializeLogging();
  return delegate;
}

std::shared_ptr<AppDelegate> AppDelegate::shared() {
  return std::dynamic_pointer_cast<AppDelegate>(platform::Application::shared()->delegate());
}

// The initialisers run in the order of the members in the class, so userAgent_ must stay declared
// before deviceManager_, whose default scanner is built with it. They read services_, as the
// parameter has been moved from by then.
AppDelegate::AppDelegate(platform::PassKey<AppDelegate>, Services services)
    : services_(std::move(services)),
      defaults_(services_.defaults ? services_.defaults : platform::UserDefaults::standard()),
      hotspot_(std::make_shared<SetupHotspotDetector>(services_.captiveNetwork)),
      userAgent_(NetworkRequest::buildUserAgentString()),
      deviceManager_(services_.deviceManager ? services_.deviceManager
                                             : SetupDeviceScanner::create(userAgent_)) {
  PLATFORM_ASSERT(services_.screens != nullptr, "The app needs its screen factory");
}

// Registers for the application's notifications and makes the Wi-Fi monitor, without starting it:
// that waits for the launch. The callbacks hold the delegate weakly, so that observers_ and
// wifiMonitor_, which it owns, do not keep it alive in a cycle.
void AppDelegate::start(platform::NotificationCenter& center) {
  std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
  auto observe = [&](const char* name, void (AppDelegate::*method)()) {
    observers_.push_back(center.addObserver(name, [weakSelf, method](const auto&) {
      if (const auto self = weakSelf.lock()) ((*self).*method)();
    }));
  };
  observe(platform::kApplicationWillEnterForegroundNotification,
          &AppDelegate::applicationWillEnterForeground);
  observe(platform::kApplicationDidEnterBackgroundNotification,
          &AppDelegate::applicationDidEnterBackground);
  observe(platform::kApplicationWillTerminateNotification, &AppDelegate::applicationWillTerminate);
  observe(platform::kApplicationDidBecomeActiveNotification,
          &AppDelegate::applicationDidBecomeActive);
  wifiMonitor_ = platform::WifiNetworkMonitor::create(services_.captiveNetwork,
                                                      services_.wifiCheckInterval, [weakSelf] {
                                                        if (const auto self = weakSelf.lock())
                                                          self->wifiNetworksDidChange();
                                                      });
}

plxl::PLXLAppContext AppDelegate::appContext() {
  plxl::PLXLAppContext context;
  auto& app = *context.mutable_app();
  app.set_feature(plxl::PLXLApp::Setup);
  app.set_version(platform::Bundle::main().infoString("CFBundleVersion").value_or(""));
  const auto& device = platform::DeviceInfo::current();
  auto& platformRecord = *context.mutable_platform();
  platformRecord.set_devicetype(device.isTablet() ? plxl::PLXLPlatform::Tablet
                                                  : plxl::PLXLPlatform::Phone);
  platformRecord.set_version(device.systemVersion());
  platformRecord.set_type(plxl::PLXLPlatform::Ios);
  return context;
}

// The analytics log comes first, as both the uploader and deviceSettingsChanges_ are given it.
void AppDelegate::initializeLogging() {
  analyticsLog_ = AnalyticsLog::create(appContext(), platform::Uuid::random().string());
  analyticsLogWriter_ =
      HTTPLogWriter::create(services_.logServerURL.value_or(HTTPLogWriter::defaultServerURL()),
                            userAgent_, analyticsLog_, services_.routing);
  deviceSettingsChanges_ = std::make_shared<DeviceSettingsChanges>(deviceManager_, analyticsLog_);
  // The loggers hold their delegate weakly: the app outlives its log lines, not the reverse.
  const auto self = shared_from_this();
  PLXLogger::sharedInstance().setDelegate(self);
  PlixLogger::sharedInstance().setDelegate(self);
}

// The message goes in as an argument and not as the format, so a percent sign in it is not read as
// a placeholder.
void AppDelegate::logFromFunction(const char* function, const std::string& message) {
  VXTLogger::sharedLogger()->logFuncDebug(function, "%@", message);
}

bool AppDelegate::applicationDidFinishLaunching(const LaunchOptions& options) {
  launchOptions_ = options;
  // The window must exist before either branch below, because transitionToAppState() sets its
  // root.
  window_ = services_.screens->makeWindow();
  // A launch by link opens the link's screen in place of the initial one. No panel has been made
  // yet, so appUser_ is null and the sign-in service is not asked.
  if (options.url)
    applicationOpenURL(*options.url, options.sourceApplication, options.annotation);
  else
    transitionToInitialAppState();
  window_->makeKeyAndVisible();
  wifiMonitor_->start();
  return true;
}

bool AppDelegate::applicationOpenURL(const std::string& url,
                                     const std::optional<std::string>& sourceApplication,
                                     const std::optional<platform::Json>& annotation) {
  // The sign-in service is offered the URL first, even during a set-up: a URL it takes is neither
  // held nor shown on the home screen.
  if (appUser_ && appUser_->ssoService()->applicationOpenURL(url, sourceApplication, annotation)) {
    return true;
  }
  // A device half set up loses its network at its next start: the link waits for the end, the
  // latest link for all that arrived meanwhile.
  if (isSettingUpDevice()) {
    heldLaunchURL_ = url;
    return true;
  }
  openLaunchURL(url);
  return true;
}

// All four conditions count. Once the session has a result, say 2, this is false although the
// state is still kAppStateNewDeviceSetup, and links open at once again.
bool AppDelegate::isSettingUpDevice() const {
  return appState_ == kAppStateNewDeviceSetup && setupSession_ &&
         setupSession_->isApplyingSettings() && setupSession_->result() == 0;
}

void AppDelegate::openHeldLaunchURL() {
  if (!heldLaunchURL_) return;
  const auto url = std::move(*heldLaunchURL_);
  // Emptied before the link is opened: transitionToAppState() sends its caller back to
  // tellSetupEnd() while a link is held, so a link still in place would go round in circles. The
  // move above leaves the optional engaged, hence the reset.
  heldLaunchURL_.reset();
  openLaunchURL(url);
}

// True tells the caller that the start is kept here and must not be run by it as well. A later
// start replaces one already held.
bool AppDelegate::deferStartAnew(std::function<void()> startAnew) {
  // A new start ends this run, and a device half set up loses its network at its next start.
  if (!isSettingUpDevice()) return false;
  heldStartAnew_ = std::move(startAnew);
  return true;
}

// Also called by transitionToAppState() with no end to tell, just to let go what is held. A held
// start goes before a held link and takes the link along, since the screens of this run are about
// to go.
void AppDelegate::tellSetupEnd(std::shared_ptr<SetupEndMessage> end) {
  if (heldStartAnew_) {
    // Both members are emptied as they are handed over, so that later transitions are no longer
    // diverted here.
    startAnew(std::exchange(heldStartAnew_, nullptr), std::exchange(heldLaunchURL_, std::nullopt),
              std::move(end));
    return;
  }
  // The link's screen has to be in place before the dialog is shown, or the dialog would belong to
  // the screen being replaced.
  openHeldLaunchURL();
  if (!end) return;
  // Kept so that transitionToAppState() can show the dialog again if it is still open when the
  // screen changes.
  toldSetupEnd_ = std::move(end);
  toldSetupEnd_->show();
}

// Static, and the block owns what it captures, because this delegate may be gone when the block
// runs.
void AppDelegate::startAnew(std::function<void()> start, std::optional<std::string> url,
                            std::shared_ptr<SetupEndMessage> end) {
  platform::DispatchQueue::main()->async(
      [start = std::move(start), url = std::move(url), end = std::move(end)] {
        start();
        // Looked up after start(), so that the link and the end reach the delegate installed by
        // then.
        const auto app = shared();
        if (!app) return;
        if (url) app->applicationOpenURL(*url, std::nullopt, std::nullopt);
        if (end) app->tellSetupEnd(end);
      });
}

void AppDelegate::openLaunchURL(const std::string& url) {
  // The link's screen shows alone: the side panel closes and what it presented (a sign-in page)
  // goes, as the covers of a screen that gives way go with it.
  if (const auto panel =
          std::dynamic_pointer_cast<AppNavigationPanel>(window_->rootViewController()))
    panel->showMainScreenAlone();
  // Forced, so that a link that arrives while the home screen is already on show still builds a
  // new one with its URL.
  transitionToAppState(kAppStateIdleScreenHome, true, url);
  if (!deviceManager_->isScanning()) deviceManager_->startScan();
}

// The event is handled even before the launch, when there is no window; situation() copes with
// that. The monitor is started again only once there is a window.
void AppDelegate::applicationWillEnterForeground() {
  handle(WorldEventRules::Event::kReturnedToForeground);
  // The networks of now have had their answer; the checks go on from them.
  if (!window_) return;
  wifiMonitor_->refresh();
  wifiMonitor_->start();
}

void AppDelegate::applicationDidEnterBackground() {
  handle(WorldEventRules::Event::kEnteredBackground);
  wifiMonitor_->stop();
  // The return to the foreground looks anew.
  secondLook_.reset();
}

void AppDelegate::applicationDidBecomeActive() {
  // Only once launched, and in the foreground, where the monitor runs.
  if (!wifiMonitor_->isRunning()) return;
  // Asks now rather than at the next interval, as the user may have changed networks from outside
  // the app's window.
  wifiMonitor_->check();
  handle(WorldEventRules::Event::kWindowBackInUse);
}

void AppDelegate::wifiNetworksDidChange() {
  handle(WorldEventRules::Event::kWifiChanged);
}

void AppDelegate::lostHotspotScreenWasCancelled() {
  handle(WorldEventRules::Event::kLostHotspotCancelled);
}

void AppDelegate::joinHelpDidAppear() {
  handle(WorldEventRules::Event::kJoinHelpShown);
}

void AppDelegate::lookAgain(platform::Timer&) {
  // Cleared before the event is handled: carryOut() may schedule another look, which a later reset
  // would throw away.
  secondLook_.reset();
  handle(WorldEventRules::Event::kSecondLook);
}

// Gathers what the rules may know into plain values, so that WorldEventRules needs no access to
// the delegate. The setup session, the window and the presented screen may each be missing.
WorldEventRules::Situation AppDelegate::situation() const {
  using Stage = WorldEventRules::Stage;
  WorldEventRules::Situation now;
  switch (appState_) {
    case kAppStateNone:
      now.stage = Stage::kLaunching;
      break;
    case kAppStateTermsOfService:
      now.stage = Stage::kTermsOfService;
      break;
    case kAppStateNewDeviceSetup:
      now.stage = Stage::kSetup;
      break;
    case kAppStateSetupFinished:
      now.stage = Stage::kSetupFinished;
      break;
    // Startup, the device list, the home screen, the web pages and the settings are all alike to
    // the rules.
    default:
      now.stage = Stage::kElsewhere;
  }
  const auto device = setupSession_ ? setupSession_->device() : nullptr;
  now.hasSetupSession = setupSession_ != nullptr;
  now.deviceNamed = device && device->friendlyName();
  now.applyingSettings = setupSession_ && setupSession_->isApplyingSettings();
  const auto presented = presentedOverRoot();
  // The lost-hotspot screen counts here too: while it shows, this flag and the next are both true.
  now.somethingPresented = presented != nullptr;
  now.lostHotspotShown = std::dynamic_pointer_cast<LostHotspotScreen>(presented) != nullptr;
  now.onHotspot = isOnSetupNetwork();
  now.onSessionDevicesHotspot = isOnSessionDevicesHotspot();
  return now;
}

// The situation is taken once, before anything changes, so a decision rests on one consistent
// picture.
void AppDelegate::handle(WorldEventRules::Event event) {
  const auto decision = WorldEventRules::decide(event, situation());
  carryOut(decision);
}

// The order matters. The old look and the old session go first, because showing the initial state
// may make a new session, which a later reset would drop. The lost-hotspot steps then act on the
// root as it is after that change, and a new look is scheduled last.
void AppDelegate::carryOut(const WorldEventRules::Decision& decision) {
  if (decision.forgetSecondLook) secondLook_.reset();
  if (decision.stopScan && deviceManager_->isScanning()) deviceManager_->stopScan();
  if (decision.dropSetupSession) setupSession_.reset();
  if (decision.showInitialState) transitionToInitialAppState();
  if (decision.dismissLostHotspot) {
    if (const auto lost = std::dynamic_pointer_cast<LostHotspotScreen>(presentedOverRoot()))
      lost->dismissWithDelay();
  }
  if (decision.presentLostHotspot)
    services_.screens->presentLostHotspotScreen(window_->rootViewController(), setupSession_);
  if (decision.startScan && !deviceManager_->isScanning()) deviceManager_->startScan();
  // Each return gets the whole grace: its look replaces the one an earlier return asked for.
  if (decision.lookAgainLater) {
    secondLook_ = platform::Timer::scheduledWeak(WorldEventRules::kSecondLookDelay,
                                                 weak_from_this(), &AppDelegate::lookAgain, false);
  }
}

void AppDelegate::applicationWillTerminate() {
  if (services_.willTerminate) services_.willTerminate();
}

bool AppDelegate::hasAgreedToTermsOfService() const {
  return defaults_->boolForKey(kAgreedToTermsOfServiceKey);
}

// The terms come before everything, even on a device's hotspot. The first two cases are forced and
// rebuild their screen; startup is not, so an app already there keeps the screen it has.
void AppDelegate::transitionToInitialAppState() {
  if (!hasAgreedToTermsOfService())
    transitionToAppState(kAppStateTermsOfService, true);
  else if (isOnSetupNetwork())
    transitionToAppState(kAppStateNewDeviceSetup, true);
  else
    transitionToAppState(kAppStateStartup, false);
}

// Replaces the root screen. With a link held, tellSetupEnd() empties heldLaunchURL_ and comes back
// here for the home screen, and the state first asked for is dropped. With a new start held, the
// state stays as it is until that start runs.
void AppDelegate::transitionToAppState(std::int32_t state, bool forced,
                                       const std::optional<std::string>& launchURL) {
  // What waits for the set-up (a link, a new start) takes the place of wherever else the app is
  // sent meanwhile.
  if (heldLaunchURL_ || heldStartAnew_) return tellSetupEnd(nullptr);
  if (!forced && state == appState_) return;
  PLATFORM_ASSERT(state >= kAppStateTermsOfService && state <= kAppStateSettings,
                  platform::format("Unknown app state: %d", state));
  // The alerts and sheets over the screen that gives way go with it, as cancels: none of them
  // could still do what it offers. How a set-up ended is still true: it is told again.
  const auto toldEnd = toldSetupEnd_ && toldSetupEnd_->isShown() ? toldSetupEnd_ : nullptr;
  if (appState_ != kAppStateNone) window_->cancelAlerts();
  // Made before the root, because the intro screen is given the session. A forced return to this
  // state replaces the earlier session with a new one.
  if (state == kAppStateNewDeviceSetup) {
    setupSession_ = services_.screens->makeSetupSession(
        {userAgent_, hotspot_, deviceManager_, analyticsLog_, services_.routing});
  }
  auto root = rootControllerForState(state, launchURL);
  // The panel marks the screen it shows, however the app came to it (a row, a link, a set-up).
  if (const auto panel = std::dynamic_pointer_cast<AppNavigationPanel>(root))
    panel->markAppState(state);
  // Dropped only after the root is built: the set-up-finished screen needs the session and its
  // result.
  if (state != kAppStateNewDeviceSetup) setupSession_.reset();
  // Worked out before appState_ is overwritten; the first screen after launch appears without
  // animation.
  const bool animated = appState_ != kAppStateNone;
  // Recorded first: a screen that appears with the new root may move the app on at once.
  appState_ = state;
  window_->setRootViewController(std::move(root), animated);
  if (toldEnd) toldEnd->show();
}

std::shared_ptr<AppViewController> AppDelegate::rootControllerForState(
    std::int32_t state, const std::optional<std::string>& launchURL) {
  auto& screens = *services_.screens;
  switch (state) {
    case kAppStateTermsOfService:
      // Remembered for this run, so that a user who has just been through the terms goes on to the
      // startup screen and not to the welcome screen.
      presentedTermsOfService_ = true;
      return screens.termsOfServiceScreen();
    case kAppStateStartup:
      if (!defaults_->boolForKey(kHasSeenWelcomeScreenKey) && !presentedTermsOfService_)
        return screens.welcomeScreen();
      return insidePanel(screens.startupScreen());
    case kAppStateNewDeviceSetup:
      return screens.setupIntroScreen(setupSession_);
    case kAppStateSetupFinished:
      // State 4 can be entered only from a completed set-up: the session must still be held here
      // and its result must no longer be 0.
      PLATFORM_ASSERT(setupSession_ != nullptr, "Setup session shouldn't be nil");
      PLATFORM_ASSERT(setupSession_->result() != 0,
                      "Setup should be completed before calling this");
      return insidePanel(screens.setupFinishedScreen(setupSession_, setupSession_->result()));
    case kAppStateDeviceList:
      return insidePanel(screens.deviceListScreen());
    case kAppStateIdleScreenHome:
      // Another link still opens the home screen, but without its URL.
      return insidePanel(
          screens.idleScreenHome(isCallbackLaunchURL(launchURL) ? launchURL : std::nullopt));
    case kAppStateLearn:
      return insidePanel(screens.webPage(AppWebPages::learnPageURL()));
    case kAppStateApps:
      return insidePanel(screens.webPage(AppWebPages::appsPageURL()));
    default:
      return insidePanel(screens.appSettingsScreen());
  }
}

// A panel already in the window is kept and given the new main screen, so its signed-in user lives
// on. Coming from a screen without a panel, such as the terms or the set-up, a new panel is made
// and appUser_ becomes that panel's user.
std::shared_ptr<AppViewController> AppDelegate::insidePanel(
    std::shared_ptr<AppViewController> main) {
  const auto current = window_->rootViewController();
  if (const auto panel = std::dynamic_pointer_cast<AppNavigationPanel>(current)) {
    panel->setMainViewController(std::move(main));
    return panel;
  }
  auto panel = services_.screens->navigationPanel(std::move(main));
  appUser_ = panel->appUser();
  return panel;
}

std::shared_ptr<AppViewController> AppDelegate::presentedOverRoot() const {
  const auto root = window_ ? window_->rootViewController() : nullptr;
  return root ? root->presentedViewController() : nullptr;
}

bool AppDelegate::isOnSessionDevicesHotspot() const {
  const auto device = setupSession_ ? setupSession_->device() : nullptr;
  // The name is tested first, as an unknown SSID and a missing name would otherwise compare equal.
  return device && device->friendlyName() && currentSSID() == device->friendlyName();
}

void AppDelegate::cancelSetupSession() {
  // Ended explicitly, since the screens were given the session too and may keep it alive after the
  // reset. A held link or start is not let go here; it waits for the next transition or
  // tellSetupEnd().
  if (setupSession_) setupSession_->endSession();
  setupSession_.reset();
}

bool AppDelegate::isCallbackLaunchURL(const std::optional<std::string>& url) {
  if (!url) return false;
  const auto source = queryValue(*url, "x-source");
  // "x-source=Foo" counts and a bare "x-source=" does not. The callback text is looked for in the
  // URL as it stands, without percent-decoding.
  return (source && !source->empty()) || url->find("callback=veltraapp://") != std::string::npos;
}
