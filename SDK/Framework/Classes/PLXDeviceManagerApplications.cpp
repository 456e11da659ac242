/*
 * Launches, joins, leaves and stops applications on the receiver, and turns the receiver's status
 * messages into delegate calls. A join only records what is wanted and asks for the device status;
 * the reply decides in handleJoinStatus whether to connect, to launch instead or to report a
 * failure. A launch without relaunch is such a join with a launch as its fallback, while a
 * relaunch is sent straight away. joinAppRequestID_ and stopAppRequestID_ tie later replies and
 * failures to the pending operation, and 0 in them means that no request is outstanding.
 */
#include <algorithm>
#include <string>

#include "SDK/Framework/Classes/PLXDeviceManager.h"
#include "SDK/Framework/Classes/PLXError.h"
#include "internal/PLXDeviceManagerSupport.h"
#include "platform/core/Assert.h"

using plx_device_manager::logLine;

// ---- Receiver applications ----

std::int32_t PLXDeviceManager::requestDeviceStatus() {
  PLATFORM_ASSERT_MAIN_THREAD();
  // A return of 0 means that no request was sent, so no reply will come. Requests are already let
  // through while the connection is still being set up.
  if (connectionState_ != kConnecting && connectionState_ != kConnected) return 0;
  // The ID is kept so that the reply is recognised as an answer: updateFromStatus then reports
  // every value, even those that did not change.
  statusRequestID_ = receiverControlChannel_->requestDeviceStatus();
  return statusRequestID_;
}

std::int32_t PLXDeviceManager::requestAvailabilityForAppIDs(
    const std::vector<std::string>& applicationIDs) {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (connectionState_ != kConnecting && connectionState_ != kConnected) return 0;
  return receiverControlChannel_->requestAvailabilityForAppIDs(applicationIDs);
}

// The typed empty optional selects the overload with options, which falls back to
// default-constructed PLXLaunchOptions.
std::int32_t PLXDeviceManager::launchApplication(const std::string& applicationID) {
  PLATFORM_ASSERT_MAIN_THREAD();
  return launchApplication(applicationID, std::optional<PLXLaunchOptions>());
}

std::int32_t PLXDeviceManager::launchApplication(const std::string& applicationID,
                                                 bool relaunchIfRunning) {
  PLATFORM_ASSERT_MAIN_THREAD();
  return launchApplication(applicationID, PLXLaunchOptions(std::nullopt, relaunchIfRunning));
}

std::int32_t PLXDeviceManager::launchApplication(
    const std::string& applicationID, const std::optional<PLXLaunchOptions>& launchOptions) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // An empty ID must be refused here, because the join path below reads it as "whichever
  // application is running".
  if (applicationID.empty()) {
    reportFailureToConnectToApplication(PLXError(PLXError::kApplicationNotFound));
    return 0;
  }
  if (applicationIDToJoin_) {
    logLine(__PRETTY_FUNCTION__, "Cannot launch app while a join is in progress");
    reportFailureToConnectToApplication(PLXError(PLXError::kDuplicateRequest));
    return 0;
  }
  const auto options = launchOptions.value_or(PLXLaunchOptions());
  if (options.relaunchIfRunning()) {
    // The launch's ID goes into the join's field, so a failure of this request is reported as a
    // failure to connect. applicationIDToJoin_ stays empty, so status messages do not settle the
    // launch the way they settle a join.
    joinAppRequestID_ =
        receiverControlChannel_->launchApplication(applicationID, options.languageCode());
    return joinAppRequestID_;
  }
  // Both fields must be set before the join starts: it can fail at once, and clearJoin then has to
  // find and reset them.
  shouldLaunchIfJoinFails_ = true;
  launchOptionsIfJoinFails_ = options;
  joinApplication(applicationID);
  return joinAppRequestID_;
}

std::int32_t PLXDeviceManager::joinApplication(const std::optional<std::string>& applicationID) {
  PLATFORM_ASSERT_MAIN_THREAD();
  return joinApplication(applicationID, std::nullopt);
}

// A missing application ID means any application, and a missing session ID means any session. The
// result is the ID of the status request, or 0 when the matter was settled without one.
std::int32_t PLXDeviceManager::joinApplication(const std::optional<std::string>& applicationID,
                                               const std::optional<std::string>& sessionID) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // The test is for presence, not content, so a pending join for "any application", stored as an
  // empty string, also blocks a second one.
  if (applicationIDToJoin_ || receiverControlChannel_->isLaunchingApplication()) {
    logLine(__PRETTY_FUNCTION__,
            "Cannot launch or join an application while an application is already being joined.");
    reportFailureToConnectToApplication(PLXError(PLXError::kDuplicateRequest));
    return 0;
  }
  const auto appID = applicationID.value_or("");
  if (isConnectedToApp_) {
    const auto& connectedID =
        applicationMetadata_ ? applicationMetadata_->applicationID() : std::nullopt;
    // Connected to "A" in session "s1", a join for "" or for "A" without a session matches, while
    // "A" with "s2" or any join for "B" does not. A mismatch is only reported; the present
    // connection stays as it is.
    const bool matches = (appID.empty() || appID == connectedID) &&
                         (!sessionID || sessionID == applicationSessionID_);
    if (!matches) {
      logLine(__PRETTY_FUNCTION__, "Already connected to a different app or session");
      reportFailureToConnectToApplication(PLXError(PLXError::kApplicationNotRunning));
    } else {
      logLine(__PRETTY_FUNCTION__, "Already connected to requested app");
      // The metadata is copied because a delegate that leaves the application during the callback
      // resets applicationMetadata_.
      const auto metadata = *applicationMetadata_;
      notifyDelegate([&](auto& d) {
        d.deviceManagerDidConnectToPlixApplication(*this, metadata, sessionID, false);
      });
    }
    // No clearJoin runs on this path, so a fallback set by launchApplication has to be dropped
    // here. Left in place, it would turn the failure of some later plain join into a launch.
    shouldLaunchIfJoinFails_ = false;
    launchOptionsIfJoinFails_.reset();
    return 0;
  }
  applicationIDToJoin_ = appID;
  sessionIDToJoin_ = sessionID;
  joinAppRequestID_ = requestDeviceStatus();
  // Without a request there will be no reply to settle the join. It is cleared before the report,
  // so that the delegate can try again from its callback without being refused as a duplicate.
  if (joinAppRequestID_ == 0) {
    clearJoin();
    logLine(__PRETTY_FUNCTION__,
            "Network error, couldn't request device status to join application");
    reportFailureToConnectToApplication(PLXError(PLXError::kNetwork));
  }
  return joinAppRequestID_;
}

// Leaving drops this side's connection and sends no stop request. The delegate is told with no
// error, which marks the end as intended.
bool PLXDeviceManager::leaveApplication() {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (!isConnectedToApp_) return false;
  disconnectFromApplication(std::nullopt);
  return true;
}

std::int32_t PLXDeviceManager::stopApplication() {
  PLATFORM_ASSERT_MAIN_THREAD();
  return stopApplicationWithSessionID(std::nullopt);
}

std::int32_t PLXDeviceManager::stopApplicationWithSessionID(
    const std::optional<std::string>& sessionID) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // Stopping a given session needs a connected application; without a session ID the request goes
  // out even when none is connected.
  if (sessionID && !isConnectedToApp_) {
    logLine(__PRETTY_FUNCTION__, "Stopping app while app not connected, ignoring");
    return 0;
  }
  if (isStoppingApp_) {
    logLine(__PRETTY_FUNCTION__, "App is already being stopped, ignoring");
    return 0;
  }
  clearStop();
  const auto requestID = sessionID
                             ? receiverControlChannel_->stopApplicationWithSessionID(*sessionID)
                             : receiverControlChannel_->stopApplication();
  // The stop is remembered only while connected, since its purpose is to let
  // checkConnectedApplicationStillRuns tell a requested end from an unexpected one.
  if (requestID != 0 && isConnectedToApp_) {
    stopAppRequestID_ = requestID;
    isStoppingApp_ = true;
  }
  return requestID;
}

// The value is passed on unchecked and deviceVolume_ is left alone; the stored level follows only
// when a receiver status reports it.
std::int32_t PLXDeviceManager::setVolume(float volume) {
  PLATFORM_ASSERT_MAIN_THREAD();
  return receiverControlChannel_->setVolume(volume);
}

std::int32_t PLXDeviceManager::setMuted(bool muted) {
  PLATFORM_ASSERT_MAIN_THREAD();
  return receiverControlChannel_->setMuted(muted);
}

// Both a successful join and a finished launch end here. During a reconnect the outcome goes to
// deviceManagerDidResumeConnection, otherwise to the connect or failure callback.
void PLXDeviceManager::connectToApplication(const PLXApplicationStatus& status, bool launched) {
  const auto transportID = status.transportID().value_or("");
  connectedAppTransportID_ = transportID;
  // Read before endReconnect, because the choice of callback further down still depends on it.
  const bool wasReconnecting = isReconnecting_;
  if (wasReconnecting) endReconnect();
  // After a launch joinAppRequestID_ can still hold the launch's ID; clearing it keeps a late
  // failure of that ID from being reported as a failed connection.
  clearJoin();
  if (transportID.empty() || !connectionControlChannel_->connectToDestinationID(transportID)) {
    if (wasReconnecting)
      notifyDelegate([&](auto& d) { d.deviceManagerDidResumeConnection(*this, false); });
    else
      reportFailureToConnectToApplication(PLXError(PLXError::kNetwork));
    return;
  }
  isConnectedToApp_ = true;
  applicationMetadata_ = status.metadata();
  logLine(__PRETTY_FUNCTION__, "Connected to application %@, transport ID %@",
          applicationMetadata_ ? applicationMetadata_->description() : std::string("(none)"),
          transportID);
  const auto namespaces = applicationMetadata_ ? applicationMetadata_->namespaces() : std::nullopt;
  // The loop runs over a copy, so a channel that alters channels_ while connecting does not
  // invalidate it. Only channels whose namespace the application lists are connected: with "a" and
  // "b" listed and channels for "a" and "c", only "a" is. Without a list none are.
  for (const auto& [protocolNamespace, channel] : std::map(channels_)) {
    if (namespaces && std::ranges::find(*namespaces, protocolNamespace) != namespaces->end())
      channel->connect();
  }
  if (wasReconnecting) {
    notifyDelegate([&](auto& d) { d.deviceManagerDidResumeConnection(*this, true); });
    return;
  }
  // Reached only for a new connection; a resumed one returned above and keeps the session ID it
  // had.
  applicationSessionID_ = status.sessionID();
  // The callback takes metadata by reference and not as an optional, so a status without any is
  // reported with an empty object.
  const auto metadata = applicationMetadata_.value_or(
      PLXApplicationMetadata(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
  notifyDelegate([&](auto& d) {
    d.deviceManagerDidConnectToPlixApplication(*this, metadata, status.sessionID(), launched);
  });
}

// A missing error means that the end was asked for. The delegate is called last, when the state
// already says "not connected", so it can join again from the callback.
void PLXDeviceManager::disconnectFromApplication(const std::optional<platform::Error>& error) {
  for (const auto& [protocolNamespace, channel] : std::map(channels_)) {
    // Channels that isInternalChannel recognises are not the application's own and stay connected.
    if (!isInternalChannel(*channel)) channel->disconnect();
  }
  applicationMetadata_.reset();
  if (connectedAppTransportID_) {
    connectionControlChannel_->disconnectFromDestinationID(*connectedAppTransportID_);
    connectedAppTransportID_.reset();
    applicationSessionID_.reset();
  }
  isConnectedToApp_ = false;
  notifyDelegate(
      [&](auto& d) { d.deviceManagerDidDisconnectFromApplicationWithError(*this, error); });
}

void PLXDeviceManager::reportFailureToConnectToApplication(const platform::Error& error) {
  // While reconnecting, a failure to get back to the application is reported as its loss, since
  // the delegate still counts it as connected. A duplicate request is the exception: it refuses
  // the newer call and says nothing about the reconnect under way.
  if (isReconnecting_ && error.code() != PLXError::kDuplicateRequest) {
    endReconnect();
    disconnectFromApplication(PLXError(PLXError::kApplicationNotRunning));
    return;
  }
  notifyDelegate(
      [&](auto& d) { d.deviceManagerDidFailToConnectToApplicationWithError(*this, error); });
}

// Drops all state of a join or launch and cancels its request. Callers whose request has already
// been answered or has failed set joinAppRequestID_ to 0 first, so that a finished request is not
// cancelled. The result tells whether anything was pending.
bool PLXDeviceManager::clearJoin() {
  const bool pending = joinAppRequestID_ != 0;
  if (pending) receiverControlChannel_->cancelRequest(joinAppRequestID_);
  joinAppRequestID_ = 0;
  const bool joining = applicationIDToJoin_.has_value();
  applicationIDToJoin_.reset();
  sessionIDToJoin_.reset();
  shouldLaunchIfJoinFails_ = false;
  launchOptionsIfJoinFails_.reset();
  return pending || joining;
}

// The result tells whether a stop was outstanding, which decides if the application's end counts
// as requested.
bool PLXDeviceManager::clearStop() {
  const bool pending = stopAppRequestID_ != 0;
  if (pending) receiverControlChannel_->cancelRequest(stopAppRequestID_);
  stopAppRequestID_ = 0;
  isStoppingApp_ = false;
  return pending;
}

// ---- Receiver status ----

void PLXDeviceManager::receiverControlChannelDidReceiveReceiverStatus(
    PLXReceiverControlChannel&, const PLXReceiverStatus& receiverStatus,
    const PLXApplicationStatus& applicationStatus, std::int32_t requestID) {
  PLATFORM_ASSERT_MAIN_THREAD();
  const bool namesApplication = applicationStatus.metadata() && applicationStatus.sessionID();
  // A device with nothing running answers the join's own request: that join has failed.
  const bool answersJoin = requestID != 0 && requestID == joinAppRequestID_;
  // A status that names an application settles the join even if it was not sent in reply to it.
  // With the join waiting on request 7, a status with ID 0 naming an application is judged at
  // once, while one with ID 0 naming none is handled as an ordinary update.
  if (applicationIDToJoin_ && (namesApplication || answersJoin)) {
    handleJoinStatus(applicationStatus);
    return;
  }
  // This must come before the update: a disconnect resets applicationMetadata_, and in the reverse
  // order it would wipe the metadata just stored from this status.
  checkConnectedApplicationStillRuns(applicationStatus);
  const bool answering = requestID != 0 && requestID == statusRequestID_;
  // Cleared so that the full report is forced once per request.
  if (answering) statusRequestID_ = 0;
  updateFromStatus(receiverStatus, applicationStatus, answering);
}

void PLXDeviceManager::handleJoinStatus(const PLXApplicationStatus& status) {
  // The wanted values are copied out first because clearJoin resets them all.
  const auto appID = *applicationIDToJoin_;
  const auto sessionID = sessionIDToJoin_;
  const bool launchIfFails = shouldLaunchIfJoinFails_;
  auto options = launchOptionsIfJoinFails_;
  // Zeroed so that clearJoin does not cancel the request. If another status settled the join, the
  // reply can still arrive; statusRequestID_ then matches it and it counts as an ordinary answer.
  joinAppRequestID_ = 0;
  clearJoin();
  const bool running = status.metadata() && status.sessionID();
  // A transport ID is part of the match because connectToApplication has no destination without
  // one.
  const bool appMatches = running && status.transportID() && !status.transportID()->empty() &&
                          (appID.empty() || status.metadata()->applicationID() == appID);
  const bool sessionMatches = !sessionID || sessionID == status.sessionID();
  if (appMatches && sessionMatches) {
    logLine(__PRETTY_FUNCTION__, "Application to join (%@) is available", appID);
    connectToApplication(status, false);
    return;
  }
  logLine(__PRETTY_FUNCTION__, "Application to join (%@, session %@) is NOT available", appID,
          sessionID.value_or("(none)"));
  if (launchIfFails && !appID.empty()) {
    auto relaunch = options.value_or(PLXLaunchOptions());
    // With relaunch set, launchApplication sends the launch directly. Without it, the call would
    // start another join, which would fail and come back here again.
    relaunch.setRelaunchIfRunning(true);
    launchApplication(appID, relaunch);
  } else {
    reportFailureToConnectToApplication(PLXError(PLXError::kApplicationNotRunning));
  }
}

void PLXDeviceManager::checkConnectedApplicationStillRuns(const PLXApplicationStatus& status) {
  // While a launch is in progress a status is not taken as proof that the connected application
  // ended.
  if (!isConnectedToApp_ || receiverControlChannel_->isLaunchingApplication()) return;
  // The transport ID is compared, not the application ID, so an application that comes back under
  // a new transport ID, say "t2" after "t1", counts as gone.
  const bool stillRuns = status.metadata() && status.transportID() == connectedAppTransportID_;
  if (stillRuns) return;
  logLine(__PRETTY_FUNCTION__, "Application is no longer running");
  // A pending stop explains the end, so no error is passed; clearStop also cancels that request
  // and allows the next stop.
  if (clearStop())
    disconnectFromApplication(std::nullopt);
  else
    disconnectFromApplication(PLXError(PLXError::kApplicationNotRunning));
}

void PLXDeviceManager::updateFromStatus(const PLXReceiverStatus& receiverStatus,
                                        const PLXApplicationStatus& applicationStatus,
                                        bool answering) {
  bool reported = false;
  const auto& metadata = applicationStatus.metadata();
  // The comma expression stores the new metadata and yields true, so one condition both tests and
  // updates. Absent metadata never overwrites the stored one, and an answer that carries none
  // reports what was stored before.
  if ((metadata && metadata != applicationMetadata_ && (applicationMetadata_ = metadata, true)) ||
      answering) {
    logLine(__PRETTY_FUNCTION__, "calling delegate didReceiveApplicationMetadata:");
    notifyDelegate([&](auto& d) {
      d.deviceManagerDidReceiveApplicationMetadata(*this, applicationMetadata_);
    });
    reported = true;
  }
  const auto& text = applicationStatus.statusText();
  if ((text && text != applicationStatusText_ && (applicationStatusText_ = text, true)) ||
      answering) {
    logLine(__PRETTY_FUNCTION__, "status text has changed; calling delegate");
    notifyDelegate([&](auto& d) {
      d.deviceManagerDidReceiveApplicationStatusText(*this, applicationStatusText_);
    });
    reported = true;
  }
  // Level and mute state are compared and reported as a pair: going from 0.5 unmuted to 0.5 muted
  // reports both. A status without volume leaves both untouched.
  const bool volumeChanged =
      receiverStatus.hasVolume() &&
      (receiverStatus.volume() != deviceVolume_ || receiverStatus.muted() != deviceMuted_);
  if (volumeChanged) {
    deviceVolume_ = receiverStatus.volume();
    deviceMuted_ = receiverStatus.muted();
  }
  if (volumeChanged || answering) {
    logLine(__PRETTY_FUNCTION__, "volume has changed; calling delegate");
    notifyDelegate([&](auto& d) {
      d.deviceManagerVolumeDidChangeToLevel(*this, deviceVolume_, deviceMuted_);
    });
    reported = true;
  }
  // The |= form runs the call whatever reported holds; a short-circuiting || would skip storing
  // and reporting the value.
  reported |=
      updateStatusValue(receiverStatus.activeInputStatus(), activeInputStatus_, answering,
                        "active input status has changed; calling delegate",
                        &PLXDeviceManagerDelegate::deviceManagerDidReceiveActiveInputStatus);
  reported |= updateStatusValue(receiverStatus.standbyStatus(), standbyStatus_, answering,
                                "standby status has changed; calling delegate",
                                &PLXDeviceManagerDelegate::deviceManagerDidReceiveStandbyStatus);
  // The internal delegate hears once per status, after the separate reports, and only if at least
  // one was made.
  if (!reported) return;
  if (const auto internal = internalDelegate_.lock()) internal->deviceManagerDidUpdateStatus(*this);
}

bool PLXDeviceManager::updateStatusValue(std::int32_t value, std::int32_t& stored, bool answering,
                                         const char* logText, StatusCallback callback) {
  // An unknown value neither counts as a change nor replaces the stored one: with 1 stored, an
  // answer carrying kStatusUnknown reports 1 again.
  const bool changed = value != PLXReceiverStatus::kStatusUnknown && value != stored;
  if (changed) stored = value;
  if (!changed && !answering) return false;
  logLine(__PRETTY_FUNCTION__, logText);
  notifyDelegate([&](auto& d) { (d.*callback)(*this, stored); });
  return true;
}

// ---- Other receiver control results ----

void PLXDeviceManager::receiverControlChannelDidLaunchPlixApplication(
    PLXReceiverControlChannel&, const PLXApplicationStatus& applicationStatus) {
  PLATFORM_ASSERT_MAIN_THREAD();
  connectToApplication(applicationStatus, true);
}

void PLXDeviceManager::receiverControlChannelDidFailToLaunchPlixApplicationWithError(
    PLXReceiverControlChannel&, const PLXError& error) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // Cleared before the report, so that the delegate can launch or join again from its callback.
  clearJoin();
  reportFailureToConnectToApplication(error);
}

void PLXDeviceManager::receiverControlChannelRequestDidFailWithID(PLXReceiverControlChannel&,
                                                                  std::int32_t requestID,
                                                                  const PLXError& error) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // An idle field holds 0, so without the check for 0 a failure with that ID would be taken for
  // the failure of a stop or join that does not exist.
  if (requestID != 0 && requestID == stopAppRequestID_) {
    // Zeroed first so that clearStop does not cancel a request that has already failed. The
    // application stays connected and can be stopped again.
    stopAppRequestID_ = 0;
    clearStop();
    notifyDelegate(
        [&](auto& d) { d.deviceManagerDidFailToStopApplicationWithError(*this, error); });
  } else if (requestID != 0 && requestID == joinAppRequestID_) {
    joinAppRequestID_ = 0;
    clearJoin();
    reportFailureToConnectToApplication(error);
  } else {
    logLine(__PRETTY_FUNCTION__, "Receiver control channel request ID %ld failed with error %@",
            static_cast<long>(requestID), error.description());
    notifyDelegate(
        [&](auto& d) { d.deviceManagerRequestDidFailWithError(*this, requestID, error); });
  }
}

void PLXDeviceManager::receiverControlChannelDidReplaceRequestWithID(PLXReceiverControlChannel&,
                                                                     std::int32_t requestID) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // To the caller holding this ID, being replaced is a failure like others, told apart by its
  // code.
  const PLXError error(PLXError::kReplaced);
  notifyDelegate([&](auto& d) { d.deviceManagerRequestDidFailWithError(*this, requestID, error); });
}

void PLXDeviceManager::receiverControlChannelDidReceiveAppAvailability(
    PLXReceiverControlChannel&, const std::map<std::string, bool>& availability) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // Availability goes to the internal delegate alone; if that object is gone, the reply is
  // dropped.
  if (const auto internal = internalDelegate_.lock())
    internal->deviceManagerDidReceiveAppAvailability(*this, availability);
}
