/*
 * Holds the signed-in user's settings and the devices found on the local network, and makes the
 * backend calls for both. A device the scanner reports is first asked for its app device ID; the
 * answer puts a record in devices_ and, while monitoring is on, gives it a content monitor.
 * Settings are fetched in two steps, kept in settings_ and written back after a delay that gathers
 * edits; a successful write makes the linked devices that are online refresh. signInGeneration_
 * tells work begun under one sign-in state from work begun under the next.
 */
#include "idle-screen/HalcrestManager.h"

#include <algorithm>

#include "SDK/Framework/Classes/PLXLocaleAdditions.h"
#include "SetupLib/Source/GetAppDeviceIDRequest.h"
#include "SetupLib/Source/PlixLogger.h"
#include "platform/core/Assert.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/net/UrlError.h"
#include "toolbox/VXTLogger.h"
#include "toolbox/VXTNSStringURLArgumentsAdditions.h"
#include "toolbox/VXTURLBuilder.h"

namespace {

constexpr const char* kProtobufType = "application/protobuf";
constexpr long kCannotParseResponse = -1017;

// The static is built on first use, so the order of static initialisation doesn't matter. The slot
// owns the manager: it lives at least until another one, or null, is set.
std::shared_ptr<HalcrestManager>& sharedSlot() {
  static std::shared_ptr<HalcrestManager> manager;
  return manager;
}

platform::Error cannotParseError() {
  return platform::Error::make(platform::UrlError::kDomain, kCannotParseResponse,
                               "cannot parse response");
}

// Absent data and malformed bytes both end in the log line and nullopt. Data that is present but
// empty still goes to the parser, which accepts zero bytes for a message without required fields.
template <class Message>
std::optional<Message> parseMessage(const std::optional<std::vector<uint8_t>>& data,
                                    const char* name) {
  Message message;
  if (data && message.ParseFromArray(data->data(), static_cast<int>(data->size()))) return message;
  VXTLogger::sharedLogger()->logError("Unable to de-serialize %@.", name);
  return std::nullopt;
}

// Parses off the main thread and hands the message, or none, back to the main queue.
template <class Message>
void parseInBackground(std::optional<std::vector<uint8_t>> data, const char* name,
                       std::function<void(const std::optional<Message>&)> then) {
  // The name is captured as a bare pointer, so it must outlive the queued work; the callers pass
  // string literals.
  platform::DispatchQueue::global()->async([data = std::move(data), name, then = std::move(then)] {
    auto message = parseMessage<Message>(data, name);
    platform::DispatchQueue::main()->async([message = std::move(message), then] { then(message); });
  });
}

std::string describe(const std::optional<platform::Error>& error) {
  return error ? error->description() : std::string("(null)");
}

// Comparing sizes first keeps std::equal, which is given no end for b, within bounds. The casts
// keep tolower defined for bytes above 127.
bool equalsIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::shared_ptr<HalcrestManager> HalcrestManager::create(Dependencies dependencies) {
  auto manager = std::make_shared<HalcrestManager>(platform::PassKey<HalcrestManager>(),
                                                   std::move(dependencies));
  // A separate step after construction, because shared_from_this() and weak_from_this() work only
  // once a shared_ptr owns the object; in the constructor the first would throw and the second
  // would be empty.
  manager->initialise();
  return manager;
}

std::shared_ptr<HalcrestManager> HalcrestManager::sharedInstance() {
  PLATFORM_ASSERT_MAIN_THREAD();
  return sharedSlot();
}

void HalcrestManager::setSharedInstance(std::shared_ptr<HalcrestManager> manager) {
  PLATFORM_ASSERT_MAIN_THREAD();
  sharedSlot() = std::move(manager);
}

HalcrestManager::HalcrestManager(platform::PassKey<HalcrestManager>, Dependencies dependencies)
    : dependencies_(std::move(dependencies)),
      addresses_(dependencies_.backend.originForEnvironment(kInitialEnvironment)) {
  // initialise() and the fetches dereference it without a check of their own.
  PLATFORM_ASSERT(dependencies_.userFetchers != nullptr, "The manager needs the user's fetchers");
}

HalcrestManager::~HalcrestManager() {
  // The listener is not removed here as in applicationWillTerminate(), since shared_from_this()
  // throws once the last owner is gone.
  if (deviceScanner_) deviceScanner_->stopScan();
  for (const auto& request : pendingRequests_) {
    // Detached before cancel(), so that cancelling reports nothing to a manager that is going
    // away.
    request->setDelegate({});
    request->cancel();
  }
}

void HalcrestManager::initialise() {
  PLATFORM_ASSERT_MAIN_THREAD();
  deviceScanner_ = dependencies_.scannerFactory
                       ? dependencies_.scannerFactory()
                       : PLXDeviceScanner::create(PLXDeviceScanner::Dependencies{});
  // Without a scanner, as when the factory returns null, settings and backend calls still work; no
  // local device is ever reported.
  if (deviceScanner_) {
    deviceScanner_->setFilteringDisabled(true);
    // Added before the scan starts, so that a device found at once is not missed.
    deviceScanner_->addListener(shared_from_this());
    deviceScanner_->startScan();
  }
  auto& center = dependencies_.notificationCenter ? *dependencies_.notificationCenter
                                                  : platform::NotificationCenter::defaultCenter();
  // The weak capture keeps the observer, which this object itself holds, from keeping the manager
  // alive.
  signInObserver_ = center.addObserver(HalcrestUserFetchers::kSignInStateChangeNotification,
                                       dependencies_.userFetchers->signInStateSender(),
                                       [weak = weak_from_this()](const platform::Notification&) {
                                         if (const auto self = weak.lock())
                                           self->handleSignInStateChange();
                                       });
}

// Requests.

platform::UrlRequest HalcrestManager::getRequest(const std::string& address) const {
  const auto url = platform::Url::parse(address);
  // The URL is dereferenced below, so an address has to parse. The parts that vary, language and
  // resume token, go through the builder or are escaped before they get here.
  PLATFORM_ASSERT(url.has_value(), "A backend address is not a URL");
  platform::UrlRequest request(*url);
  request.setValueForHeader("Accept", kProtobufType);
  return request;
}

platform::UrlRequest HalcrestManager::postRequest(const std::string& address,
                                                  const std::string& body) const {
  auto request = getRequest(address);
  // Takes back the Accept value that getRequest() set, as it was meant for fetches.
  request.setValueForHeader("Accept", std::nullopt);
  request.setMethod("POST");
  request.setValueForHeader("Content-Type", kProtobufType);
  // The body is a serialised message held in a string; copying it by iterators keeps any zero
  // bytes inside it.
  request.setBody(std::vector<uint8_t>(body.begin(), body.end()));
  return request;
}

bool HalcrestManager::startFetch(const std::shared_ptr<VXTHTTPFetcher>& fetcher, bool retry,
                                 FetchCompletion completion) {
  // Only loadHalcrestContentFromData() passes false; its fetcher keeps the retry factor it came
  // with.
  if (retry) fetcher->setRetryFactor(kRetryFactor);
  fetcher->setShouldFetchInBackground(true);
  return fetcher->beginFetchWithCompletionHandler(std::move(completion));
}

// Settings.

void HalcrestManager::loadSettingsWithCompletionHandler(SettingsCompletion completion) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // Held settings are answered by way of the main queue, so the completion doesn't run before this
  // call has returned.
  if (settings_) {
    platform::DispatchQueue::main()->async(
        [settings = settings_, metadata = settingMetadata_, completion = std::move(completion)] {
          completion(settings, metadata, std::nullopt);
        });
    return;
  }
  fetchSettings([weak = weak_from_this(), completion = std::move(completion)](
                    const auto& settings, const auto& metadata, const auto& error) {
    const auto self = weak.lock();
    // Stored before the completion runs, so a load started from inside it is answered from
    // settings_. After an error nothing is stored and the next load fetches again. The completion
    // is called even if the manager is gone.
    if (self && !error) {
      self->settings_ = settings;
      self->settingMetadata_ = metadata;
    }
    completion(settings, metadata, error);
    if (self && !error) self->refreshAfterDelay(kSettingsReloadInterval);
  });
}

// Chains two fetches, the settings and then their metadata, both in the preferred language. The
// completion gets both or an error, not one without the other.
void HalcrestManager::fetchSettings(SettingsCompletion completion) {
  VXTURLBuilder builder(addresses_.settings);
  builder.setValue(plx_preferredLanguageCode(), "hl");
  const auto fetcher =
      dependencies_.userFetchers->fetcherWithRequest(getRequest(builder.URLString()));
  // What was fetched for an account that is no longer signed in is not answered: the load
  // starts again for the one signed in now, so that its caller still gets an answer.
  const unsigned generation = signInGeneration_;
  SettingsCompletion answer = [weak = weak_from_this(), generation, completion](
                                  const std::optional<halcrest::UserSettings>& settings,
                                  const std::optional<halcrest::UserSettingMetadata>& metadata,
                                  const std::optional<platform::Error>& error) {
    const auto self = weak.lock();
    // Checked when the load ends, whether well or badly: one begun at generation 3 that ends at 4
    // drops its result, even an error, and fetches afresh under 4.
    if (self && self->signInGeneration_ != generation) return self->fetchSettings(completion);
    completion(settings, metadata, error);
  };
  startFetch(fetcher, true, [weak = weak_from_this(), answer](const auto& data, const auto& error) {
    if (error) return answer(std::nullopt, std::nullopt, error);
    parseInBackground<halcrest::UserSettingsResponse>(
        data, "UserSettingsResponse", [weak, answer](const auto& response) {
          const auto self = weak.lock();
          // Without the manager the metadata can't be fetched, so the caller gets the parse error
          // rather than no answer.
          if (!response || !self) return answer(std::nullopt, std::nullopt, cannotParseError());
          self->fetchMetadata(response->usersettings(), answer);
        });
  });
}

// The settings travel through the closures and are handed over only when the metadata has arrived
// too, so a failure in this second step leaves settings_ as it was.
void HalcrestManager::fetchMetadata(halcrest::UserSettings settings,
                                    SettingsCompletion completion) {
  VXTURLBuilder builder(addresses_.metadata);
  builder.setValue(plx_preferredLanguageCode(), "hl");
  const auto fetcher =
      dependencies_.userFetchers->fetcherWithRequest(getRequest(builder.URLString()));
  startFetch(fetcher, true,
             [settings = std::move(settings), completion](const auto& data, const auto& error) {
               if (error) return completion(std::nullopt, std::nullopt, error);
               parseInBackground<halcrest::UserSettingMetadataResponse>(
                   data, "UserSettingMetadataResponse",
                   [settings, completion](const auto& response) {
                     if (!response)
                       return completion(std::nullopt, std::nullopt, cannotParseError());
                     completion(settings, response->usersettingmetadata(), std::nullopt);
                   });
             });
}

void HalcrestManager::refreshAfterDelay(double interval) {
  // An existing timer is left alone, so a later load neither adds a second one nor shifts its
  // ticks. stopMonitoring() drops it, and the next load that really fetches makes a new one.
  if (refreshSettingsTimer_) return;
  refreshSettingsTimer_ = platform::Timer::scheduled(platform::RunLoop::main(), interval, true,
                                                     [weak = weak_from_this()](platform::Timer&) {
                                                       if (const auto self = weak.lock())
                                                         self->refreshSettings();
                                                     });
}

// A tick fetches anew, past the held settings, so that changes made elsewhere reach the screens.
void HalcrestManager::refreshSettings() {
  // A failed refresh changes nothing: the held settings stay until a later tick succeeds.
  fetchSettings(
      [weak = weak_from_this()](const auto& settings, const auto& metadata, const auto& error) {
        if (const auto self = weak.lock(); self && !error)
          self->settingsReloaded(settings, metadata);
      });
}

void HalcrestManager::settingsReloaded(
    const std::optional<halcrest::UserSettings>& settings,
    const std::optional<halcrest::UserSettingMetadata>& metadata) {
  // Edits waiting to be sent win over what the backend held before them.
  if (saveSettingsInProgress_ || !settings) return;
  // Only the settings are compared; new metadata is taken over together with changed settings.
  // Protobuf promises no canonical byte form, so at worst equal settings are posted once more.
  if (settings_ && settings_->SerializeAsString() == settings->SerializeAsString()) return;
  settings_ = settings;
  settingMetadata_ = metadata;
  auto& center = dependencies_.notificationCenter ? *dependencies_.notificationCenter
                                                  : platform::NotificationCenter::defaultCenter();
  // Posted after the members are set, so an observer that loads the settings gets the new ones.
  // Missing metadata goes out as an empty message, which keeps the type of the value the same.
  center.post(
      kHalcrestSettingsChanged, this,
      {{kHalcrestSettingsChangedKey, *settings},
       {kHalcrestSettingMetadataChangedKey, metadata.value_or(halcrest::UserSettingMetadata())}});
}

// settingsNeedSaving_ marks an edit not yet sent; saveSettingsInProgress_ stays set from the first
// edit until the last write has ended. Three edits within kSaveDelay replace settings_ three times
// but schedule one write, which sends the third. An edit made while a write is under way only sets
// the first flag, and settingsSaveEnded() picks it up.
void HalcrestManager::saveSettings(const halcrest::UserSettings& settings) {
  PLATFORM_ASSERT_MAIN_THREAD();
  settings_ = settings;
  settingsNeedSaving_ = true;
  if (saveSettingsInProgress_) return;
  saveSettingsInProgress_ = true;
  // Kept in pendingSave_ so that a sign-in change can cancel the write before it starts.
  pendingSave_ = platform::RunLoop::main().postAfter(kSaveDelay, [weak = weak_from_this()] {
    if (const auto self = weak.lock(); self && self->settings_)
      self->persistSettings(*self->settings_);
  });
}

// What is sent is settings_ as it stands now, so a retry from the error alert also carries edits
// made since the failed attempt. The argument is passed along for that retry.
void HalcrestManager::persistSettings(const halcrest::UserSettings& settings) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // An update without settings would wipe the user's choices on the backend.
  if (!settings_ || settings_->usersetting_size() == 0) {
    // Both flags are cleared, or saveSettings() would go on waiting for a write that doesn't
    // start. A retry also ends here if a sign-in change has emptied settings_ and nothing has
    // filled it since.
    settingsNeedSaving_ = false;
    saveSettingsInProgress_ = false;
    return;
  }
  halcrest::UpdateUserSettingsRequest update;
  *update.mutable_usersettings() = *settings_;
  // Held in a member so that handleSignInStateChange() can stop it.
  saveFetcher_ = dependencies_.userFetchers->fetcherWithRequest(
      postRequest(addresses_.settings, update.SerializeAsString()));
  const unsigned generation = signInGeneration_;
  startFetch(saveFetcher_, true,
             [weak = weak_from_this(), generation, settings](const auto&, const auto& error) {
               const auto self = weak.lock();
               // A write that ends after a sign-in change is ignored: the flags have been reset by
               // then, and saveFetcher_ may already belong to a new write.
               if (!self || self->signInGeneration_ != generation) return;
               self->saveFetcher_.reset();
               self->settingsSaveEnded(settings, error);
             });
  // The request already holds the latest edit. A further edit sets the flag again and so brings
  // about another write.
  settingsNeedSaving_ = false;
}

// Decides what follows a write: on failure the user is asked whether to try again, on success the
// devices are refreshed and an edit made meanwhile is sent.
void HalcrestManager::settingsSaveEnded(const halcrest::UserSettings& settings,
                                        const std::optional<platform::Error>& error) {
  auto& log = PlixLogger::sharedInstance();
  if (error) {
    log.logFromFunction(__func__, "Settings saved failed");
    // With no one to ask, the write is given up. settings_ keeps the edit, and the next
    // saveSettings() schedules a new write.
    if (!dependencies_.alertPresenter) {
      saveSettingsInProgress_ = false;
      return;
    }
    const auto weak = weak_from_this();
    // saveSettingsInProgress_ stays true while the alert is up: edits made meanwhile are stored
    // without scheduling a write, and a timer refresh can't overwrite them. The first callback
    // gives up, the second sends again.
    dependencies_.alertPresenter->showSettingsSavingError(
        [weak] {
          if (const auto self = weak.lock()) self->saveSettingsInProgress_ = false;
        },
        [weak, settings] {
          if (const auto self = weak.lock()) self->persistSettings(settings);
        });
    return;
  }
  log.logFromFunction(__func__, "Settings saved");
  refreshHalcrestContent();
  if (!settingsNeedSaving_) {
    saveSettingsInProgress_ = false;
    return;
  }
  // The newer edit goes out without another kSaveDelay, in a later turn of the run loop.
  // saveSettingsInProgress_ stays true, so saveSettings() doesn't schedule a second write beside
  // this one.
  pendingSave_ = platform::RunLoop::main().postAfter(0, [weak = weak_from_this()] {
    if (const auto self = weak.lock(); self && self->settings_)
      self->persistSettings(*self->settings_);
  });
}

void HalcrestManager::handleSignInStateChange() {
  PLATFORM_ASSERT_MAIN_THREAD();
  // Raised before anything is stopped, so that an answer set off by stopping counts as stale.
  // Edits not yet sent belong to the earlier sign-in state and are dropped with it. Nothing is
  // loaded here: a load under way starts over by itself, and otherwise the next one fetches.
  ++signInGeneration_;
  settings_.reset();
  pendingSave_.cancel();
  if (const auto fetcher = std::exchange(saveFetcher_, nullptr)) fetcher->stopFetching();
  settingsNeedSaving_ = false;
  saveSettingsInProgress_ = false;
}

// Devices on the backend.

void HalcrestManager::linkDevice(const std::shared_ptr<HalcrestPlixDevice>& device,
                                 ErrorCompletion completion) {
  updateDevice(device, kLink, std::move(completion));
}

void HalcrestManager::unlinkDevice(const std::shared_ptr<HalcrestPlixDevice>& device,
                                   ErrorCompletion completion) {
  updateDevice(device, kUnlink, std::move(completion));
}

// Linking and unlinking send the same request and differ in the mode and the scopes. linkState is
// cast straight to the protobuf enum, so kLink and kUnlink have to match its values.
void HalcrestManager::updateDevice(const std::shared_ptr<HalcrestPlixDevice>& device, int linkState,
                                   ErrorCompletion completion) {
  PLATFORM_ASSERT_MAIN_THREAD();
  auto& log = PlixLogger::sharedInstance();
  log.logFromFunction(__func__, "device:%@ linkState:%d", device->friendlyName().value_or(""),
                      linkState);
  halcrest::UserDeviceAssociationRequest request;
  request.set_mode(static_cast<halcrest::UserDeviceAssociationMode>(linkState));
  request.set_plixdeviceid(device->appDeviceID().value_or(""));
  request.set_friendlyname(device->friendlyName().value_or(""));
  std::vector<std::string> scopes = {dependencies_.backend.loginScope};
  // Unlinking needs this scope on top of the login scope.
  if (linkState != kLink) scopes.push_back(dependencies_.backend.auditGrantScope);
  const auto fetcher = dependencies_.userFetchers->fetcherWithRequest(
      postRequest(addresses_.devices, request.SerializeAsString()), scopes);
  // No fetcher means that the scopes were not granted. The completion then runs before this call
  // returns.
  if (!fetcher) {
    completion(platform::Error::make(kHalcrestErrorDomain, kErrorNotAuthorized,
                                     "not authorized for device association"));
    return;
  }
  startFetch(fetcher, true,
             [weak = weak_from_this(), device, completion](const auto&, const auto& error) {
               PlixLogger::sharedInstance().logFromFunction(
                   "updateDevice", "link done with error:%@", describe(error));
               // The caller is told first, and even if the manager is gone; the refresh needs the
               // manager, a success and a device that is online.
               completion(error);
               const auto self = weak.lock();
               if (self && !error && device->online()) self->startRefreshOperation(device);
             });
}

void HalcrestManager::listLinkedDevicesWithCompletion(DevicesCompletion completion) {
  PLATFORM_ASSERT_MAIN_THREAD();
  const auto fetcher =
      dependencies_.userFetchers->fetcherWithRequest(getRequest(addresses_.devices));
  startFetch(
      fetcher, true, [weak = weak_from_this(), completion](const auto& data, const auto& error) {
        auto& log = PlixLogger::sharedInstance();
        if (error) {
          log.logFromFunction("listLinkedDevicesWithCompletion", " error:%@", describe(error));
          return completion(std::nullopt, error);
        }
        log.logFromFunction("listLinkedDevicesWithCompletion", " success");
        parseInBackground<halcrest::PlixDeviceUserInfoResponse>(
            data, "PlixDeviceUserInfoResponse", [weak, completion](const auto& response) {
              const auto self = weak.lock();
              if (!self) return;
              if (!response) return completion(std::nullopt, cannotParseError());
              std::vector<std::shared_ptr<HalcrestPlixDevice>> devices;
              for (const auto& info : response->plixdeviceuserinfo()) {
                // A device also seen on the local network comes back as its existing record, so
                // its state is shared with devices(); for the others a placeholder is made.
                auto device = self->findDeviceWithAppID(info.plixdeviceid(), info.friendlyname());
                // Milliseconds become seconds, in floating point: 1500 gives 1.5, where integer
                // division would give 1. A time the backend left out is not set, so it isn't
                // mistaken for zero.
                if (info.has_timelinkedwithuserms())
                  device->setTimeLinkedWithUser(static_cast<double>(info.timelinkedwithuserms()) /
                                                1000);
                devices.push_back(std::move(device));
              }
              completion(devices, std::nullopt);
            });
      });
}

void HalcrestManager::listAlbumsWithContinuationToken(const std::optional<std::string>& token,
                                                      AlbumsCompletion completion) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // The token is joined on with "&" and not "?", so this address must already carry a query.
  auto address = addresses_.albums;
  // The token comes from the backend's answer; escaped, it can't add or change parameters.
  if (token)
    address = platform::format("%@&%@=%@", address, "resume-token",
                               vxt_stringByEscapingForURLArgument(*token));
  const auto fetcher = dependencies_.userFetchers->fetcherWithRequest(getRequest(address));
  startFetch(fetcher, true, [completion](const auto& data, const auto& error) {
    if (error) return completion(std::nullopt, error);
    parseInBackground<halcrest::PersonalAlbumsResponse>(
        data, "PersonalAlbumsResponse", [completion](const auto& response) {
          if (!response) return completion(std::nullopt, cannotParseError());
          std::vector<Album> albums;
          // A banner address that doesn't parse leaves the album without a banner URL; the album
          // itself stays in the list.
          for (const auto& metadata : response->albummetadata())
            albums.push_back({metadata.albumname(), metadata.albumid(),
                              platform::format("%d", metadata.numberofphotos()),
                              platform::Url::parse(metadata.bannerimageurl())});
          completion(albums, std::nullopt);
        });
  });
}

void HalcrestManager::loadHalcrestContentFromData(const std::string& backendData,
                                                  ContentCompletion completion) {
  PLATFORM_ASSERT_MAIN_THREAD();
  halcrest::GetSecondScreenExperienceRequest request;
  request.set_applicationid(kApplicationID);
  request.set_backenddata(backendData);
  const auto fetcher = dependencies_.userFetchers->fetcherWithRequest(
      postRequest(addresses_.secondScreen, request.SerializeAsString()));
  // Started without the retry factor. The answer is parsed right in the fetch callback and not
  // through parseInBackground().
  startFetch(fetcher, false, [completion](const auto& data, const auto& error) {
    auto& log = PlixLogger::sharedInstance();
    if (error) {
      log.logFromFunction("loadHalcrestContentFromData", " loadHalcrestContentFromData error:%@",
                          describe(error));
      return completion(std::nullopt, error);
    }
    const auto response = parseMessage<halcrest::GetSecondScreenExperienceResponse>(
        data, "GetSecondScreenExperienceResponse");
    if (!response) {
      platform::DispatchQueue::main()->async(
          [completion] { completion(std::nullopt, cannotParseError()); });
      return;
    }
    log.logFromFunction("loadHalcrestContentFromData", " loadHalcrestContentFromData success");
    completion(response, std::nullopt);
  });
}

// Asks the backend which devices are linked and starts a refresh for those that are online. An
// error ends it quietly; it runs again after the next successful save.
void HalcrestManager::refreshHalcrestContent() {
  listLinkedDevicesWithCompletion([weak = weak_from_this()](const auto& devices,
                                                            const auto& error) {
    const auto self = weak.lock();
    if (!self || error || !devices) return;
    for (const auto& device : *devices) {
      PlixLogger::sharedInstance().logFromFunction("refreshHalcrestContent", " device:%@ online:%d",
                                                   device->friendlyName().value_or(""),
                                                   device->online() ? 1 : 0);
      if (device->online()) self->startRefreshOperation(device);
    }
  });
}

// The list owns the operation, which knows the manager only weakly, and keeps it alive until
// didSendSettingsUpdateRequest() takes it out.
void HalcrestManager::startRefreshOperation(const std::shared_ptr<HalcrestPlixDevice>& device) {
  pendingRefreshRequests_.push_back(HalcrestRefreshOperation::create(
      device, weak_from_this(), dependencies_.refreshOperationTimeout));
}

void HalcrestManager::didSendSettingsUpdateRequest(HalcrestRefreshOperation& operation,
                                                   const std::optional<platform::Error>&) {
  // Success and failure both end the operation. Erasing it may destroy it, so the delegate is
  // cleared first and the reference must not be used after the erase.
  operation.setDelegate({});
  std::erase_if(pendingRefreshRequests_,
                [&](const auto& pending) { return pending.get() == &operation; });
}

std::shared_ptr<HalcrestPlixDevice> HalcrestManager::findDeviceWithAppID(
    const std::string& appDeviceID, const std::string& friendlyName) const {
  // devices_ is keyed by device ID, not app device ID, hence the search. The result is never null:
  // an unknown ID gives a placeholder, which is not added to devices_.
  for (const auto& [id, device] : devices_)
    if (device->appDeviceID() == appDeviceID) return device;
  auto placeholder = std::make_shared<HalcrestPlixDevice>();
  placeholder->setAppDeviceID(appDeviceID);
  placeholder->setFriendlyName(friendlyName);
  return placeholder;
}

// Devices on the local network.

std::vector<std::shared_ptr<HalcrestPlixDevice>> HalcrestManager::devices() const {
  // The list is a copy and stays valid when devices_ changes, but the records in it are shared
  // with the manager.
  std::vector<std::shared_ptr<HalcrestPlixDevice>> devices;
  for (const auto& [id, device] : devices_) devices.push_back(device);
  return devices;
}

// The locked pointer keeps the delegate alive during the call; with no delegate the callback is
// skipped.
template <class Callback>
void HalcrestManager::notifyDelegate(Callback&& callback) {
  if (const auto delegate = delegate_.lock()) callback(*delegate);
}

// The device isn't announced yet. Its app device ID is requested first, and
// networkRequestDidComplete() creates the record and tells the delegate.
void HalcrestManager::deviceDidComeOnline(const std::shared_ptr<PLXDevice>& device) {
  PLATFORM_ASSERT_MAIN_THREAD();
  PlixLogger::sharedInstance().logFromFunction(__func__, " device:%@",
                                               device->friendlyName().value_or(""));
  auto record = std::make_shared<SetupPlixDevice>(device->ipAddress());
  record->setServicePort(device->servicePort());
  record->setDeviceID(device->deviceID());
  record->setFriendlyName(device->friendlyName());
  auto request = std::make_shared<GetAppDeviceIDRequest>(dependencies_.userAgent, std::move(record),
                                                         kApplicationID);
  request->setDelegate(weak_from_this());
  // Listed before execute(), since an answer counts only if takePendingRequest() finds its request
  // here.
  pendingRequests_.push_back(request);
  request->execute();
}

// Finds the request by address and removes it. The returned pointer keeps it alive after the list
// has let go; null means it was no longer pending, as after the device went offline.
std::shared_ptr<NetworkRequest> HalcrestManager::takePendingRequest(const NetworkRequest& request) {
  const auto it = std::find_if(pendingRequests_.begin(), pendingRequests_.end(),
                               [&](const auto& pending) { return pending.get() == &request; });
  if (it == pendingRequests_.end()) return nullptr;
  auto taken = *it;
  pendingRequests_.erase(it);
  return taken;
}

void HalcrestManager::networkRequestDidComplete(NetworkRequest& request) {
  // Besides filtering out stale answers, this pointer keeps the request, and with it the device
  // that "found" refers to, alive to the end.
  const auto taken = std::dynamic_pointer_cast<GetAppDeviceIDRequest>(takePendingRequest(request));
  if (!taken || !taken->device()) return;
  const auto& found = *taken->device();
  auto device = std::make_shared<HalcrestPlixDevice>(found);
  // The port the device advertised, which need not be the default one.
  device->setServicePort(found.servicePort());
  device->setOnline(true);
  device->setSsid(found.ssid());
  device->setAppDeviceID(taken->appDeviceId());
  const auto deviceID = device->deviceID().value_or("");
  // For a known device the existing record stays, so that the delegate and the monitor go on
  // sharing one object. Only its name is brought up to date, and the new record is dropped.
  if (devices_.contains(deviceID)) {
    deviceInfoChangedForDeviceID(deviceID, device->friendlyName().value_or(""));
    return;
  }
  // Stored before the delegate hears of it, so that devices() already includes the device during
  // that call.
  devices_[deviceID] = device;
  notifyDelegate([&](auto& delegate) { delegate.halcrestDeviceDidComeOnline(device); });
  // A device found while monitoring is off gets its monitor in startMonitoring().
  if (monitoringDevices_) createMonitor(device);
}

void HalcrestManager::networkRequest(NetworkRequest& request, const platform::Error&) {
  // The device stays unlisted after a failure; another try needs the scanner to report it online
  // again.
  takePendingRequest(request);
}

void HalcrestManager::networkRequestWasCancelled(NetworkRequest& request) {
  takePendingRequest(request);
}

void HalcrestManager::deviceDidGoOffline(const std::shared_ptr<PLXDevice>& device) {
  PLATFORM_ASSERT_MAIN_THREAD();
  PlixLogger::sharedInstance().logFromFunction(__func__, " device:%@",
                                               device->friendlyName().value_or(""));
  // At most one request is still open for a device that has just come up; it is matched by device
  // ID through SetupRequest, the type that carries the device.
  const auto pending =
      std::find_if(pendingRequests_.begin(), pendingRequests_.end(), [&](const auto& request) {
        const auto setup = std::dynamic_pointer_cast<SetupRequest>(request);
        return setup && setup->device() && setup->device()->deviceID() == device->deviceID();
      });
  if (pending != pendingRequests_.end()) {
    // Cancelled, so that its late answer can't bring the device back online.
    const auto request = *pending;
    // The copy above keeps the request alive once the list lets go of it. Its delegate is then
    // cleared before cancel(), so networkRequestWasCancelled() isn't called for it.
    pendingRequests_.erase(pending);
    request->setDelegate({});
    request->cancel();
  }
  const auto deviceID = device->deviceID().value_or("");
  const auto record = devices_.find(deviceID);
  if (record == devices_.end()) return;
  const auto gone = record->second;
  // Marked offline before the delegate is told and erased afterwards, so during the call devices()
  // still lists the device, as offline.
  gone->setOnline(false);
  notifyDelegate([&](auto& delegate) { delegate.halcrestDeviceDidGoOffline(gone); });
  // Erased by key and not through "record", because the delegate may have changed devices_ and
  // left that iterator invalid.
  devices_.erase(deviceID);
  if (const auto monitor = deviceMonitors_.find(deviceID); monitor != deviceMonitors_.end()) {
    monitor->second->setDelegate({});
    deviceMonitors_.erase(monitor);
  }
}

void HalcrestManager::deviceDidChange(const std::shared_ptr<PLXDevice>& device) {
  deviceInfoChangedForDeviceID(device->deviceID().value_or(""),
                               device->friendlyName().value_or(""));
}

void HalcrestManager::deviceInfoChangedForDeviceID(const std::string& deviceID,
                                                   const std::string& friendlyName) {
  const auto it = devices_.find(deviceID);
  if (it == devices_.end()) return;
  const auto record = it->second;
  // A change of case alone is no change: "Den TV" becoming "den tv" keeps the old name and
  // notifies no one.
  if (equalsIgnoringCase(record->friendlyName().value_or(""), friendlyName)) return;
  record->setFriendlyName(friendlyName);
  notifyDelegate([&](auto& delegate) { delegate.halcrestDeviceContentChanged(record); });
}

// deviceMonitors_ owns the monitor under the same key that devices_ uses; one already stored there
// would be replaced. The monitor refers back to the manager weakly, so the two don't keep each
// other alive.
void HalcrestManager::createMonitor(const std::shared_ptr<HalcrestPlixDevice>& device) {
  auto monitor = HalcrestContentMonitor::create(dependencies_.userAgent, device, weak_from_this());
  monitor->setDelegate(weak_from_this());
  deviceMonitors_[device->deviceID().value_or("")] = std::move(monitor);
}

std::shared_ptr<HalcrestContentMonitor> HalcrestManager::monitorForDeviceID(
    const std::string& deviceID) const {
  const auto it = deviceMonitors_.find(deviceID);
  // Null for an unknown device, and for all of them while monitoring is off.
  return it == deviceMonitors_.end() ? nullptr : it->second;
}

void HalcrestManager::startMonitoring() {
  PLATFORM_ASSERT_MAIN_THREAD();
  PlixLogger::sharedInstance().logFromFunction(__func__, "");
  if (monitoringDevices_) return;
  monitoringDevices_ = true;
  // Catches up on devices found before monitoring began; later ones get a monitor as they are
  // added.
  for (const auto& [id, device] : devices_)
    if (!deviceMonitors_.contains(id)) createMonitor(device);
}

void HalcrestManager::stopMonitoring() {
  PLATFORM_ASSERT_MAIN_THREAD();
  PlixLogger::sharedInstance().logFromFunction(__func__, "");
  // The periodic settings refresh ends along with the monitoring, while the held settings stay.
  refreshSettingsTimer_.reset();
  monitoringDevices_ = false;
  // Detached before the map lets go, since a caller of monitorForDeviceID() may still hold a
  // monitor and keep it running.
  for (const auto& [id, monitor] : deviceMonitors_) monitor->setDelegate({});
  deviceMonitors_.clear();
}

// Shuts down while a shared_ptr still owns the manager, which shared_from_this() needs to take the
// listener off the scanner.
void HalcrestManager::applicationWillTerminate() {
  stopMonitoring();
  signInObserver_ = {};
  if (deviceScanner_) {
    deviceScanner_->removeListener(shared_from_this());
    deviceScanner_->stopScan();
  }
  // The member is emptied before the loop, so nothing that cancel() sets off can change the list
  // being walked.
  for (const auto& request : std::exchange(pendingRequests_, {})) {
    request->setDelegate({});
    request->cancel();
  }
}

void HalcrestManager::halcrestPlixDeviceDidUpdateContent(
    const std::shared_ptr<HalcrestPlixDevice>& device,
    const std::optional<halcrest::GetSecondScreenExperienceResponse>& content) {
  PlixLogger::sharedInstance().logFromFunction(__func__, " device:%@",
                                               device->friendlyName().value_or(""));
  // Set before the delegate is told, so that it reads the new content from the device.
  device->setContent(content);
  notifyDelegate([&](auto& delegate) { delegate.halcrestDeviceContentChanged(device); });
}
