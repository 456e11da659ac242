/*
 * Declares one object that stands between several sources of events and a single weakly held
 * listener. The device scanner, network requests, content monitors and refresh operations report
 * into it through the delegate interfaces it implements, and HalcrestManagerDelegate is where it
 * reports to. Work in progress is owned by its private members, so their declaration order also
 * fixes the order of teardown. Settings and their metadata are optional values, exposed by
 * reference. An instance has to be owned by a shared_ptr, which create provides, before it can
 * hand out references to itself.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SDK/Framework/Classes/PLXDeviceScanner.h"
#include "SDK/Framework/Classes/PLXDeviceScannerListener.h"
#include "SetupLib/Source/NetworkRequest.h"
#include "SetupLib/Source/NetworkRequestDelegate.h"
#include "halcrest_personal_albums_root.pb.h"
#include "halcrest_ruvo_service_root.pb.h"
#include "halcrest_second_screen_communication_root.pb.h"
#include "halcrest_user_settings_root.pb.h"
#include "idle-screen/Album.h"
#include "idle-screen/HalcrestAlertPresenter.h"
#include "idle-screen/HalcrestBackendConfiguration.h"
#include "idle-screen/HalcrestContentLoader.h"
#include "idle-screen/HalcrestContentManagerDelegate.h"
#include "idle-screen/HalcrestContentMonitor.h"
#include "idle-screen/HalcrestManagerDelegate.h"
#include "idle-screen/HalcrestPlixDevice.h"
#include "idle-screen/HalcrestRefreshOperation.h"
#include "idle-screen/HalcrestRefreshOperationDelegate.h"
#include "idle-screen/HalcrestUserFetchers.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/NotificationToken.h"
#include "platform/core/PassKey.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"

// Inline, so that however many files include this header there is one definition of each constant.
// They are plain C strings: compare them by content, not by pointer.
inline constexpr const char* kHalcrestSettingsChanged = "kHalcrestSettingsChanged";
inline constexpr const char* kHalcrestSettingsChangedKey = "kHalcrestSettingsChangedKey";
inline constexpr const char* kHalcrestSettingMetadataChangedKey =
    "kHalcrestSettingMetadataChangedKey";
inline constexpr const char* kHalcrestErrorDomain = "com.veltra.halcrest";

// The idle-screen feature's one object: its backend client (settings with a grouped save and a
// repeating reload, device association, the linked devices, albums, second-screen content) and
// its device side (discovery, app device ids, one record per online device, content monitors,
// refresh operations). Main thread only; every completion runs on the main thread.
class HalcrestManager : public PLXDeviceScannerListener,
                        public NetworkRequestDelegate,
                        public HalcrestContentManagerDelegate,
                        public HalcrestRefreshOperationDelegate,
                        public HalcrestContentLoader,
                        public std::enable_shared_from_this<HalcrestManager> {
 public:
  static constexpr const char* kApplicationID = "E8C28D3C";
  // The starting value of environment_ alone; setEnvironment can replace it at run time.
  static constexpr int kInitialEnvironment = HalcrestBackendConfiguration::kProduction;
  static constexpr double kSaveDelay = 0.5;
  static constexpr double kSettingsReloadInterval = 300;
  static constexpr double kRetryFactor = 4.0;
  // Numbering starts at 1, so a zeroed int names neither state. updateDevice takes a plain int,
  // which means the compiler does not reject a value outside this list.
  enum LinkState : int { kLink = 1, kUnlink = 2 };
  // Starts at 1, which leaves 0 free of any error meaning.
  enum ErrorCode : long { kErrorNotAuthorized = 1 };

  // An aggregate with defaults, so a caller fills in just what it needs. The two pointers at the
  // top default to null, as does the scanner factory.
  struct Dependencies {
    std::shared_ptr<HalcrestUserFetchers> userFetchers;
    std::shared_ptr<HalcrestAlertPresenter> alertPresenter;
    HalcrestBackendConfiguration backend;
    // Evaluated anew for each Dependencies built without an explicit user agent; giving one skips
    // the call.
    std::string userAgent = NetworkRequest::buildUserAgentString();
    // Makes the discovery scanner; empty: the SDK's scanner. A factory answering null leaves
    // discovery to the caller of the listener operations.
    std::function<std::shared_ptr<PLXDeviceScanner>()> scannerFactory;
    // Not owned by the manager: a centre passed here has to outlive it.
    platform::NotificationCenter* notificationCenter = nullptr;  // null: the default centre
    // Taken from the operation's own constant, 30.0 at present, so that the two defaults can't
    // drift apart.
    double refreshOperationTimeout = HalcrestRefreshOperation::kDefaultTimeout;
  };

  using SettingsCompletion = std::function<void(const std::optional<halcrest::UserSettings>&,
                                                const std::optional<halcrest::UserSettingMetadata>&,
                                                const std::optional<platform::Error>&)>;
  using ErrorCompletion = std::function<void(const std::optional<platform::Error>&)>;
  using DevicesCompletion =
      std::function<void(const std::optional<std::vector<std::shared_ptr<HalcrestPlixDevice>>>&,
                         const std::optional<platform::Error>&)>;
  using AlbumsCompletion = std::function<void(const std::optional<std::vector<Album>>&,
                                              const std::optional<platform::Error>&)>;

  // Starts discovery and follows the user's sign-in changes.
  static std::shared_ptr<HalcrestManager> create(Dependencies dependencies);
  // The manager the application installed at launch.
  static std::shared_ptr<HalcrestManager> sharedInstance();
  static void setSharedInstance(std::shared_ptr<HalcrestManager> manager);
  // Public because make_shared has to reach it, yet the PassKey argument confines construction to
  // the class itself. That keeps every instance under a shared_ptr, without which shared_from_this
  // throws.
  HalcrestManager(platform::PassKey<HalcrestManager>, Dependencies dependencies);
  ~HalcrestManager() override;
  // A copy would share the scanner, timer, requests and monitors with the original, while their
  // callbacks know just one of the two.
  HalcrestManager(const HalcrestManager&) = delete;
  HalcrestManager& operator=(const HalcrestManager&) = delete;

  int environment() const { return environment_; }
  // Only stored: the addresses stay those built at creation.
  void setEnvironment(int environment) { environment_ = environment; }
  const HalcrestBackendAddresses& addresses() const { return addresses_; }
  // Null when no delegate was set or when it has since been destroyed, so test the result before
  // use.
  std::shared_ptr<HalcrestManagerDelegate> delegate() const { return delegate_.lock(); }
  // Held weakly: the manager does not keep the delegate alive, and a delegate that owns the
  // manager forms no cycle.
  void setDelegate(std::weak_ptr<HalcrestManagerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  // The signed-in user's fetchers the manager was made with.
  const std::shared_ptr<HalcrestUserFetchers>& userFetchers() const {
    return dependencies_.userFetchers;
  }
  // A reference to the live member, not a snapshot: copy the value if it has to stay the same
  // across a later load or save.
  const std::optional<halcrest::UserSettings>& settings() const { return settings_; }
  const std::optional<halcrest::UserSettingMetadata>& settingMetadata() const {
    return settingMetadata_;
  }
  bool settingsNeedSaving() const { return settingsNeedSaving_; }
  bool saveSettingsInProgress() const { return saveSettingsInProgress_; }

  // Backend.
  void loadSettingsWithCompletionHandler(SettingsCompletion completion);
  // Stores the settings and sends them kSaveDelay later, together with any that follow.
  void saveSettings(const halcrest::UserSettings& settings);
  // Sends the held settings now.
  void persistSettings(const halcrest::UserSettings& settings);
  void refreshAfterDelay(double interval);
  void refreshSettings();
  // The completion has one optional error, so an empty optional is the success case.
  void linkDevice(const std::shared_ptr<HalcrestPlixDevice>& device, ErrorCompletion completion);
  void unlinkDevice(const std::shared_ptr<HalcrestPlixDevice>& device, ErrorCompletion completion);
  // linkState is one of the LinkState values, 1 to link and 2 to unlink.
  void updateDevice(const std::shared_ptr<HalcrestPlixDevice>& device, int linkState,
                    ErrorCompletion completion);
  // The completion can tell no linked devices, a present vector of size 0, from no answer, an
  // absent vector.
  void listLinkedDevicesWithCompletion(DevicesCompletion completion);
  // The completion receives albums and an error but has no parameter for a following token.
  void listAlbumsWithContinuationToken(const std::optional<std::string>& token,
                                       AlbumsCompletion completion);
  // Part of HalcrestContentLoader, so code that just needs content loaded can depend on that small
  // interface instead of on the manager.
  void loadHalcrestContentFromData(const std::string& backendData,
                                   ContentCompletion completion) override;
  void refreshHalcrestContent();
  // Being const, the lookup can't add a record to devices_.
  std::shared_ptr<HalcrestPlixDevice> findDeviceWithAppID(const std::string& appDeviceID,
                                                          const std::string& friendlyName) const;
  // The boundary between two users' state. For example, a fetch begun at generation 3 that answers
  // when the count has reached 4 belongs to the earlier user and must not touch the settings.
  void handleSignInStateChange();

  // Devices.
  std::vector<std::shared_ptr<HalcrestPlixDevice>> devices() const;
  void startMonitoring();
  void stopMonitoring();
  void applicationWillTerminate();
  // The id selects the record, since both maps are keyed by it; the name is data that may have
  // changed and can't serve as a key.
  void deviceInfoChangedForDeviceID(const std::string& deviceID, const std::string& friendlyName);
  bool monitoringDevices() const { return monitoringDevices_; }
  // The returned pointer keeps the monitor alive even if its entry leaves deviceMonitors_ in the
  // meantime.
  std::shared_ptr<HalcrestContentMonitor> monitorForDeviceID(const std::string& deviceID) const;
  size_t monitorCount() const { return deviceMonitors_.size(); }
  // Counts NetworkRequest objects alone; refresh operations and the save fetcher are held in other
  // members.
  size_t pendingRequestCount() const { return pendingRequests_.size(); }
  // Refers to the live list. Copy it before doing anything that can add or end an operation, as
  // that may invalidate iterators.
  const std::vector<std::shared_ptr<HalcrestRefreshOperation>>& pendingRefreshRequests() const {
    return pendingRefreshRequests_;
  }

  // PLXDeviceScannerListener
  void deviceDidComeOnline(const std::shared_ptr<PLXDevice>& device) override;
  void deviceDidGoOffline(const std::shared_ptr<PLXDevice>& device) override;
  void deviceDidChange(const std::shared_ptr<PLXDevice>& device) override;
  // NetworkRequestDelegate
  void networkRequestDidComplete(NetworkRequest& request) override;
  void networkRequest(NetworkRequest& request, const platform::Error& error) override;
  void networkRequestWasCancelled(NetworkRequest& request) override;
  // HalcrestContentManagerDelegate
  void halcrestPlixDeviceDidUpdateContent(
      const std::shared_ptr<HalcrestPlixDevice>& device,
      const std::optional<halcrest::GetSecondScreenExperienceResponse>& content) override;
  // HalcrestRefreshOperationDelegate
  void didSendSettingsUpdateRequest(HalcrestRefreshOperation& operation,
                                    const std::optional<platform::Error>& error) override;

 private:
  using Data = VXTHTTPFetcher::Data;
  using FetchCompletion =
      std::function<void(const std::optional<Data>&, const std::optional<platform::Error>&)>;

  // Separate from the constructor because weak_from_this is still empty there; anything that
  // registers the manager as a listener has to wait until a shared_ptr owns it.
  void initialise();
  platform::UrlRequest getRequest(const std::string& address) const;
  // The body is a string used as a byte container and may hold zero bytes.
  platform::UrlRequest postRequest(const std::string& address, const std::string& body) const;
  bool startFetch(const std::shared_ptr<VXTHTTPFetcher>& fetcher, bool retry,
                  FetchCompletion completion);
  void fetchSettings(SettingsCompletion completion);
  // Takes the settings by value to carry them across a second asynchronous request, so that the
  // same completion can receive settings and metadata together.
  void fetchMetadata(halcrest::UserSettings settings, SettingsCompletion completion);
  void settingsReloaded(const std::optional<halcrest::UserSettings>& settings,
                        const std::optional<halcrest::UserSettingMetadata>& metadata);
  // Is given the settings that the save was for, because settings_ may hold newer ones by the time
  // the answer arrives.
  void settingsSaveEnded(const halcrest::UserSettings& settings,
                         const std::optional<platform::Error>& error);
  void startRefreshOperation(const std::shared_ptr<HalcrestPlixDevice>& device);
  // Request callbacks bring a bare reference, while ownership lies in pendingRequests_. The shared
  // pointer returned here lets the callback keep the request alive while it finishes with it.
  std::shared_ptr<NetworkRequest> takePendingRequest(const NetworkRequest& request);
  void createMonitor(const std::shared_ptr<HalcrestPlixDevice>& device);
  // A template, so that each notification can pass its own lambda without wrapping it in a
  // std::function.
  template <class Callback>
  void notifyDelegate(Callback&& callback);

  // Members are destroyed in reverse order, so being first keeps the dependencies alive until the
  // requests, monitors and timer below are gone.
  Dependencies dependencies_;
  int environment_ = kInitialEnvironment;
  HalcrestBackendAddresses addresses_;
  std::vector<std::shared_ptr<NetworkRequest>> pendingRequests_;
  std::vector<std::shared_ptr<HalcrestRefreshOperation>> pendingRefreshRequests_;
  // Both keyed by device id, so that a rename neither orphans a monitor nor splits a record.
  std::map<std::string, std::shared_ptr<HalcrestPlixDevice>> devices_;
  // Apart from devices_, so that a record can exist without a monitor.
  std::map<std::string, std::shared_ptr<HalcrestContentMonitor>> deviceMonitors_;
  std::shared_ptr<PLXDeviceScanner> deviceScanner_;
  bool monitoringDevices_ = false;
  std::shared_ptr<platform::Timer> refreshSettingsTimer_;
  // Absent means nothing is held, which differs from a present message whose fields are all at
  // their defaults.
  std::optional<halcrest::UserSettings> settings_;
  std::optional<halcrest::UserSettingMetadata> settingMetadata_;
  bool settingsNeedSaving_ = false;
  bool saveSettingsInProgress_ = false;
  // The scheduled send, and the one in flight; both dropped at a sign-in change.
  platform::TaskHandle pendingSave_;
  std::shared_ptr<VXTHTTPFetcher> saveFetcher_;
  // Counts sign-in changes, so that answers for an earlier user are ignored.
  unsigned signInGeneration_ = 0;
  std::weak_ptr<HalcrestManagerDelegate> delegate_;
  // Declared last and so destroyed first: the sign-in observation ends before any state it could
  // act on is torn down.
  platform::NotificationToken signInObserver_;
};
