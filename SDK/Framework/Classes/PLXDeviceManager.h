/*
 * Defines a state machine around one socket at a time, with the bookkeeping for the receiver
 * application on top of it. connectionState_ follows the socket, while isPaused_ and
 * isReconnecting_ can outlive a socket and decide what its end means. create builds the object,
 * the owner sets a delegate and calls connect, and the callbacks of socket, channels and timers
 * carry it on from there. Delegates are held weakly, so an owner can be the delegate without a
 * reference cycle. Requests return ids, and the join, stop and status fields hold ids of their
 * own.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "SDK/Framework/Classes/PLXApplicationMetadata.h"
#include "SDK/Framework/Classes/PLXConnectionControlChannel.h"
#include "SDK/Framework/Classes/PLXDevice.h"
#include "SDK/Framework/Classes/PLXDeviceAuthChannel.h"
#include "SDK/Framework/Classes/PLXDeviceManagerDelegate.h"
#include "SDK/Framework/Classes/PLXDeviceManagerDelegateInternal.h"
#include "SDK/Framework/Classes/PLXHeartbeatChannel.h"
#include "SDK/Framework/Classes/PLXLaunchOptions.h"
#include "SDK/Framework/Classes/PLXPlixSocket.h"
#include "SDK/Framework/Classes/PLXReceiverControlChannel.h"
#include "platform/core/NotificationToken.h"
#include "platform/core/PassKey.h"
#include "platform/core/Timer.h"

// The sender's connection to one receiver device: TLS, device authentication, the virtual
// connection to the platform receiver with its heartbeat, suspension while the host application
// is in the background, reconnects after a lost connection, and the receiver applications,
// volume and status. Routes every received message by namespace to the registered channel and
// sends for every channel. Main thread only.
class PLXDeviceManager : public PLXPlixChannelHandler,
                         public PLXPlixSocketDelegate,
                         public PLXDeviceAuthChannelDelegate,
                         public PLXHeartbeatChannelDelegate,
                         public PLXReceiverControlChannelDelegate,
                         public std::enable_shared_from_this<PLXDeviceManager> {
 public:
  // The usual round is 0, 1, 2, 3 and back to 0. A failed attempt can go from kConnecting straight
  // to kDisconnected, and kConnected follows device authentication, not the TLS connection. The
  // wait between two reconnect attempts counts as kDisconnected, so isReconnecting has to be asked
  // as well.
  enum ConnectionState : std::int32_t {
    kDisconnected = 0,
    kConnecting = 1,
    kConnected = 2,
    kDisconnecting = 3,
  };
  // Passed along when a connection is suspended. After kSuspendReasonAppBackgrounded the manager
  // waits for the return to the foreground before it tries again; after kSuspendReasonNetworkLost
  // it goes on to reconnect by itself.
  enum SuspendReason : std::int32_t {
    kSuspendReasonAppBackgrounded = 1,
    kSuspendReasonNetworkLost = 2,
  };
  // Addresses the platform receiver itself, as opposed to the transport id of a running
  // application.
  static constexpr const char* kReceiverDestinationID = "receiver-0";
  // In seconds, like the other durations here. The value is handed to the heartbeat channel, whose
  // timeout closes the connection.
  static constexpr double kDefaultInactivityTimeout = 10.0;
  static constexpr double kMinimumInactivityTimeout = 5.0;
  // Limits a whole series of reconnect attempts after a lost connection, not a single attempt.
  static constexpr double kDefaultReconnectTimeout = 10.0;
  // The same kind of limit after a return to the foreground; setReconnectTimeout does not change
  // it.
  static constexpr double kForegroundReconnectTimeout = 10.0;
  // Least time between the starts of two attempts within a reconnect. A direct call to connect is
  // not held back by it.
  static constexpr double kMinimumAttemptSpacing = 3.0;
  // From the challenge to the device's answer.
  static constexpr double kDeviceAuthenticationTimeout = 5.0;

  // A missing device is a programming error.
  static std::shared_ptr<PLXDeviceManager> create(std::shared_ptr<PLXDevice> device,
                                                  const std::string& clientPackageName,
                                                  bool ignoreAppStateNotifications = false);
  // Closes the socket without a delegate call, so an owner that wants the end reported has to call
  // disconnect and keep the manager until the report comes.
  ~PLXDeviceManager() override;
  PLXDeviceManager(const PLXDeviceManager&) = delete;
  PLXDeviceManager& operator=(const PLXDeviceManager&) = delete;

  const std::shared_ptr<PLXDevice>& device() const { return device_; }
  std::shared_ptr<PLXDeviceManagerDelegate> delegate() const { return delegate_.lock(); }
  // The caller must keep the delegate alive; once it has expired, delegate() returns null.
  void setDelegate(std::weak_ptr<PLXDeviceManagerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  std::shared_ptr<PLXDeviceManagerDelegateInternal> internalDelegate() const {
    return internalDelegate_.lock();
  }
  void setInternalDelegate(std::weak_ptr<PLXDeviceManagerDelegateInternal> delegate) {
    internalDelegate_ = std::move(delegate);
  }

  ConnectionState connectionState() const { return connectionState_; }
  bool isConnected() const { return connectionState_ == kConnected; }
  bool isConnecting() const { return connectionState_ == kConnecting; }
  // Random for each manager and unchanged across its reconnects; it goes out as the source of
  // every message.
  const std::string& sourceID() const { return sourceID_; }
  double inactivityTimeout() const { return inactivityTimeout_; }
  double reconnectTimeout() const { return reconnectTimeout_; }
  // 0 or less disables reconnecting after a lost connection.
  void setReconnectTimeout(double timeout) { reconnectTimeout_ = timeout; }
  bool isPaused() const { return isPaused_; }
  bool isReconnecting() const { return isReconnecting_; }

  const std::shared_ptr<PLXReceiverControlChannel>& receiverControlChannel() const {
    return receiverControlChannel_;
  }
  const std::shared_ptr<PLXDeviceAuthChannel>& deviceAuthChannel() const {
    return deviceAuthChannel_;
  }
  const std::shared_ptr<PLXConnectionControlChannel>& connectionControlChannel() const {
    return connectionControlChannel_;
  }
  const std::shared_ptr<PLXHeartbeatChannel>& heartbeatChannel() const { return heartbeatChannel_; }

  // Only from the disconnected and disconnecting states.
  void connect();
  // At least five seconds.
  void connectWithInactivityTimeout(double inactivityTimeout);
  // Closes the virtual connection to the connected application first, then the socket. Between two
  // reconnect attempts it ends the reconnect and reports the error that caused it. On a manager
  // that is otherwise disconnected it does nothing.
  void disconnect();

  // False when a channel is already registered for the namespace. The manager keeps the
  // channel and becomes its handler.
  bool addChannel(const std::shared_ptr<PLXPlixChannel>& channel);
  // False when nothing is registered for the channel's namespace. The removed channel loses its
  // handler and is disconnected if both it and the manager were connected.
  bool removeChannel(const std::shared_ptr<PLXPlixChannel>& channel);

  // 1, 2, 3, ... from each connection attempt on; never 0.
  std::int32_t generateRequestID() override;

  // To the connected application; false without one.
  bool sendTextMessage(const std::string& message, const std::string& protocolNamespace) override;
  bool sendTextMessageToDestinationID(const std::string& message,
                                      const std::string& protocolNamespace,
                                      const std::string& destinationID) override;
  bool sendBinaryMessage(std::span<const std::uint8_t> message,
                         const std::string& protocolNamespace) override;
  bool sendBinaryMessageToDestinationID(std::span<const std::uint8_t> message,
                                        const std::string& protocolNamespace,
                                        const std::string& destinationID) override;

  // Receiver applications, status and volume. Each returns the request id, 0 when nothing was
  // sent.
  std::int32_t requestDeviceStatus();
  std::int32_t requestAvailabilityForAppIDs(const std::vector<std::string>& applicationIDs);
  std::int32_t launchApplication(const std::string& applicationID);
  std::int32_t launchApplication(const std::string& applicationID, bool relaunchIfRunning);
  // No options: the user's language, no relaunch.
  std::int32_t launchApplication(const std::string& applicationID,
                                 const std::optional<PLXLaunchOptions>& launchOptions);
  // An empty or missing id joins whatever application runs.
  std::int32_t joinApplication(const std::optional<std::string>& applicationID);
  // Also used after a reconnect, with the application and session ids saved when the connection
  // went away.
  std::int32_t joinApplication(const std::optional<std::string>& applicationID,
                               const std::optional<std::string>& sessionID);
  bool leaveApplication();
  std::int32_t stopApplication();
  std::int32_t stopApplicationWithSessionID(const std::optional<std::string>& sessionID);
  std::int32_t setVolume(float volume);
  std::int32_t setMuted(bool muted);

  bool isConnectedToApp() const { return isConnectedToApp_; }
  const std::optional<std::string>& connectedAppTransportID() const {
    return connectedAppTransportID_;
  }
  const std::optional<PLXApplicationMetadata>& applicationMetadata() const {
    return applicationMetadata_;
  }
  const std::optional<std::string>& applicationSessionID() const { return applicationSessionID_; }
  const std::optional<std::string>& applicationStatusText() const { return applicationStatusText_; }
  float deviceVolume() const { return deviceVolume_; }
  bool deviceMuted() const { return deviceMuted_; }
  std::int32_t activeInputStatus() const { return activeInputStatus_; }
  std::int32_t standbyStatus() const { return standbyStatus_; }

  // Transport, channel and timer callbacks.
  void plixSocketDidConnectWithPeerSecTrust(PLXPlixSocket& socket,
                                            const PeerTrust& peerTrust) override;
  // Called by startConnectionAttempt as well, when the device has no address or the socket refuses
  // at once.
  void plixSocketDidFailToConnectWithError(PLXPlixSocket& socket,
                                           const std::optional<platform::Error>& error) override;
  void plixSocketDidReceiveMessage(PLXPlixSocket& socket,
                                   std::span<const std::uint8_t> message) override;
  void plixSocketDidDisconnectWithError(PLXPlixSocket& socket,
                                        const std::optional<platform::Error>& error) override;
  // This callback, and not the one for the socket's connection, moves the state to kConnected and
  // starts the heartbeat.
  void deviceAuthChannelDidAuthenticate(PLXDeviceAuthChannel& channel) override;
  void deviceAuthChannelDidFailToAuthenticateWithError(PLXDeviceAuthChannel& channel,
                                                       const platform::Error& error) override;
  void heartbeatChannelDidTimeout(PLXHeartbeatChannel& channel) override;
  void receiverControlChannelDidLaunchPlixApplication(
      PLXReceiverControlChannel& channel, const PLXApplicationStatus& applicationStatus) override;
  void receiverControlChannelDidFailToLaunchPlixApplicationWithError(
      PLXReceiverControlChannel& channel, const PLXError& error) override;
  void receiverControlChannelRequestDidFailWithID(PLXReceiverControlChannel& channel,
                                                  std::int32_t requestID,
                                                  const PLXError& error) override;
  void receiverControlChannelDidReplaceRequestWithID(PLXReceiverControlChannel& channel,
                                                     std::int32_t requestID) override;
  void receiverControlChannelDidReceiveReceiverStatus(PLXReceiverControlChannel& channel,
                                                      const PLXReceiverStatus& receiverStatus,
                                                      const PLXApplicationStatus& applicationStatus,
                                                      std::int32_t requestID) override;
  void receiverControlChannelDidReceiveAppAvailability(
      PLXReceiverControlChannel& channel, const std::map<std::string, bool>& availability) override;

  // Public so that make_shared can reach it, while the key argument steers callers to create. An
  // object built here alone has no channels registered and no channel delegates set.
  PLXDeviceManager(platform::PassKey<PLXDeviceManager>, std::shared_ptr<PLXDevice> device,
                   const std::string& clientPackageName, bool ignoreAppStateNotifications);

 private:
  // Connection (the first half).
  void startConnectionAttempt();
  // isExplicit is true for a call to disconnect, which also closes the virtual connection to the
  // application. With false the application is not told, as when the host goes to the background.
  void disconnectWithError(const std::optional<platform::Error>& error, bool isExplicit);
  void cancelPendingRequests();
  void releaseSocket();
  // Callbacks from a replaced or released socket fail this test and are ignored.
  bool isCurrentSocket(const PLXPlixSocket& socket) const { return &socket == socket_.get(); }
  void handleAttemptFailure(const std::optional<platform::Error>& error);
  void deviceAuthenticationTimerFired(platform::Timer& timer);
  void stopDeviceAuthenticationTimer();
  // Leaves the socket, the application data and the channels to the caller.
  void tearDownConnection();
  void handleLostConnection(const std::optional<platform::Error>& error);
  void finishDisconnect(const std::optional<platform::Error>& error);
  void routeMessage(std::span<const std::uint8_t> bytes);
  bool sendMessage(const std::string& protocolNamespace, const std::string& destinationID,
                   const std::string* text, std::span<const std::uint8_t> binary);
  // Empty without a connected application, which makes the two send methods that take no
  // destination return false.
  std::optional<std::string> currentDestination() const;
  void reconnectWithTimeout(double timeout);
  void endReconnect();
  void scheduleNextAttempt();
  void nextConnectionAttemptTimerFired(platform::Timer& timer);
  void reconnectTimeoutTimerFired(platform::Timer& timer);
  void registerForAppStateNotifications();
  void unregisterForAppStateNotifications();
  void applicationDidEnterBackground();
  void applicationWillEnterForeground();

  // Applications, status and volume (the second half).
  void connectToApplication(const PLXApplicationStatus& status, bool launched);
  void disconnectFromApplication(const std::optional<platform::Error>& error);
  void handleJoinStatus(const PLXApplicationStatus& status);
  void updateFromStatus(const PLXReceiverStatus& receiverStatus,
                        const PLXApplicationStatus& applicationStatus, bool answering);
  using StatusCallback = void (PLXDeviceManagerDelegate::*)(PLXDeviceManager&, std::int32_t);
  // Stores a known value that changed; reports it when changed or when answering.
  bool updateStatusValue(std::int32_t value, std::int32_t& stored, bool answering,
                         const char* logText, StatusCallback callback);
  void checkConnectedApplicationStillRuns(const PLXApplicationStatus& status);
  void reportFailureToConnectToApplication(const platform::Error& error);
  // cancelPendingRequests reports a failed join only when this returns true; handleAttemptFailure
  // ignores the result, since it reports the failed connection itself.
  bool clearJoin();
  bool clearStop();
  void clearDeviceState();
  bool isInternalChannel(const PLXPlixChannel& channel) const;

  template <class Callback>
  void notifyDelegate(Callback&& callback);
  void notifyDidDisconnect(const std::optional<platform::Error>& error);

  std::shared_ptr<PLXDevice> device_;
  std::weak_ptr<PLXDeviceManagerDelegate> delegate_;
  std::weak_ptr<PLXDeviceManagerDelegateInternal> internalDelegate_;
  ConnectionState connectionState_ = kDisconnected;
  std::string sourceID_;
  // Keyed by namespace, so there is one channel for each. create registers the four built-in
  // channels here, and the members below hold them too, for direct calls.
  std::map<std::string, std::shared_ptr<PLXPlixChannel>> channels_;
  std::shared_ptr<PLXReceiverControlChannel> receiverControlChannel_;
  std::shared_ptr<PLXDeviceAuthChannel> deviceAuthChannel_;
  std::shared_ptr<PLXConnectionControlChannel> connectionControlChannel_;
  std::shared_ptr<PLXHeartbeatChannel> heartbeatChannel_;
  std::shared_ptr<PLXPlixSocket> socket_;
  // Whether the current socket's device proved itself.
  bool socketAuthenticated_ = false;
  // Runs from the challenge to the device's answer, and is stopped as well when the connection
  // ends or a new attempt starts.
  std::shared_ptr<platform::Timer> deviceAuthenticationTimer_;
  // Starts over at 1 with each attempt. 0 is left out, so it can stand for no request in the id
  // fields below.
  std::int32_t nextRequestID_ = 1;
  double inactivityTimeout_ = kDefaultInactivityTimeout;
  double reconnectTimeout_ = kDefaultReconnectTimeout;
  // Set before a disconnect caused by going to the background, because it decides whether the end
  // counts as a suspension and whether the observers stay registered.
  bool isPaused_ = false;
  // Stays set through the waits between attempts, and authentication does not clear it while there
  // is an application to rejoin.
  bool isReconnecting_ = false;
  // Limits the whole reconnect, while the timer after it only bridges the gap to the next attempt.
  std::shared_ptr<platform::Timer> reconnectTimeoutTimer_;
  std::shared_ptr<platform::Timer> nextConnectionAttemptTimer_;
  double reconnectStartIntervalSince1970_ = 0;
  // Written by attempts from connect too. A connection lost 1 second after its attempt began
  // therefore waits 3 - 1 = 2 more seconds before the first reconnect attempt.
  double lastConnectAttemptIntervalSince1970_ = 0;
  // The error chosen when the manager closes the connection itself. It outranks the socket's own
  // error and is emptied when it is taken for the report.
  std::optional<platform::Error> disconnectionError_;
  // Why the connection went away in the first place. The delegate gets this when a reconnect runs
  // out of time, not the error of the last attempt.
  std::optional<platform::Error> reconnectCauseError_;
  // The application to rejoin, filled on going to the background or on a lost connection. It is
  // emptied when the rejoin is requested, or by finishDisconnect, which then reports the
  // application as gone.
  std::optional<std::string> pausedAppID_;
  std::optional<std::string> pausedSessionID_;
  // True keeps registerForAppStateNotifications from adding observers, so going to the background
  // does not make the manager suspend or close the connection.
  bool ignoreAppStateNotifications_;
  platform::NotificationToken backgroundObserver_;
  platform::NotificationToken foregroundObserver_;

  bool isConnectedToApp_ = false;
  // Where messages to the application are sent. An explicit disconnect and a lost connection both
  // empty it.
  std::optional<std::string> connectedAppTransportID_;
  std::optional<PLXApplicationMetadata> applicationMetadata_;
  std::optional<std::string> applicationSessionID_;
  std::optional<std::string> applicationStatusText_;
  float deviceVolume_ = 0;
  bool deviceMuted_ = false;
  std::int32_t activeInputStatus_ = PLXReceiverStatus::kStatusUnknown;
  std::int32_t standbyStatus_ = PLXReceiverStatus::kStatusUnknown;
  std::optional<std::string> applicationIDToJoin_;
  std::optional<std::string> sessionIDToJoin_;
  std::int32_t joinAppRequestID_ = 0;
  bool shouldLaunchIfJoinFails_ = false;
  std::optional<PLXLaunchOptions> launchOptionsIfJoinFails_;
  std::int32_t stopAppRequestID_ = 0;
  bool isStoppingApp_ = false;
  // Reset to 0 when a connection is lost, because ids start again at 1 and an old one could match
  // a request of the next connection.
  std::int32_t statusRequestID_ = 0;
};
