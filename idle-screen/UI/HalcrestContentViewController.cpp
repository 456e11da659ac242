/*
 * Shows a section of cards for each device the manager reports, with at most one prompt card above
 * them as section 0. Manager reports change devices_ and cardModel_ together, and the collection
 * view is told afterwards. The prompt flow is a loop: startPromptFlow lists the linked devices and
 * works out newDevices_, showPromptCard picks a card from that and from promptCardFlow_, and the
 * card's buttons change the state and re-enter the loop. Asynchronous callbacks hold the
 * controller weakly, and do nothing once it is gone.
 */
#include "idle-screen/UI/HalcrestContentViewController.h"

#include <algorithm>
#include <map>

#include "App/Classes/App/AppDelegate.h"
#include "App/Classes/App/AppUser.h"
#include "App/Classes/UI/AppLinkOpenError.h"
#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/SpinnerView.h"
#include "SetupLib/Source/PlixLogger.h"
#include "app-interop/XCallbackURL.h"
#include "idle-screen/HalcrestContentURLOpener.h"
#include "idle-screen/UI/HalcrestAppDelegateServices.h"
#include "idle-screen/UI/HalcrestContentViewObject.h"
#include "idle-screen/UI/HalcrestMultipleSelectDeviceViewController.h"
#include "idle-screen/UI/HalcrestSecondaryActionViewObject.h"
#include "idle-screen/UI/HalcrestSettingsViewController.h"
#include "idle-screen/UI/HalcrestWelcomeViewController.h"
#include "idle-screen/UI/PlixingViewObject.h"
#include "loom/LMCollectionViewCellFactory.h"
#include "loom/LMCore.h"
#include "platform/core/Assert.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/Image.h"
#include "platform/system/UrlLauncher.h"
#include "platform/ui/Animation.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "ui-toolkit/collection/VELBlankCollectionViewCell.h"
#include "ui-toolkit/collection/VELCollectionViewColumnLayout.h"
#include "ui-toolkit/common/VELIdiom.h"
#include "ui-toolkit/dialogs/VELAlertView.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"
#include "ui-toolkit/web-view/VELWebViewController.h"

using namespace platform;

namespace {

constexpr std::string_view kDidTapSettings = "didTapSettings:";
constexpr std::string_view kDidConfirmSignIn = "didConfirmSignIn:";
constexpr std::string_view kDidConfirmOptIn = "didConfirmOptIn:";
constexpr std::string_view kDidPressCancelPrompt = "didPressCancelPrompt:";
constexpr std::string_view kDidPressHelp = "didPressHelp:";

// The app schemes a card's action may fall back to when no known app takes it.
const std::set<std::string>& cardURLSchemes() {
  static const std::set<std::string> schemes{"kestrelbox", "veltraapp"};
  return schemes;
}

std::string nameOf(const HalcrestPlixDevice& device) {
  return device.friendlyName().value_or("");
}

// By friendly name, ties by app device id.
bool deviceOrder(const std::shared_ptr<HalcrestPlixDevice>& a,
                 const std::shared_ptr<HalcrestPlixDevice>& b) {
  // A missing name or id counts as empty, so nameless devices come first. Two records equal in
  // both name and id are the same device to indexForDevice, even when they are different objects.
  const auto nameA = nameOf(*a), nameB = nameOf(*b);
  if (nameA != nameB) return nameA < nameB;
  return a->appDeviceID().value_or("") < b->appDeviceID().value_or("");
}

std::shared_ptr<HalcrestManager> manager() {
  return HalcrestManager::sharedInstance();
}

}  // namespace

std::shared_ptr<HalcrestContentViewController> HalcrestContentViewController::create(
    std::shared_ptr<HalcrestAppServices> services) {
  // Null services mean the running application's own. The controller has to be owned by a shared
  // pointer, since self() and the callbacks built on it depend on that.
  if (!services) services = std::make_shared<HalcrestAppDelegateServices>();
  return std::make_shared<HalcrestContentViewController>(std::move(services));
}

HalcrestContentViewController::HalcrestContentViewController(
    std::shared_ptr<HalcrestAppServices> services)
    : services_(std::move(services)), openInController_(services_->makeOpenInAppController()) {
  // Both flags must be read before the setter below, which marks this view and the welcome screen
  // as seen; after it, the first visit could no longer be told apart. self() can't be used here,
  // as no shared pointer owns the object yet.
  if (HalcrestWelcomeViewController::hasSeenHalcrestWelcomeScreen() && !hasSeenHalcrestView())
    promptCardFlow_ = kFlowFirstVisit;
  setHasSeenHalcrestView(true);
}

HalcrestContentViewController::~HalcrestContentViewController() {
  // The timer is stopped directly: dismissHeaderAnimated needs self(), which fails once the last
  // owner is gone.
  if (dismissHeaderTimer_) dismissHeaderTimer_->invalidate();
}

bool HalcrestContentViewController::hasSeenHalcrestView() {
  return UserDefaults::standard()->boolForKey(kHasSeenHalcrestViewKey);
}

void HalcrestContentViewController::setHasSeenHalcrestView(bool seen) {
  // Having come this far counts as having seen the welcome screen, whatever value is passed for
  // this view.
  HalcrestWelcomeViewController::setHasSeenHalcrestWelcomeScreen();
  UserDefaults::standard()->setBool(kHasSeenHalcrestViewKey, seen);
}

std::shared_ptr<HalcrestContentViewController> HalcrestContentViewController::self() {
  return std::static_pointer_cast<HalcrestContentViewController>(shared_from_this());
}

std::shared_ptr<CollectionView> HalcrestContentViewController::cards() const {
  return collectionView();
}

void HalcrestContentViewController::log(const char* function, const std::string& message) const {
  PlixLogger::sharedInstance().logFromFunction(function, "%@", message);
}

void HalcrestContentViewController::performAfter(double delay,
                                                 void (HalcrestContentViewController::*method)()) {
  std::weak_ptr<HalcrestContentViewController> weakSelf = self();
  // Finished tasks are dropped at each new request, so the list does not grow over a long visit.
  // The task holds the controller weakly and does nothing if it has gone by then.
  std::erase_if(delayedPerforms_, [](const TaskHandle& task) { return !task.isPending(); });
  delayedPerforms_.push_back(RunLoop::main().postAfter(delay, [weakSelf, method] {
    if (const auto strong = weakSelf.lock()) ((*strong).*method)();
  }));
}

void HalcrestContentViewController::cancelDelayedPerforms() {
  // Takes back whatever performAfter has queued, whichever method it was for; there is no way to
  // cancel just one.
  for (auto& task : delayedPerforms_) task.cancel();
  delayedPerforms_.clear();
}

void HalcrestContentViewController::setPromptCardFlow(std::int32_t flow) {
  promptCardFlow_ = flow;
  log(__func__,
      format("_promptCardFlow:%d, #devices:%d, #linkedDevices:%d", flow,
             devices_ ? devices_->size() : 0, linkedDevices_ ? linkedDevices_->size() : 0));
}

// Screen.

void HalcrestContentViewController::loadView() {
  VELCollectionViewController::loadView();
  title.set(AppLocalizedString("HALCREST_INTRO_TITLE"));
  auto layout = std::make_shared<VELCollectionViewColumnLayout>();
  auto insets = layout->contentInsets();
  insets.left = insets.right = kHorizontalInset;
  layout->setContentInsets(insets);
  layout->setMinimumNumberOfColumns(1);
  setLayout(std::move(layout));
  // The model starts without sections; device and prompt sections are added as reports and
  // listings come in. It has to exist before any card method runs, since those use it unchecked.
  cardModel_ = VELCollectionViewColumnModel::withCardArray(
      {}, std::static_pointer_cast<LMCollectionViewModelDelegate>(self()));
  setModel(cardModel_);

  std::weak_ptr<HalcrestContentViewController> weakSelf = self();
  auto& center = services_->notificationCenter();
  const auto observe = [&](const char* name, const void* sender,
                           void (HalcrestContentViewController::*method)()) {
    // The centre gets a weak reference, so an observer does not keep the screen alive. A null
    // sender, as for the two application events, accepts the notification from anyone.
    observers_.push_back(center.addObserver(name, sender, [weakSelf, method](const Notification&) {
      if (const auto strong = weakSelf.lock()) ((*strong).*method)();
    }));
  };
  observe(kAppUserSignInStateChangeNotification, services_->signInStateSender(),
          &HalcrestContentViewController::appUserSignInStateDidChange);
  observe(kApplicationWillEnterForegroundNotification, nullptr,
          &HalcrestContentViewController::appWillEnterForeground);
  observe(kApplicationDidEnterBackgroundNotification, nullptr,
          &HalcrestContentViewController::appDidEnterBackground);
}

void HalcrestContentViewController::viewDidLoad() {
  VELCollectionViewController::viewDidLoad();
  // The launch URL has to be set before the view loads for the header to appear. The header is
  // built here because it needs the view's bounds and the collection view it pushes down.
  if (launchURL_) showCallbackHeader();
}

void HalcrestContentViewController::viewDidAppear(bool animated) {
  VELCollectionViewController::viewDidAppear(animated);
  // The screens this one leads to take the manager's reports while they show.
  if (devices_) listenToManager();
  // For a signed-in user the first call starts discovery and sets the delegate itself, which is
  // why the line above may skip it while devices_ is unset. Later calls carry on from the state
  // the flow was left in, and start monitoring again after viewWillDisappear stopped it.
  showPromptCard();
  services_->logAnalyticsEvent(kEventHomeShown, std::nullopt);
}

void HalcrestContentViewController::viewWillDisappear(bool animated) {
  VELCollectionViewController::viewWillDisappear(animated);
  // Monitoring, spinner and queued steps end together, so that no prompt step queued here runs
  // while another screen is in front. Fetches and listings already under way still deliver their
  // answers.
  if (const auto halcrest = manager()) halcrest->stopMonitoring();
  removeSpinner();
  cancelDelayedPerforms();
}

void HalcrestContentViewController::viewDidDisappear(bool animated) {
  VELCollectionViewController::viewDidDisappear(animated);
  // Without animation, as the screen is already out of sight. This also stops the header's timer,
  // which cancelDelayedPerforms does not reach.
  dismissHeaderAnimated(false);
  dismissPromptCard();
}

void HalcrestContentViewController::viewDidLayoutSubviews() {
  VELCollectionViewController::viewDidLayoutSubviews();
  const auto collection = cards();
  if (!collection) return;
  const auto screen = Screen::main();
  const auto size = screen->bounds().size;
  const auto orientation = interfaceOrientation();
  const bool portrait = orientation == InterfaceOrientation::Portrait ||
                        orientation == InterfaceOrientation::PortraitUpsideDown;
  // Where the screen's coordinates follow the interface, its bounds are already turned.
  const bool turned = screen->profile().features.fixedCoordinateSpace;
  auto frame = collection->frame();
  frame.origin = {0, headerHeight()};
  // The base layout's height is kept; the origin goes below the callback header. Where the bounds
  // stay at 320 by 568 in landscape, the sides are swapped and the width is 568.
  frame.size.width = portrait || turned ? size.width : size.height;
  collection->setFrame(frame);
}

// Devices and cards.

void HalcrestContentViewController::deviceReported() {
  // A report counts as discovery even while the device has no card, for instance before the
  // opt-in, which keeps the "no device" card away. The spinner goes here only when there is a card
  // and the linked devices are known; otherwise showPromptCard takes it down.
  devicesDiscovered_ = true;
  if (devices_ && !devices_->empty() && linkedDevices_) dismissSpinner();
}

void HalcrestContentViewController::halcrestDeviceDidComeOnline(
    const std::shared_ptr<HalcrestPlixDevice>& device) {
  log(__func__, format("device:%@", nameOf(*device)));
  // A device with neither content nor application metadata has nothing to show yet and is passed
  // over, without counting as discovered.
  if (!device->content() && !device->applicationMetadata()) return;
  deviceReported();
  // Before the setup is done no card is made; addDiscoveredDevices makes up for it later from the
  // manager's list.
  if (hasPerformedDeviceSetup()) addCardForDevice(device, true);
  // New devices are looked for only in the idle state, so that a report can't replace a prompt the
  // user is in the middle of answering.
  if (promptCardFlow_ == kFlowIdle) startPromptFlow();
}

void HalcrestContentViewController::halcrestDeviceDidGoOffline(
    const std::shared_ptr<HalcrestPlixDevice>& device) {
  log(__func__, format("device:%@", nameOf(*device)));
  removeCardForDevice(device);
  // With the last card gone, discovery counts as having found nothing, and the "no device" card
  // may come back.
  if (devices_ && devices_->empty()) devicesDiscovered_ = false;
  if (promptCardFlow_ == kFlowIdle) startPromptFlow();
}

void HalcrestContentViewController::halcrestDeviceContentChanged(
    const std::shared_ptr<HalcrestPlixDevice>& device) {
  log(__func__, format("device:%@", nameOf(*device)));
  deviceReported();
  // Content without a picture to fetch still gets its card, with an empty image area.
  if (!device->content() || !fetchThumbnail(device)) {
    // Reached when no fetch was started. When one was, the card stays as it is for now, and the
    // completion handler updates it once the picture has been decoded.
    device->setThumbnailImage(nullptr);
    if (hasPerformedDeviceSetup()) updateCardForDevice(device, animateCards());
  }
  if (promptCardFlow_ == kFlowIdle) startPromptFlow();
}

bool HalcrestContentViewController::fetchThumbnail(
    const std::shared_ptr<HalcrestPlixDevice>& device) {
  // The caller must have checked that there is content. An address that does not parse or is
  // relative gives false, as does a fetch that can't start, and the caller then shows the card
  // without a picture.
  const auto url = Url::parse(device->content()->imageurl());
  auto fetcher =
      url && url->isAbsolute() ? VXTHTTPFetcher::fetcherWithRequest(UrlRequest(*url)) : nullptr;
  if (!fetcher) return false;
  fetcher->setShouldFetchInBackground(true);
  std::weak_ptr<HalcrestContentViewController> weakSelf = self();
  // The handler knows its fetcher by address alone, for comparing. Capturing the shared pointer
  // would let the fetcher own a handler that owns the fetcher.
  const VXTHTTPFetcher* key = fetcher.get();
  const bool started = fetcher->beginFetchWithCompletionHandler(
      [weakSelf, device, key](const std::optional<VXTHTTPFetcher::Data>& data,
                              const std::optional<Error>& error) {
        const auto strong = weakSelf.lock();
        if (!strong) return;
        // Done before looking at the result, so a failed fetch leaves the list as well.
        std::erase_if(strong->thumbnailFetchers_,
                      [key](const auto& each) { return each.get() == key; });
        if (error || !data) return;
        auto image = Image::withData(*data, LMMainScreenScale());
        if (!image) return;
        device->setThumbnailImage(std::const_pointer_cast<Image>(image));
        if (strong->hasPerformedDeviceSetup())
          strong->updateCardForDevice(device, strong->animateCards());
      });
  // The list holds a reference to the fetcher for as long as it runs, since the local one ends
  // with this method.
  if (started) thumbnailFetchers_.push_back(std::move(fetcher));
  return started;
}

std::optional<std::size_t> HalcrestContentViewController::indexForDevice(
    const std::shared_ptr<HalcrestPlixDevice>& device) const {
  if (!devices_) return std::nullopt;
  // A binary search by name and id, good while the list is in order. If the first of Attic, Den,
  // Hall is renamed Study, the search for Study runs off the end, and the search by pointer below
  // still finds it at 0.
  const auto found = std::lower_bound(devices_->begin(), devices_->end(), device, deviceOrder);
  if (found != devices_->end() && !deviceOrder(device, *found))
    return static_cast<std::size_t>(found - devices_->begin());
  // A record renamed since its card was made sits out of order: find it as itself.
  const auto same = std::find(devices_->begin(), devices_->end(), device);
  if (same == devices_->end()) return std::nullopt;
  return static_cast<std::size_t>(same - devices_->begin());
}

std::optional<std::int32_t> HalcrestContentViewController::cardIndexForDevice(
    const std::shared_ptr<HalcrestPlixDevice>& device) {
  log(__func__, format("device:%@", nameOf(*device)));
  const auto index = devices_ && !devices_->empty() ? indexForDevice(device) : std::nullopt;
  if (!index) {
    log(__func__, format("device:%@ not found", nameOf(*device)));
    return std::nullopt;
  }
  // The prompt card takes section 0 and moves the devices down by one: the device at index 2 is
  // section 3 under a prompt and section 2 without. promptCardType_ must therefore always say
  // truly whether the model holds a prompt section.
  return static_cast<std::int32_t>(*index) + (promptCardType_ != kCardNone ? 1 : 0);
}

void HalcrestContentViewController::addCardForDevice(
    const std::shared_ptr<HalcrestPlixDevice>& device, bool updateView) {
  log(__func__, format("device:%@", nameOf(*device)));
  if (!devices_) devices_.emplace();
  // Keeps the list in deviceOrder, which the search in indexForDevice relies on; a device equal to
  // one already there goes after it.
  const auto position = std::upper_bound(devices_->begin(), devices_->end(), device, deviceOrder);
  devices_->insert(position, device);
  if (devices_->size() > kMaxAnimatableDevices) maxAnimatableDeviceLimitReached_ = true;
  // Before the section is worked out, because taking the prompt away moves the device sections up
  // by one.
  if (promptCardType_ == kCardNoDevice) dismissPromptCard();
  const auto section = cardIndexForDevice(device);
  if (!section) return;
  // The model gets its section first, so that its count is already right when the collection view
  // is told of the insertion.
  buildCardForDevice(device, *section);
  if (updateView && cards()) cards()->insertSections({*section});
}

void HalcrestContentViewController::removeCardForDevice(
    const std::shared_ptr<HalcrestPlixDevice>& device) {
  log(__func__, format("device:%@", nameOf(*device)));
  // Worked out while the device is still in devices_, which is where the index comes from. The
  // list entry goes last; the reload in between draws from cardModel_ and does not need it.
  const auto section = cardIndexForDevice(device);
  if (!section) return;
  cardModel_->removeSectionAtIndex(*section);
  if (cards()) cards()->reloadData();
  if (const auto index = indexForDevice(device))
    devices_->erase(devices_->begin() + static_cast<std::ptrdiff_t>(*index));
}

void HalcrestContentViewController::updateCardForDevice(
    const std::shared_ptr<HalcrestPlixDevice>& device, bool animate) {
  log(__func__, format("device:%@", nameOf(*device)));
  const auto index = devices_ ? indexForDevice(device) : std::nullopt;
  // Three cases follow. A device not in the list is added, one in a list that is out of order is
  // taken out and added again, and one in its place has its section replaced. The middle case has
  // to restore the order, or the next insertion would search an unsorted list.
  const bool inOrder = index && std::is_sorted(devices_->begin(), devices_->end(), deviceOrder);
  if (index && !inOrder) {
    // Renamed: the card moves to its new place.
    removeCardForDevice(device);
  } else if (index) {
    if (promptCardType_ == kCardNoDevice) dismissPromptCard();
    const auto section = cardIndexForDevice(device);
    if (!section) return;
    // The whole section is rebuilt, since new content may bring other secondary actions or turn a
    // plain row into a card. The number of sections is the same afterwards, so reloading this one
    // is enough.
    cardModel_->removeSectionAtIndex(*section);
    buildCardForDevice(device, *section);
    if (!cards()) return;
    if (animate)
      cards()->reloadSections({*section});
    else
      cards()->reloadData();
    return;
  }
  // Without animation addCardForDevice leaves the collection view alone, so the reload after it is
  // what shows the card.
  addCardForDevice(device, animate);
  if (!animate && cards()) cards()->reloadData();
}

void HalcrestContentViewController::buildCardForDevice(
    const std::shared_ptr<HalcrestPlixDevice>& device, std::int32_t index) {
  log(__func__, format("device:%@ index:%d", nameOf(*device), index));
  cardModel_->insertSectionWithTitle(std::string(), index);
  const auto& actionsHolder = actions();
  // A device without content gets a single row that does not react to taps here. With content, the
  // card is the first item and its secondary actions follow in the order received.
  if (!device->content()) {
    cardModel_->addObject(std::make_shared<PlixingViewObject>(device), index);
    return;
  }
  cardModel_->addObject(
      actionsHolder->attachToObjectTapSelector(std::make_shared<HalcrestContentViewObject>(device),
                                               &HalcrestContentViewController::didTapCard),
      index);
  for (const auto& action : device->content()->secondaryactions()) {
    cardModel_->addObject(actionsHolder->attachToObjectTapSelector(
                              std::make_shared<HalcrestSecondaryActionViewObject>(action, device),
                              &HalcrestContentViewController::didTapAction),
                          index);
  }
}

// Collection.

std::optional<float> HalcrestContentViewController::heightForItemAtIndexPath(
    CollectionView& /*collectionView*/, VELCollectionViewColumnLayout& layout, float /*cellWidth*/,
    const IndexPath& indexPath) {
  const auto* cellClass =
      LMCollectionViewCellFactory::classCellClassForItemAtIndexPath(indexPath, *cardModel_);
  const auto* cardClass = dynamic_cast<const VELBlankCollectionViewCellClass*>(cellClass);
  // A cell class that can't measure its objects gets no height, so its item takes no room.
  if (!cardClass) return 0.0f;
  return cardClass->heightForObject(cardModel_->objectAtIndexPath(indexPath),
                                    layout.widthOfItemAtIndexPath(indexPath));
}

bool HalcrestContentViewController::didSelectItemAtIndexPath(CollectionView& collectionView,
                                                             const IndexPath& indexPath) {
  const bool handled =
      VELCollectionViewController::didSelectItemAtIndexPath(collectionView, indexPath);
  // Deselected at once, handled or not, so that a tapped card does not stay marked when the user
  // returns.
  collectionView.deselectItemAtIndexPath(indexPath, false);
  return handled;
}

// Taps and URLs.

void HalcrestContentViewController::didTapCard(const LMObjectPtr& object) {
  const auto* card = dynamic_cast<const HalcrestContentViewObject*>(object.get());
  // The conditional makes a temporary optional, which the reference keeps alive to the end of the
  // method. A card without an action address is ignored, and no event is logged for it.
  const auto& content = card ? card->device()->content() : std::nullopt;
  if (!content || !content->has_primaryactionurl()) return;
  openURL(content->primaryactionurl());
  services_->logAnalyticsEvent(kEventCardTapped, content->topictype());
}

void HalcrestContentViewController::didTapAction(const LMObjectPtr& object) {
  const auto* row = dynamic_cast<const HalcrestSecondaryActionViewObject*>(object.get());
  if (!row || !row->action().has_actionurl()) return;
  openURL(row->action().actionurl());
  const auto& content = row->device()->content();
  // Logged once an address was handed to openURL, whether or not an app took it. The topic is left
  // out if the device has lost its content since the row was made.
  services_->logAnalyticsEvent(
      kEventSecondaryActionTapped,
      content ? std::optional<std::int64_t>(content->topictype()) : std::nullopt);
}

void HalcrestContentViewController::openURL(const std::string& text) {
  const auto url = Url::parse(text);
  if (!url) return;
  std::weak_ptr<HalcrestContentViewController> weakSelf = self();
  // The answer may come after this call has returned, so the URL is copied into the handler.
  openInController_->availableAppsForURL(*url, [weakSelf, url = *url](const auto& apps) {
    if (const auto strong = weakSelf.lock()) strong->openURLInApps(url, apps);
  });
}

void HalcrestContentViewController::openURLInApps(const Url& url,
                                                  std::vector<std::shared_ptr<VSHApp>> apps) {
  if (apps.empty()) {
    // Backend data: only web links and the app's own schemes go to the system.
    HalcrestContentURLOpener(cardURLSchemes(), services_->urlLauncher())
        .openURL(url.absoluteString());
    return;
  }
  // The apps are tried in turn, first with a return address and then plainly. Each round hands on
  // a list one shorter, so the recursion ends in the empty case above: two apps that both refuse
  // make four attempts, and then the system's handler is asked.
  const auto app = apps.front();
  apps.erase(apps.begin());
  std::weak_ptr<HalcrestContentViewController> weakSelf = self();
  openInController_->openURL(
      url, app, Url::parse(kCallbackSuccessURL), std::nullopt, std::nullopt, std::nullopt, {},
      std::nullopt, [weakSelf, url, app, apps](bool opened) {
        const auto strong = weakSelf.lock();
        if (!strong || opened) return;
        strong->openInController_->openURL(url, app, std::nullopt,
                                           [weakSelf, url, apps](bool openedPlainly) {
                                             const auto again = weakSelf.lock();
                                             if (again && !openedPlainly)
                                               again->openURLInApps(url, apps);
                                           });
      });
}

// Callback header.

float HalcrestContentViewController::headerHeight() const {
  return callbackHeaderView_ ? callbackHeaderView_->frame().size.height : 0;
}

void HalcrestContentViewController::didTapXCallbackHeaderView(CallbackHeaderView& /*headerView*/) {
  // A launch URL that is missing or doesn't parse, and an x-success without a value, lead to the
  // default return address. The header goes away whether or not the address could be opened.
  const auto launch = launchURL_ ? Url::parse(*launchURL_) : std::nullopt;
  std::optional<std::string> success;
  if (launch) {
    const auto parameters = xCallbackURL_queryParameters(*launch);
    const auto found = parameters.find("x-success");
    if (found != parameters.end() && found->second) success = found->second;
  }
  // The calling app's answer address: opened only for schemes of known apps. Like the app's
  // other links, one that is not opened says why.
  Error error(UrlLauncher::kErrorDomain, UrlLauncher::kNotStarted);
  if (!openInController_->openURL(Url::parse(success.value_or(kDefaultReturnURL)), &error))
    AppShowLinkOpenError(error);
  dismissHeaderAnimated(true);
}

void HalcrestContentViewController::didTapCancelInXCallbackHeaderView(
    CallbackHeaderView& /*headerView*/) {
  dismissHeaderAnimated(true);
}

void HalcrestContentViewController::dismissHeaderAnimated(bool animated) {
  // Stopped even when there is no header, so that the timer can't fire later and dismiss a newer
  // one.
  if (dismissHeaderTimer_) dismissHeaderTimer_->invalidate();
  dismissHeaderTimer_.reset();
  if (!callbackHeaderView_) return;
  auto header = callbackHeaderView_;
  const float height = header->frame().size.height;
  const auto collection = cards();
  // The views are captured by value, since the animation may outlast this call and even the
  // controller. Both move up by the height read before the move, which undoes the shift made by
  // showCallbackHeader.
  const auto move = [header, collection, height] {
    if (collection) {
      auto frame = collection->frame();
      frame.origin.y -= height;
      collection->setFrame(frame);
    }
    auto frame = header->frame();
    frame.origin.y -= height;
    header->setFrame(frame);
  };
  std::weak_ptr<HalcrestContentViewController> weakSelf = self();
  const auto remove = [weakSelf, header](bool) {
    header->removeFromSuperview();
    // Cleared only if it is still the same header; one shown during the animation must be kept.
    if (const auto strong = weakSelf.lock(); strong && strong->callbackHeaderView_ == header)
      strong->callbackHeaderView_.reset();
  };
  if (animated) {
    View::animate(kHeaderAnimationDuration, move, remove);
  } else {
    move();
    remove(true);
  }
}

// Spinner.

void HalcrestContentViewController::showSpinner() {
  if (spinner_) return;
  spinner_ = View::make<SpinnerView>(Rect{}, SpinnerLayer::kTypeSmall);
  spinner_->sizeToFit();
  const auto bounds = view()->bounds();
  spinner_->setCenter({bounds.midX(), bounds.midY()});
  spinner_->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin |
                                AutoresizingFlexibleTopMargin | AutoresizingFlexibleBottomMargin);
  view()->addSubview(spinner_);
  spinner_->startAnimating();
}

void HalcrestContentViewController::dismissSpinner() {
  // Calling this more than once queues several removals, and those after the first find no spinner
  // and do nothing.
  if (spinner_) performAfter(kSpinnerRemovalDelay, &HalcrestContentViewController::removeSpinner);
}

void HalcrestContentViewController::removeSpinner() {
  if (!spinner_) return;
  spinner_->stopAnimating();
  spinner_->removeFromSuperview();
  spinner_.reset();
}

// Notifications.

void HalcrestContentViewController::listenToManager() {
  if (const auto halcrest = manager())
    halcrest->setDelegate(std::static_pointer_cast<HalcrestManagerDelegate>(self()));
}

void HalcrestContentViewController::appUserSignInStateDidChange() {
  // The linked devices are the previous account's.
  linkedDevices_.reset();
  // These were worked out against the previous account's links and acknowledgements, so they can't
  // be offered to the next one. The device cards stay, as the devices themselves are still online.
  newDevices_.clear();
  if (services_->signInState() != AppUser::kSignedOut) {
    dismissPromptCard();
    startPromptFlow();
  } else {
    // The settings button goes with the account; a later listing puts it back once the setup is
    // known to be done.
    if (const auto item = navigationItem.get()) item->setRightBarButtonItem(nullptr);
    showPromptCard();
  }
}

void HalcrestContentViewController::appWillEnterForeground() {
  log(__func__, "");
  if (const auto halcrest = manager()) halcrest->startMonitoring();
}

void HalcrestContentViewController::appDidEnterBackground() {
  log(__func__, "");
  if (const auto halcrest = manager()) halcrest->stopMonitoring();
}

// Named actions of the prompt card's buttons and the settings button.

bool HalcrestContentViewController::canPerformAction(std::string_view action,
                                                     const Responder* sender) const {
  // These names must be the ones performAction handles. One missing here would be reported as not
  // performable even though its handler exists.
  for (const auto name :
       {kDidTapSettings, kDidConfirmSignIn, kDidConfirmOptIn, kDidPressCancelPrompt, kDidPressHelp})
    if (action == name) return true;
  return VELCollectionViewController::canPerformAction(action, sender);
}

void HalcrestContentViewController::performAction(std::string_view action, Responder* sender) {
  if (action == kDidTapSettings) return didTapSettings();
  if (action == kDidConfirmSignIn) return didConfirmSignIn();
  if (action == kDidConfirmOptIn) return didConfirmOptIn();
  if (action == kDidPressCancelPrompt) return didPressCancelPrompt();
  if (action == kDidPressHelp) return didPressHelp();
  VELCollectionViewController::performAction(action, sender);
}

// Prompt-card flow.

void HalcrestContentViewController::showPromptCard() {
  // The order of the tests below is the flow's priority. Signed out comes first, then a link just
  // made, then discovery and listing, which return early and lead back here when they have an
  // answer. The offers for new devices come last, and only in the idle state.
  if (services_->signInState() == AppUser::kSignedOut) return updatePromptCard(kCardSignIn);
  if (promptCardFlow_ == kFlowLinked) {
    // Idle first: a listing that answers at once comes back here.
    setPromptCardFlow(kFlowIdle);
    // The "is on" card appears once per account. If it has been seen, the flow goes straight on to
    // the next listing.
    if (hasSeenAcknowledgeCard()) return startPromptFlow();
    updatePromptCard(kCardIsOn);
    return setHasSeenAcknowledgeCard(true);
  }
  const auto halcrest = manager();
  // An empty list, as opposed to none, marks discovery as begun, so the delegate, spinner and
  // waiting time are set up a single time.
  if (!devices_) {
    devices_.emplace();
    listenToManager();
    showSpinner();
    performAfter(kDiscoveryWait, &HalcrestContentViewController::deviceDiscoveryDidComplete);
  }
  if (halcrest) halcrest->startMonitoring();
  // Without the linked devices there is no telling which ones are new. startPromptFlow calls back
  // here when the list arrives, or does nothing if a listing is already running.
  if (!linkedDevices_) return startPromptFlow();
  if (!deviceDiscoveryComplete_) return;
  if (promptCardFlow_ == kFlowFirstVisit) {
    // On a first visit the offer card is skipped and the user goes straight to the confirmation or
    // the selection screen. With nothing new, the visit carries on as an ordinary one.
    if (!newDevices_.empty()) return didConfirmOptIn();
    setPromptCardFlow(kFlowIdle);
  }
  if (promptCardFlow_ != kFlowIdle) return;
  dismissSpinner();
  if (!devicesDiscovered_) return updatePromptCard(kCardNoDevice);
  if (devices_->empty() && promptCardType_ != kCardNone) return dismissPromptCard();
  if (newDevices_.empty()) return;
  if (hasPerformedDeviceSetup()) {
    // The first offer after setup names a single device or gives the number of several. Before
    // setup the "turn on" card is shown instead, and the flow leaves idle so that further reports
    // don't start another listing over it.
    updatePromptCard(newDevices_.size() == 1 ? kCardAddDevice : kCardAddDevices);
  } else {
    setPromptCardFlow(kFlowOptIn);
    updatePromptCard(kCardTurnOn);
  }
}

void HalcrestContentViewController::deviceDiscoveryDidComplete() {
  // Until this is set, showPromptCard holds back its offers and the "no device" card, which gives
  // slow devices time to report.
  deviceDiscoveryComplete_ = true;
  showPromptCard();
}

void HalcrestContentViewController::startPromptFlow() {
  // One listing at a time: reports arriving in a row would otherwise each start their own, and
  // each could put up its own error alert.
  if (listLinkedDevicesInProgress_) return;
  listLinkedDevicesInProgress_ = true;
  std::weak_ptr<HalcrestContentViewController> weakSelf = self();
  listNewDevicesWithCompletion([weakSelf] {
    const auto strong = weakSelf.lock();
    if (!strong) return;
    // Cleared before showPromptCard, which may itself call startPromptFlow and would be turned
    // away by a flag still set.
    strong->listLinkedDevicesInProgress_ = false;
    strong->log("startPromptFlow", format("#newDevices:%d", strong->newDevices_.size()));
    strong->showPromptCard();
  });
}

void HalcrestContentViewController::listNewDevicesWithCompletion(std::function<void()> completion) {
  std::weak_ptr<HalcrestContentViewController> weakSelf = self();
  listLinkedDevicesWithCompletion([weakSelf, completion](const std::optional<Devices>& linked,
                                                         const std::optional<Error>& error) {
    const auto strong = weakSelf.lock();
    if (!strong) return;
    if (!error && linked) {
      // Worked out before the completion, whose showPromptCard decides by it.
      strong->newDevices_ = strong->filterNewDevices(*linked);
      return completion();
    }
    // The flow stays "in progress" until a retry succeeds, or the alert goes unanswered.
    auto alert = VELAlertView::errorDialogWithDefaultAcknowledgeAction(false);
    alert->setTarget(strong);
    // Its buttons dismiss it without a cancel: a cancel is the alert going with its screen.
    strong->dismissals_.listen(*alert, [weakSelf](bool cancelAction) {
      const auto again = weakSelf.lock();
      if (again && cancelAction) again->listLinkedDevicesInProgress_ = false;
    });
    alert->setTitle(AppLocalizedString("HALCREST_LIST_DEVICES_ERROR"));
    // The retry passes on the same completion, so whichever attempt succeeds is the one that ends
    // the flow.
    alert->addTitle(AppLocalizedString("HALCREST_RETRY_BUTTON"), [weakSelf, completion] {
      if (const auto again = weakSelf.lock()) again->listNewDevicesWithCompletion(completion);
    });
    alert->addTitle(AppLocalizedString("HALCREST_CANCEL_BUTTON"), [weakSelf] {
      if (const auto again = weakSelf.lock())
        again->services_->transitionToAppState(AppDelegate::kAppStateDeviceList);
    });
    alert->setKeyRoles({VELAlertView::KeyRole::TryAgain, VELAlertView::KeyRole::Cancel});
    alert->show();
  });
}

void HalcrestContentViewController::listLinkedDevicesWithCompletion(
    std::function<void(const std::optional<Devices>&, const std::optional<Error>&)> completion) {
  if (linkedDevices_) {
    // A list already known is answered before this method returns, so callers must be ready for
    // their completion to run inside the call.
    completion(linkedDevices_, std::nullopt);
    // Asked after the completion, which has renewed newDevices_, one of the values
    // hasPerformedDeviceSetup goes by.
    if (hasPerformedDeviceSetup()) showSettingsButton();
    return;
  }
  const auto halcrest = manager();
  // A missing manager is reported as an error, so the user gets the same alert with its retry as
  // for a failed listing.
  if (!halcrest) return completion(std::nullopt, Error(kHalcrestErrorDomain, 0));
  std::weak_ptr<HalcrestContentViewController> weakSelf = self();
  halcrest->listLinkedDevicesWithCompletion(
      [weakSelf, completion](const std::optional<Devices>& devices,
                             const std::optional<Error>& error) {
        const auto strong = weakSelf.lock();
        if (!strong) return;
        strong->log("listLinkedDevicesWithCompletion", error ? error->description() : "success");
        if (!error) {
          if (strong->hasPerformedDeviceSetup()) strong->showSettingsButton();
          // An answer without a list is kept as an empty one, so it counts as known and is not
          // asked for again. An error stores nothing, and the next call goes to the manager once
          // more.
          strong->linkedDevices_ = devices.value_or(Devices{});
        }
        completion(strong->linkedDevices_, error);
      });
}

HalcrestContentViewController::Devices HalcrestContentViewController::filterNewDevices(
    const Devices& linkedDevices) const {
  // New means online, not linked and not acknowledged before: with a, b and c online, a linked and
  // c acknowledged, b is left. Devices without an id can't be compared and are left out. Records
  // sharing an id count once, the last one winning, and the result is in id order.
  std::map<std::string, std::shared_ptr<HalcrestPlixDevice>> online;
  if (const auto halcrest = manager()) {
    for (const auto& device : halcrest->devices())
      if (device->appDeviceID()) online[*device->appDeviceID()] = device;
  }
  for (const auto& device : linkedDevices)
    if (device->appDeviceID()) online.erase(*device->appDeviceID());
  // The stored value is checked for its type down to each entry, since reading an unexpected one
  // as text would fail.
  if (const auto acknowledged = preferenceForKey(kAcknowledgedDevicesKey);
      acknowledged && acknowledged->is_array()) {
    for (const auto& id : *acknowledged)
      if (id.is_string()) online.erase(id.get<std::string>());
  }
  Devices fresh;
  for (const auto& [id, device] : online) fresh.push_back(device);
  return fresh;
}

bool HalcrestContentViewController::hasPerformedDeviceSetup() {
  const auto stored = preferenceForKey(kHasPerformedDeviceSetupKey);
  if (stored && stored->is_boolean() && stored->get<bool>()) return true;
  // More than a getter: a user who has linked devices and nothing new to be offered counts as set
  // up without the opt-in, and that is stored for good. The answer can therefore change as soon as
  // a listing or a discovery report comes in.
  if (devicesDiscovered_ && linkedDevices_ && !linkedDevices_->empty() && newDevices_.empty()) {
    setHasPerformedDeviceSetup(true);
    return true;
  }
  return false;
}

void HalcrestContentViewController::showSettingsButton() {
  const auto& item = navigationItem.get();
  auto button = std::make_shared<BarButtonItem>(AppImageNamed("gear"), BarButtonItemStyle::Plain);
  button->setTarget(self(), std::string(kDidTapSettings));
  item->setRightBarButtonItem(std::move(button));
}

void HalcrestContentViewController::fillPromptCard(HalcrestPromptViewObject& prompt,
                                                   std::int32_t type) const {
  // The buttons call methods that change the controller, so the pointer made in this const method
  // has to drop its const.
  const auto target = std::const_pointer_cast<HalcrestContentViewController>(
      std::static_pointer_cast<const HalcrestContentViewController>(shared_from_this()));
  const auto set = [&](const char* title, std::string detail, const char* button,
                       std::string_view action) {
    prompt.titleText = AppLocalizedString(title);
    prompt.detailText = std::move(detail);
    prompt.buttonText = AppLocalizedString(button);
    prompt.buttonAction = std::string(action);
    prompt.buttonTarget = target;
  };
  const auto setNoThanks = [&] {
    prompt.cancelText = AppLocalizedString("HALCREST_NO_THANKS");
    prompt.cancelAction = std::string(kDidPressCancelPrompt);
    prompt.cancelTarget = target;
  };
  switch (type) {
    case kCardSignIn:
      set("HALCREST_PERSONALIZE", AppLocalizedString("HALCREST_ADD_HALCREST_DESC"),
          "HALCREST_SIGN_IN", kDidConfirmSignIn);
      prompt.cancelText.reset();
      break;
    case kCardTurnOn:
      set("HALCREST_TURN_ON", AppLocalizedString("HALCREST_TURN_ON_DESC"), "HALCREST_YES_DO_IT",
          kDidConfirmOptIn);
      setNoThanks();
      break;
    // Its single button uses the cancel action. didPressCancelPrompt recognises this card and
    // continues with the next listing.
    case kCardIsOn:
      set("HALCREST_IS_ON", AppLocalizedString("HALCREST_IS_ON_DESC"), "HALCREST_I_GOT_IT",
          kDidPressCancelPrompt);
      break;
    case kCardAddDevice:
      set("HALCREST_ADD_HALCREST", AppLocalizedString("HALCREST_ADD_HALCREST_DESC"),
          "HALCREST_YES_DO_IT", kDidConfirmOptIn);
      // Replaces the title set just above with one that holds the device's name. newDevices_ must
      // not be empty here; showPromptCard asks for this card when there is exactly one.
      prompt.titleText = AppLocalizedFormat("HALCREST_ADD_HALCREST", nameOf(*newDevices_.front()));
      setNoThanks();
      break;
    case kCardAddDevices:
      set("HALCREST_ADD_HALCREST_MULTIPLE",
          AppLocalizedFormat("HALCREST_ADD_HALCREST_MULTIPLE_DESC", newDevices_.size()),
          "HALCREST_YES_DO_IT", kDidConfirmOptIn);
      setNoThanks();
      break;
    default:  // kCardNoDevice
      set("HALCREST_NO_DEVICE_FOUND", AppLocalizedString("HALCREST_NO_DEVICE_FOUND_DESC"),
          "HALCREST_HELP_BUTTON", kDidPressHelp);
  }
}

void HalcrestContentViewController::updatePromptCard(std::int32_t type) {
  PLATFORM_ASSERT(type >= kCardSignIn && type <= kCardNoDevice,
                  format("Unknown prompt card type: %d", type));
  // The same card again is left alone, so repeated passes through the flow don't make it flicker.
  // The card for several devices is filled again because its text holds their number.
  if (type == promptCardType_ && type != kCardAddDevices) return;
  std::shared_ptr<HalcrestPromptViewObject> prompt;
  // A prompt already on show is object 0 of section 0 and is filled with the new texts, so
  // changing from one prompt to another does not move the device sections.
  if (promptCardType_ != kCardNone)
    prompt = std::dynamic_pointer_cast<HalcrestPromptViewObject>(
        cardModel_->objectAtIndexPath(IndexPath{0, 0}));
  const bool reused = prompt != nullptr;
  if (!reused) {
    prompt = std::make_shared<HalcrestPromptViewObject>();
    cardModel_->insertSectionWithTitle(std::string(), 0);
    cardModel_->addObject(prompt, 0);
  }
  prompt->showWelcomeImage = type == kCardTurnOn;
  fillPromptCard(*prompt, type);
  // Set once the model has its prompt section; from here on cardIndexForDevice counts devices from
  // 1.
  promptCardType_ = type;
  log(__func__,
      format("_promptCardType:%d, #devices:%d, #linkedDevices:%d", type,
             devices_ ? devices_->size() : 0, linkedDevices_ ? linkedDevices_->size() : 0));
  const auto collection = cards();
  if (!collection) return;
  // Without animation a full reload covers both cases. With it, the call has to match what
  // happened to the model: a reused prompt leaves the number of sections as it was, and a new one
  // adds a section.
  if (!animateCards())
    collection->reloadData();
  else if (reused)
    collection->reloadSections({0});
  else
    collection->insertSections({0});
}

void HalcrestContentViewController::dismissPromptCard() {
  if (promptCardType_ == kCardNone) return;
  if (std::dynamic_pointer_cast<HalcrestPromptViewObject>(
          cardModel_->objectAtIndexPath(IndexPath{0, 0}))) {
    cardModel_->removeSectionAtIndex(0);
    if (const auto collection = cards()) {
      if (animateCards())
        collection->deleteSections({0});
      else
        collection->reloadData();
    }
  }
  // Reset last, after the model has lost the section, so that the device sections start at 0 again
  // for cardIndexForDevice.
  promptCardType_ = kCardNone;
  log(__func__,
      format("_promptCardType:%d, #devices:%d, #linkedDevices:%d", promptCardType_,
             devices_ ? devices_->size() : 0, linkedDevices_ ? linkedDevices_->size() : 0));
}

bool HalcrestContentViewController::animateCards() {
  // Once the number of devices has gone over the limit, animation stays off here even when some go
  // offline again. Updates then use full reloads.
  if (devices_ && devices_->size() > kMaxAnimatableDevices) maxAnimatableDeviceLimitReached_ = true;
  return !maxAnimatableDeviceLimitReached_;
}

void HalcrestContentViewController::didPressHelp() {
  // Asking for help also closes the card as a refusal would, with the setup marked as done, before
  // the article is pushed.
  didPressCancelPrompt();
  const auto url = Url::parse(kHelpArticleURL);
  if (const auto navigation = vel_navigationController(*this); navigation && url)
    navigation->pushViewController(std::make_shared<VELWebViewController>(*url), true);
}

void HalcrestContentViewController::didConfirmSignIn() {
  services_->signIn();
}

void HalcrestContentViewController::didConfirmOptIn() {
  dismissPromptCard();
  if (newDevices_.empty()) return;
  // Out of the idle state, so that device reports don't start a listing and put a card under the
  // question.
  setPromptCardFlow(kFlowOptIn);
  if (newDevices_.size() == 1) {
    std::weak_ptr<HalcrestContentViewController> weakSelf = self();
    // Kept apart from newDevices_, which may be renewed or cleared before the user answers; the
    // device confirmed is the one that was offered.
    const auto device = newDevices_.front();
    auto alert = VELAlertView::confirmationDialog(VELModalView::Action([weakSelf, device] {
                                                    if (const auto strong = weakSelf.lock())
                                                      strong->linkDevice(device);
                                                  }),
                                                  AppLocalizedString("HALCREST_OK_BUTTON"));
    alert->setTarget(self());
    alert->setTitle(AppLocalizedString("HALCREST_ADD_HALCREST_TO_DEVICE"));
    alert->setSubtitle(AppLocalizedString("HALCREST_OPT_IN_DESC"));
    alert->show();
    return;
  }
  setPromptCardFlow(kFlowSelectingDevices);
  presentMultipleSelectScreen();
}

void HalcrestContentViewController::linkDevice(const std::shared_ptr<HalcrestPlixDevice>& device) {
  const auto halcrest = manager();
  if (!halcrest) return;
  std::weak_ptr<HalcrestContentViewController> weakSelf = self();
  halcrest->linkDevice(device, [weakSelf, device](const std::optional<Error>& error) {
    const auto strong = weakSelf.lock();
    if (!strong) return;
    if (error) {
      auto alert = VELAlertView::errorDialogWithDefaultAcknowledgeAction(false);
      alert->setTarget(strong);
      alert->setUserObject(device);
      alert->setTitle(AppLocalizedString("HALCREST_LINK_DEVICE_ERROR"));
      alert->addTitle(AppLocalizedString("HALCREST_RETRY_BUTTON"), [weakSelf, device] {
        if (const auto again = weakSelf.lock()) {
          // performAfter takes methods without arguments, so the device waits in a member. The
          // delay of 0 leaves the new attempt to a later turn of the main loop, after the alert's
          // button handler has returned.
          again->pendingLinkRetry_ = device;
          again->performAfter(0, &HalcrestContentViewController::retryLink);
        }
      });
      alert->addTitle(AppLocalizedString("HALCREST_CANCEL_BUTTON"), [] {});
      alert->setKeyRoles({VELAlertView::KeyRole::TryAgain, VELAlertView::KeyRole::Cancel});
      alert->show();
      return;
    }
    // Takes effect when the user comes back from the settings: viewDidAppear calls showPromptCard,
    // which sees this state and shows the "is on" card or lists again.
    strong->setPromptCardFlow(kFlowLinked);
    // Listed again next time, so that the device just linked is not offered again.
    strong->linkedDevices_.reset();
    // Stored before the cards are added, so that reports arriving from then on make their cards
    // directly.
    strong->setHasPerformedDeviceSetup(true);
    strong->addDiscoveredDevices();
    strong->pushSettingsScreen(0);
  });
}

void HalcrestContentViewController::retryLink() {
  // The slot is emptied before linking, so a second queued retry finds nothing and does not link
  // the device twice.
  if (const auto device = std::exchange(pendingLinkRetry_, nullptr)) linkDevice(device);
}

void HalcrestContentViewController::didDismiss(
    HalcrestMultipleSelectDeviceViewController& controller, bool success) {
  linkedDevices_.reset();  // listed again next time
  listenToManager();       // the selection screen had the manager's reports
  // Closing the selection counts as the setup done, even without a choice, and the cards of
  // devices seen so far appear.
  if (!hasPerformedDeviceSetup()) {
    addDiscoveredDevices();
    setHasPerformedDeviceSetup(true);
  }
  if (success) {
    setPromptCardFlow(kFlowLinked);
    return pushSettingsScreen(0);
  }
  const auto& selected = controller.selectedDevices();
  // Choosing nothing is taken as a refusal, and these devices are not offered again. If some were
  // chosen but not linked, they stay unacknowledged and the listing below may offer them once
  // more.
  if (!selected || selected->empty()) rememberDevices();
  setPromptCardFlow(kFlowIdle);
  startPromptFlow();
}

void HalcrestContentViewController::didPressCancelPrompt() {
  // Read first, because dismissing sets the type to none and the "is on" case below depends on it.
  const auto dismissed = promptCardType_;
  dismissPromptCard();
  rememberDevices();
  if (hasPerformedDeviceSetup()) {
    if (dismissed == kCardIsOn) startPromptFlow();
    return;
  }
  // A refusal of the first offer also ends the setup: the device cards are shown from now on, with
  // the offered devices remembered as acknowledged.
  setHasPerformedDeviceSetup(true);
  addDiscoveredDevices();
}

void HalcrestContentViewController::rememberDevices() {
  if (newDevices_.empty()) return;
  // The new ids go before the stored ones, so stored [a] and new b and c give [b, c, a]. Repeated
  // ids do no harm, since filterNewDevices just removes each from a map. The list belongs to the
  // current account, and devices without an id can't be remembered.
  auto acknowledged = Json::array();
  for (const auto& device : newDevices_)
    if (device->appDeviceID()) acknowledged.push_back(*device->appDeviceID());
  if (const auto stored = preferenceForKey(kAcknowledgedDevicesKey); stored && stored->is_array())
    for (const auto& id : *stored) acknowledged.push_back(id);
  setPreference(acknowledged, kAcknowledgedDevicesKey);
  newDevices_.clear();
}

void HalcrestContentViewController::didTapSettings() {
  log(__func__, "");
  // A list not yet known is treated like an empty one.
  pushSettingsScreen(linkedDevices_ && !linkedDevices_->empty() ? 0 : 1);
}

void HalcrestContentViewController::addDiscoveredDevices() {
  // Leaves existing cards alone, so calling it again does not add the same devices twice.
  if (devices_ && !devices_->empty()) return;
  const auto halcrest = manager();
  if (!halcrest) return;
  for (const auto& device : halcrest->devices()) {
    if (!device->content() && !device->applicationMetadata()) continue;
    // Cards of devices reported before the opt-in count as discovered: no "no device" card
    // above them.
    devicesDiscovered_ = true;
    // The view is not updated card by card; the one reload after the loop shows them together.
    addCardForDevice(device, false);
  }
  if (const auto collection = cards()) collection->reloadData();
  listenToManager();
  halcrest->startMonitoring();
  // The next listing is put off rather than run inside this call, and is cancelled with the other
  // queued steps if the screen goes away first.
  performAfter(kPromptFlowDelay, &HalcrestContentViewController::startPromptFlow);
}

// Per-user preferences.

std::string HalcrestContentViewController::preferencesKey() const {
  const auto userID = services_->signedInUserID();
  // Each account has its own dictionary of preferences, while signed-out use shares the one ending
  // in "default". The key is worked out at each access, so a change of account needs no clearing
  // here.
  return userID ? format("%@:%@", kUserKey, *userID) : format("%@:default", kUserKey);
}

std::optional<Json> HalcrestContentViewController::preferenceForKey(const std::string& key) const {
  const auto dictionary = UserDefaults::standard()->objectForKey(preferencesKey());
  // A missing dictionary, one of another type and a missing key all read as not set.
  if (!dictionary || !dictionary->is_object() || !dictionary->contains(key)) return std::nullopt;
  return dictionary->at(key);
}

void HalcrestContentViewController::setPreference(const std::optional<Json>& value,
                                                  const std::string& key) {
  const auto defaults = UserDefaults::standard();
  const auto userKey = preferencesKey();
  // Reads the whole dictionary, changes one entry and writes it back, so the account's other
  // preferences survive. A stored value that is not an object is replaced by an empty one, and no
  // value removes the entry.
  auto dictionary = defaults->objectForKey(userKey).value_or(Json::object());
  if (!dictionary.is_object()) dictionary = Json::object();
  if (value)
    dictionary[key] = *value;
  else
    dictionary.erase(key);
  defaults->setObject(userKey, std::move(dictionary));
  defaults->synchronize();
}

bool HalcrestContentViewController::hasSeenAcknowledgeCard() const {
  const auto stored = preferenceForKey(kHasSeenAcknowledgeCardKey);
  // A stored value that is not a boolean counts as not seen, rather than being converted.
  return stored && stored->is_boolean() && stored->get<bool>();
}

void HalcrestContentViewController::setHasSeenAcknowledgeCard(bool seen) {
  setPreference(Json(seen), kHasSeenAcknowledgeCardKey);
}

void HalcrestContentViewController::setHasPerformedDeviceSetup(bool performed) {
  setPreference(Json(performed), kHasPerformedDeviceSetupKey);
}

// Screens of the settings side.

void HalcrestContentViewController::pushSettingsScreen(std::int32_t state) {
  const auto navigation = vel_navigationController(*this);
  if (!navigation) return;
  // Another screen may be on top when a link completes late, and pushing from underneath it would
  // take the user away from where they are.
  if (navigation->topController().get() == this) {
    navigation->pushViewController(std::make_shared<HalcrestSettingsViewController>(state), true);
    return;
  }
  // A link that ends once the user has moved on, to the settings or further, leaves them there;
  // the settings they opened meanwhile say now that a device is linked.
  if (state != HalcrestSettingsViewController::kStateNormal) return;
  for (const auto& screen : navigation->viewControllers())
    if (const auto settings = std::dynamic_pointer_cast<HalcrestSettingsViewController>(screen))
      settings->setState(HalcrestSettingsViewController::kStateNormal);
}

void HalcrestContentViewController::presentMultipleSelectScreen() {
  const auto selection = std::make_shared<HalcrestMultipleSelectDeviceViewController>();
  // The answer comes back through didDismiss, which also moves the flow out of its selecting
  // state.
  selection->setDelegate(
      std::static_pointer_cast<HalcrestMultipleSelectDeviceViewControllerDelegate>(self()));
  const auto navigation = VELUINavigationController::create(selection);
  if (VELIsPadIdiom()) navigation->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
  presentViewController(navigation, true);
}

void HalcrestContentViewController::showCallbackHeader() {
  callbackHeaderView_ = View::make<CallbackHeaderView>(view()->bounds());
  callbackHeaderView_->setDelegate(std::static_pointer_cast<CallbackHeaderViewDelegate>(self()));
  // Needs a launch URL, which viewDidLoad checks. If it doesn't parse or names no x-source, the
  // header is shown without an app.
  const auto launch = Url::parse(*launchURL_);
  std::optional<std::string> source;
  if (launch) {
    const auto parameters = xCallbackURL_queryParameters(*launch);
    if (const auto found = parameters.find("x-source"); found != parameters.end())
      source = found->second;
  }
  callbackHeaderView_->setApp(source ? openInController_->appWithName(*source) : nullptr);
  view()->addSubview(callbackHeaderView_);
  if (!dismissHeaderTimer_) {
    std::weak_ptr<HalcrestContentViewController> weakSelf = self();
    dismissHeaderTimer_ = Timer::scheduled(kHeaderLifetime, false, [weakSelf](Timer&) {
      const auto strong = weakSelf.lock();
      if (!strong) return;
      // Dropped before the dismissal, which would otherwise invalidate the timer that is just
      // firing.
      strong->dismissHeaderTimer_.reset();
      strong->dismissHeaderAnimated(true);
    });
  }
  if (const auto collection = cards()) {
    auto frame = collection->frame();
    // Makes room by the header's height, a collection view at 0 going to 44 under a header 44
    // high. viewDidLayoutSubviews sets the same origin, so a later layout pass does not add the
    // height twice.
    frame.origin.y += headerHeight();
    collection->setFrame(frame);
  }
}
