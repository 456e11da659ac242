/*
 * Declares the controller behind the idle-screen home. It is at once a collection view controller,
 * the device manager's delegate, the callback header's delegate and the delegate of the
 * multiple-select screen, so network events, header taps and the outcome of linking all arrive at
 * one object. The prompt flow is kept as two numbers, a step and a card type, beside the device
 * lists. Delayed steps, thumbnail fetchers and notification tokens are members too, so that
 * whatever is still pending belongs to the controller.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Classes/UI/CallbackHeaderView.h"
#include "App/Classes/UI/CallbackHeaderViewDelegate.h"
#include "idle-screen/HalcrestManager.h"
#include "idle-screen/HalcrestManagerDelegate.h"
#include "idle-screen/HalcrestPlixDevice.h"
#include "idle-screen/UI/HalcrestAppServices.h"
#include "idle-screen/UI/HalcrestMultipleSelectDeviceViewControllerDelegate.h"
#include "idle-screen/UI/HalcrestPromptViewObject.h"
#include "platform/core/NotificationToken.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "toolbox/VXTHTTPFetcher.h"
#include "ui-toolkit/collection/VELCollectionViewColumnModel.h"
#include "ui-toolkit/collection/VELCollectionViewController.h"
#include "ui-toolkit/dialogs/VELAlertViewDismissals.h"
#include "ui-toolkit/navigation/VELUIViewController.h"

// A forward declaration is enough here, because the class holds just a shared_ptr to it, and a
// shared_ptr fixes its deleter where the pointer is first made.
class SpinnerView;

// The idle-screen home (app state 6): one card per device on the local network, showing what
// its idle screen shows or which application it runs, in order of name, and above them at most
// one prompt card that walks the user through the opt-in: sign in, turn the feature on, link new
// devices to the account, acknowledge. Per user it remembers which devices were offered and
// whether the opt-in was done. With an x-callback launch URL a header leads back to the calling
// app. Main thread only.
class HalcrestContentViewController : public VELCollectionViewController,
                                      public VELUIViewController,
                                      public HalcrestManagerDelegate,
                                      public CallbackHeaderViewDelegate,
                                      public HalcrestMultipleSelectDeviceViewControllerDelegate {
 public:
  // The step of the opt-in, kept apart from the card that shows it. The values are not contiguous:
  // 2 is unused, so the next step cannot be reached by adding one to the current one.
  enum PromptFlow : std::int32_t {
    kFlowIdle = 1,
    kFlowOptIn = 3,
    kFlowFirstVisit = 4,
    kFlowSelectingDevices = 5,
    kFlowLinked = 6,
  };
  // The prompt card on display. kCardNone is zero and is what promptCardType_ starts with, so a
  // fresh controller has no prompt card.
  enum PromptCard : std::int32_t {
    kCardNone = 0,
    kCardSignIn = 1,
    kCardTurnOn = 2,
    kCardIsOn = 3,
    kCardAddDevice = 4,
    kCardAddDevices = 5,
    kCardNoDevice = 6,
  };
  enum AnalyticsEvent : std::int32_t {
    kEventCardTapped = 64,
    kEventSecondaryActionTapped = 65,
    kEventHomeShown = 66,
  };

  // Names under which preferences are stored. Changing the spelling of a key would leave values
  // stored earlier under the old name unread.
  static constexpr const char* kHasSeenHalcrestViewKey = "kHalcrestHasSeenHalcrestViewKey";
  static constexpr const char* kUserKey = "kHalcrestUserKey";
  static constexpr const char* kAcknowledgedDevicesKey = "kHalcrestAcknowledgedDevicesKey";
  static constexpr const char* kHasSeenAcknowledgeCardKey = "kHalcrestHasSeenAcknowledgeCardKey";
  static constexpr const char* kHasPerformedDeviceSetupKey = "kHalcrestHasPerformedDeviceSetupKey";
  static constexpr const char* kHelpArticleURL =
      "https://support.veltra.com/kestrelbox/answer/6080930";
  static constexpr const char* kCallbackSuccessURL = "kestrelbox://";
  static constexpr const char* kDefaultReturnURL = "veltraapp://";
  static constexpr double kDiscoveryWait = 3.0;
  // Equal to kDiscoveryWait but a separate constant, so changing one wait leaves the other as it
  // is.
  static constexpr double kPromptFlowDelay = 3.0;
  static constexpr double kSpinnerRemovalDelay = 0.5;
  static constexpr double kHeaderLifetime = 45;
  static constexpr double kHeaderAnimationDuration = 0.2;
  // The limit itself is still allowed: 12 devices keep the animation and the 13th ends it.
  static constexpr std::size_t kMaxAnimatableDevices = 12;
  static constexpr float kHorizontalInset = 13;

  using Devices = std::vector<std::shared_ptr<HalcrestPlixDevice>>;

  // services: the shared application delegate's when null.
  static std::shared_ptr<HalcrestContentViewController> create(
      std::shared_ptr<HalcrestAppServices> services = nullptr);
  explicit HalcrestContentViewController(std::shared_ptr<HalcrestAppServices> services);
  ~HalcrestContentViewController() override;

  // Before the view loads.
  void updateLaunchURL(std::optional<std::string> url) { launchURL_ = std::move(url); }

  // The global flag that the home was made once.
  static bool hasSeenHalcrestView();
  static void setHasSeenHalcrestView(bool seen);

  // Screen.
  void loadView() override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;
  std::optional<bool> extendsToTopEdge() const override { return false; }

  // HalcrestManagerDelegate
  void halcrestDeviceDidComeOnline(const std::shared_ptr<HalcrestPlixDevice>& device) override;
  void halcrestDeviceDidGoOffline(const std::shared_ptr<HalcrestPlixDevice>& device) override;
  void halcrestDeviceContentChanged(const std::shared_ptr<HalcrestPlixDevice>& device) override;

  // Collection: heights from the cards' content view classes; a tapped item does not stay
  // selected.
  std::optional<float> heightForItemAtIndexPath(platform::CollectionView& collectionView,
                                                VELCollectionViewColumnLayout& layout,
                                                float cellWidth,
                                                const platform::IndexPath& indexPath) override;
  bool didSelectItemAtIndexPath(platform::CollectionView& collectionView,
                                const platform::IndexPath& indexPath) override;

  // Taps.
  void didTapCard(const LMObjectPtr& object);
  void didTapAction(const LMObjectPtr& object);
  void didTapSettings();
  void didConfirmSignIn();
  void didConfirmOptIn();
  void didPressCancelPrompt();
  void didPressHelp();
  // CallbackHeaderViewDelegate
  void didTapXCallbackHeaderView(CallbackHeaderView& headerView) override;
  void didTapCancelInXCallbackHeaderView(CallbackHeaderView& headerView) override;
  // HalcrestMultipleSelectDeviceViewControllerDelegate
  void didDismiss(HalcrestMultipleSelectDeviceViewController& controller, bool success) override;

  // Notifications.
  void appUserSignInStateDidChange();
  void appWillEnterForeground();
  void appDidEnterBackground();

  // State.
  std::int32_t promptCardFlow() const { return promptCardFlow_; }
  std::int32_t promptCardType() const { return promptCardType_; }
  const std::optional<Devices>& devices() const { return devices_; }
  const std::optional<Devices>& linkedDevices() const { return linkedDevices_; }
  const Devices& newDevices() const { return newDevices_; }
  const std::shared_ptr<VELCollectionViewColumnModel>& cardModel() const { return cardModel_; }
  const std::shared_ptr<SpinnerView>& spinner() const { return spinner_; }
  // Off for good once more than kMaxAnimatableDevices devices had cards.
  bool animatesCardChanges() const { return !maxAnimatableDeviceLimitReached_; }
  const std::shared_ptr<CallbackHeaderView>& callbackHeaderView() const {
    return callbackHeaderView_;
  }
  // The section of the device's card; none without one.
  std::optional<std::int32_t> cardIndexForDevice(const std::shared_ptr<HalcrestPlixDevice>& device);

 protected:
  // Actions arrive as strings. A name handled in performAction has to be accepted here as well, so
  // the two overrides must be changed together.
  bool canPerformAction(std::string_view action, const Responder* sender) const override;
  void performAction(std::string_view action, Responder* sender) override;

 private:
  // Needs the object to be owned by a shared_ptr already, which rules out calls from the
  // constructor and the destructor.
  std::shared_ptr<HalcrestContentViewController> self();
  std::shared_ptr<platform::CollectionView> cards() const;
  // The delayed step is a member function without parameters, so whatever it works on has to be in
  // the fields by the time it runs.
  void performAfter(double delay, void (HalcrestContentViewController::*method)());
  // Takes no argument, so a caller cannot pick out one delayed step and keep the others.
  void cancelDelayedPerforms();
  void setPromptCardFlow(std::int32_t flow);
  // The manager has a single delegate slot. The multiple-select screen takes it while it shows and
  // empties it in viewWillDisappear, so the home has to claim the slot again afterwards to hear of
  // devices.
  void listenToManager();
  void log(const char* function, const std::string& message) const;

  // Prompt flow.
  void showPromptCard();
  void deviceDiscoveryDidComplete();
  void startPromptFlow();
  // The completion receives neither a list nor an error, so a caller has to read the outcome from
  // the controller's own state.
  void listNewDevicesWithCompletion(std::function<void()> completion);
  // Both arguments of the completion are optional. Test the error and the list before
  // dereferencing the list, as the multiple-select screen does with the manager's answer.
  void listLinkedDevicesWithCompletion(
      std::function<void(const std::optional<Devices>&, const std::optional<platform::Error>&)>
          completion);
  // Being const, it leaves newDevices_ as it was; the caller has to store the returned list for it
  // to take effect.
  Devices filterNewDevices(const Devices& linkedDevices) const;
  // Not const, unlike hasSeenAcknowledgeCard, so const methods such as fillPromptCard cannot call
  // it.
  bool hasPerformedDeviceSetup();
  void showSettingsButton();
  void updatePromptCard(std::int32_t type);
  // Writes into the prompt object it is given. As a const method it cannot set promptCardType_,
  // which is why the type is passed in.
  void fillPromptCard(HalcrestPromptViewObject& prompt, std::int32_t type) const;
  void dismissPromptCard();
  bool animateCards();
  void linkDevice(const std::shared_ptr<HalcrestPlixDevice>& device);
  void retryLink();
  void rememberDevices();
  void addDiscoveredDevices();
  void pushSettingsScreen(std::int32_t state);
  // That screen reports through didDismiss after its dismissal has finished. Success is true only
  // when at least one device was chosen and every link succeeded; pressing done with nothing
  // chosen reports false.
  void presentMultipleSelectScreen();

  // Per-user preferences.
  std::string preferencesKey() const;
  // None is a different answer from a stored false or a stored empty list, so test the optional
  // before reading the value.
  std::optional<platform::Json> preferenceForKey(const std::string& key) const;
  void setPreference(const std::optional<platform::Json>& value, const std::string& key);
  bool hasSeenAcknowledgeCard() const;
  void setHasSeenAcknowledgeCard(bool seen);
  void setHasPerformedDeviceSetup(bool performed);

  // Cards.
  std::optional<std::size_t> indexForDevice(
      const std::shared_ptr<HalcrestPlixDevice>& device) const;
  void addCardForDevice(const std::shared_ptr<HalcrestPlixDevice>& device, bool updateView);
  void removeCardForDevice(const std::shared_ptr<HalcrestPlixDevice>& device);
  void updateCardForDevice(const std::shared_ptr<HalcrestPlixDevice>& device, bool animate);
  void buildCardForDevice(const std::shared_ptr<HalcrestPlixDevice>& device, std::int32_t index);
  // False when there is no picture to fetch.
  bool fetchThumbnail(const std::shared_ptr<HalcrestPlixDevice>& device);
  void deviceReported();
  void openURL(const std::string& url);
  void openURLInApps(const platform::Url& url, std::vector<std::shared_ptr<VSHApp>> apps);

  // Callback header.
  void showCallbackHeader();
  void dismissHeaderAnimated(bool animated);
  float headerHeight() const;

  // Spinner.
  void showSpinner();
  void dismissSpinner();
  void removeSpinner();

  std::shared_ptr<HalcrestAppServices> services_;
  std::int32_t promptCardFlow_ = kFlowIdle;
  std::int32_t promptCardType_ = kCardNone;
  // None and an empty list are different states, for this field and for linkedDevices_, so check
  // for a value before iterating. newDevices_ is a plain vector and cannot express the difference.
  std::optional<Devices> devices_;
  std::optional<Devices> linkedDevices_;
  Devices newDevices_;
  std::optional<std::string> launchURL_;
  std::shared_ptr<CallbackHeaderView> callbackHeaderView_;
  std::shared_ptr<platform::Timer> dismissHeaderTimer_;
  std::shared_ptr<VSHOpenInAppController> openInController_;
  std::shared_ptr<SpinnerView> spinner_;
  bool deviceDiscoveryComplete_ = false;
  bool devicesDiscovered_ = false;
  bool maxAnimatableDeviceLimitReached_ = false;
  bool listLinkedDevicesInProgress_ = false;
  VELAlertViewDismissals dismissals_;
  // The public accessor returns a const reference to this pointer: callers cannot swap the model,
  // but they can change what is in it.
  std::shared_ptr<VELCollectionViewColumnModel> cardModel_;
  std::vector<platform::TaskHandle> delayedPerforms_;
  // Carries the device to retryLink, which takes no argument. There is one slot, so storing a
  // second device drops the first.
  std::shared_ptr<HalcrestPlixDevice> pendingLinkRetry_;
  // Shared ownership keeps each fetcher alive while it is listed here; it is a vector because
  // several cards can wait for a picture at once.
  std::vector<std::shared_ptr<VXTHTTPFetcher>> thumbnailFetchers_;
  // Members are destroyed in reverse order of declaration, so the tokens go before the card model
  // and the device lists. A field added below this one would be destroyed earlier still.
  std::vector<platform::NotificationToken> observers_;
};
