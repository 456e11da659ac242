#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Classes/App/AppScreens.h"
#include "App/Classes/App/AppUser.h"
#include "App/Classes/App/DeviceSettingsChanges.h"
#include "App/Classes/App/SetupHotspotDetector.h"
#include "App/Classes/App/WorldEventRules.h"
#include "SDK/Framework/Classes/PLXLoggerDelegate.h"
#include "SetupLib/Source/AnalyticsLog.h"
#include "SetupLib/Source/HTTPLogWriter.h"
#include "SetupLib/Source/PlixLoggerDelegate.h"
#include "SetupLib/Source/SetupDeviceScanner.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/NotificationToken.h"
#include "platform/core/PassKey.h"
#include "platform/core/Timer.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/WifiNetworkMonitor.h"
#include "platform/ui/ApplicationDelegate.h"

// The spine of the app: decides which top-level screen the window shows (the app state), owns
// the set-up session of a new device while set-up runs, recognises the devices' set-up
// hotspots, and reacts to launch URLs and to termination. The events of the world (background
// and foreground, the window coming back into use, the computer joining or leaving a Wi-Fi
// network while it runs: a desktop user joins the device's hotspot from the desktop's menu and
// may never leave the app's window) are decided by WorldEventRules and carried out here. Screens
// move the app only through transitionToAppState(). It also starts the analytics log with its
// uploader and takes the SDK's and the set-up library's log lines. Main thread only.
class AppDelegate : public platform::ApplicationDelegate,
                    public PLXLoggerDelegate,
                    public PlixLoggerDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
 public:
  enum AppState : std::int32_t {
    kAppStateNone = 0,
    kAppStateTermsOfService = 1,
    kAppStateStartup = 2,
    kAppStateNewDeviceSetup = 3,
    kAppStateSetupFinished = 4,
    kAppStateDeviceList = 5,
    kAppStateIdleScreenHome = 6,
    kAppStateLearn = 7,
    kAppStateApps = 8,
    kAppStateSettings = 9,
  };

  static constexpr const char* kAgreedToTermsOfServiceKey = "AgreedToTermsOfService";
  static constexpr const char* kHasSeenWelcomeScreenKey = "HasSeenHalcrestWelcomeScreen";

  struct LaunchOptions {
    std::optional<std::string> url;
    std::optional<std::string> sourceApplication;
    std::optional<platform::Json> annotation;
  };

  struct Services {
    std::shared_ptr<AppScreenFactory> screens;
    // The platform's shared interface when null.
    std::shared_ptr<platform::CaptiveNetwork> captiveNetwork;
    // The standard defaults when null.
    std::shared_ptr<platform::UserDefaults> defaults;
    // A scanner with the app's user agent when null.
    std::shared_ptr<SetupDeviceScanner> deviceManager;
    // Told when the app terminates (the idle-screen feature).
    std::function<void()> willTerminate;
    // Where the application's life is reported; the default centre when null.
    platform::NotificationCenter* center = nullptr;
    // Where the analytics are uploaded; the logging service when empty.
    std::optional<platform::Url> logServerURL;
    // The kernel's when null.
    std::shared_ptr<platform::RoutingSource> routing;
    // How often the Wi-Fi networks are asked again while the app runs in the foreground.
    double wifiCheckInterval = platform::WifiNetworkMonitor::kDefaultInterval;
  };

  static std::shared_ptr<AppDelegate> create(Services services);
  // The shared application's delegate when it is the app's (the program installs it).
  static std::shared_ptr<AppDelegate> shared();
  AppDelegate(platform::PassKey<AppDelegate>, Services services);
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

  bool applicationDidFinishLaunching(const LaunchOptions& options);
  // Always true: a URL the sign-in service does not take opens the idle-screen home, at once or,
  // while a device is being set up, once its set-up has ended.
  bool applicationOpenURL(const std::string& url,
                          const std::optional<std::string>& sourceApplication,
                          const std::optional<platform::Json>& annotation);
  void applicationWillEnterForeground();
  void applicationDidEnterBackground();
  void applicationWillTerminate();
  // The user is back at the app: the Wi-Fi networks are asked at once.
  void applicationDidBecomeActive();
  // The computer joined or left a Wi-Fi network while the app ran.
  void wifiNetworksDidChange();
  // The user turned away (Escape) from the screen that asks to join the hotspot again.
  void lostHotspotScreenWasCancelled();
  // The help that asks to join a new device's hotspot came into view.
  void joinHelpDidAppear();

  void transitionToInitialAppState();
  void transitionToAppState(std::int32_t state, bool forced = false,
                            const std::optional<std::string>& launchURL = std::nullopt);
  // Ends and drops the set-up session; the state stays.
  void cancelSetupSession();

  // Whether a launch URL waits for the end of the device's set-up.
  bool hasHeldLaunchURL() const { return heldLaunchURL_.has_value(); }
  // The host would start the app anew (another device or size): once the device is told its
  // settings, that waits, as a link does, for the set-up's end.
  bool deferStartAnew(std::function<void()> startAnew) override;
  bool hasHeldStartAnew() const { return heldStartAnew_ != nullptr; }
  // Whether a link or a new start waits for the set-up's end.
  bool waitsForSetupEnd() const { return hasHeldLaunchURL() || hasHeldStartAnew(); }
  // Tells the user how the set-up ended. What waited for the end goes on first and the end is
  // told over what it shows: a new start, in the app started anew (with the link opened there
  // where one waited too); a link, over its screen. Else it is told over the screen on show. Its
  // dialog stays told over a screen that the app puts in place of that one while it shows.
  void tellSetupEnd(std::shared_ptr<SetupEndMessage> end);

  bool isOnSetupNetwork() const { return hotspot_->isOnSetupNetwork(); }
  std::optional<std::string> currentSSID() const { return hotspot_->currentSSID(); }
  bool isConnectedToSSID(const std::string& ssid) const {
    return hotspot_->isConnectedToSSID(ssid);
  }

  // Whether the idle-screen home is to be given this launch URL: it answers another app's
  // x-callback call.
  static bool isCallbackLaunchURL(const std::optional<std::string>& url);

  // Both libraries' log lines go to the app's logger at debug level.
  void logFromFunction(const char* function, const std::string& message) override;

  std::int32_t appState() const { return appState_; }
  const std::string& userAgent() const { return userAgent_; }
  const std::shared_ptr<SetupDeviceScanner>& deviceManager() const { return deviceManager_; }
  const std::shared_ptr<AppSetupSession>& setupSession() const { return setupSession_; }
  const std::shared_ptr<AppUser>& appUser() const { return appUser_; }
  const std::shared_ptr<AnalyticsLog>& analyticsLog() const { return analyticsLog_; }
  // Where the device settings screens run what they ask of a device.
  const std::shared_ptr<DeviceSettingsChanges>& deviceSettingsChanges() const {
    return deviceSettingsChanges_;
  }
  const std::shared_ptr<HTTPLogWriter>& analyticsLogWriter() const { return analyticsLogWriter_; }
  const std::shared_ptr<const SetupHotspotDetector>& hotspotDetector() const { return hotspot_; }
  const std::shared_ptr<AppWindow>& window() const { return window_; }
  const LaunchOptions& launchOptions() const { return launchOptions_; }

 private:
  void start(platform::NotificationCenter& center);
  void initializeLogging();
  static plxl::PLXLAppContext appContext();
  bool hasAgreedToTermsOfService() const;
  // From "Set up" until the set-up has a result or has failed: a link must not cut it short.
  bool isSettingUpDevice() const;
  void openLaunchURL(const std::string& url);
  // Opens the launch URL that waited for the set-up's end.
  void openHeldLaunchURL();
  // Starts the app anew, after this turn, with nothing of this run on the stack; then opens the
  // link and tells the end in the app that the new start made.
  static void startAnew(std::function<void()> start, std::optional<std::string> url,
                        std::shared_ptr<SetupEndMessage> end);
  std::shared_ptr<AppViewController> rootControllerForState(
      std::int32_t state, const std::optional<std::string>& launchURL);
  std::shared_ptr<AppViewController> insidePanel(std::shared_ptr<AppViewController> main);
  std::shared_ptr<AppViewController> presentedOverRoot() const;
  // Whether the current SSID is the hotspot of the set-up session's device (a device's hotspot
  // carries its friendly name).
  bool isOnSessionDevicesHotspot() const;
  WorldEventRules::Situation situation() const;
  void handle(WorldEventRules::Event event);
  void carryOut(const WorldEventRules::Decision& decision);
  void lookAgain(platform::Timer& timer);

  Services services_;
  std::shared_ptr<platform::UserDefaults> defaults_;
  std::shared_ptr<const SetupHotspotDetector> hotspot_;
  std::string userAgent_;
  std::shared_ptr<SetupDeviceScanner> deviceManager_;
  std::shared_ptr<AnalyticsLog> analyticsLog_;
  std::shared_ptr<DeviceSettingsChanges> deviceSettingsChanges_;
  std::shared_ptr<HTTPLogWriter> analyticsLogWriter_;
  std::shared_ptr<AppWindow> window_;
  std::shared_ptr<AppSetupSession> setupSession_;
  std::shared_ptr<AppUser> appUser_;
  LaunchOptions launchOptions_;
  std::optional<std::string> heldLaunchURL_;
  std::function<void()> heldStartAnew_;
  // The set-up's end as last told.
  std::shared_ptr<SetupEndMessage> toldSetupEnd_;
  std::int32_t appState_ = kAppStateNone;
  bool presentedTermsOfService_ = false;
  std::vector<platform::NotificationToken> observers_;
  std::shared_ptr<platform::WifiNetworkMonitor> wifiMonitor_;
  std::shared_ptr<platform::Timer> secondLook_;
};
