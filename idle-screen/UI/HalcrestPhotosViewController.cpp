/*
 * Runs a settings page with a switch and, while that is on and albums are loaded, a list of albums
 * to tick. The shared settings object seeds the switch and the chosen ids; each appearance asks
 * the manager for the albums, and the answer goes through reloadData, which picks the album
 * section or the empty page before the table asks for rows. Taps change the local state first,
 * then write it back through saveSettings. Settings changed elsewhere arrive as a notification and
 * refresh the same state. Callbacks hold the controller weakly, so a late answer does nothing once
 * it is gone.
 */
#include "idle-screen/UI/HalcrestPhotosViewController.h"

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/SpinnerView.h"
#include "idle-screen/HalcrestManager.h"
#include "idle-screen/HalcrestThumbnailFetchers.h"
#include "idle-screen/UI/HalcrestAlbumTableViewCell.h"
#include "idle-screen/UI/HalcrestEmptyView.h"
#include "idle-screen/UI/HalcrestSettingsResources.h"
#include "idle-screen/UserSettingsLookup.h"
#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Switch.h"
#include "ui-toolkit/dialogs/VELAlertView.h"

namespace {

constexpr const char* kPhotosToggleCell = "ToggleCell";
constexpr const char* kAlbumCell = "AlbumCell";
constexpr std::int32_t kToggleSection = 0;
constexpr std::int32_t kAlbumSection = 1;

}  // namespace

const std::set<std::string>& HalcrestPhotosViewController::thumbnailHosts() {
  static const std::set<std::string> hosts{"photos.veltra.com"};
  return hosts;
}

HalcrestPhotosViewController::HalcrestPhotosViewController(
    Settings settings, halcrest::UserSettingMetadata settingMetadata)
    : settings_(std::move(settings)), settingMetadata_(std::move(settingMetadata)) {}

HalcrestPhotosViewController::~HalcrestPhotosViewController() = default;

void HalcrestPhotosViewController::viewDidLoad() {
  HalcrestSettingsBaseViewController::viewDidLoad();
  title.set(AppLocalizedString("HALCREST_OPTION_YOUR_PHOTOS"));
  hideLeadingSectionSpacing();
  initializeDataModel();
}

void HalcrestPhotosViewController::viewWillAppear(bool animated) {
  HalcrestSettingsBaseViewController::viewWillAppear(animated);
  reloadAlbums();
}

// Observes only while the page is on screen: viewWillDisappear clears the tokens and the next
// appearance registers afresh. Without that pairing, each return to the page would add two more
// observers.
void HalcrestPhotosViewController::viewDidAppear(bool animated) {
  HalcrestSettingsBaseViewController::viewDidAppear(animated);
  auto& center = platform::NotificationCenter::defaultCenter();
  const auto weak = weakSelf<HalcrestPhotosViewController>();
  observers_.push_back(
      center.addObserver(kHalcrestSettingsChanged, [weak](const platform::Notification& note) {
        if (const auto self = weak.lock()) self->handleSettingsChanged(note);
      }));
  observers_.push_back(center.addObserver(platform::kApplicationWillEnterForegroundNotification,
                                          [weak](const platform::Notification& note) {
                                            if (const auto self = weak.lock())
                                              self->applicationWillEnterForeground(note);
                                          }));
}

void HalcrestPhotosViewController::viewWillDisappear(bool animated) {
  HalcrestSettingsBaseViewController::viewWillDisappear(animated);
  observers_.clear();
}

void HalcrestPhotosViewController::initializeDataModel() {
  const auto* picker =
      halcrest::settingWithSettingId(*settings_, halcrest::PersonalPhotosVeltraAlbumPickerId, true);
  selectedAlbums_.clear();
  for (const auto& album : picker->album()) selectedAlbums_.insert(album.albumid());
  // A switch that is already on is left on. saveSettings stores personal photos as off while no
  // album is chosen, so re-reading that value here would turn the switch back before the user
  // could pick one. The stored setting can thus turn the switch on, but not off.
  if (!personalPhotosEnabled_) {
    const auto* photos = halcrest::settingWithSettingId(*settings_, halcrest::PersonalPhotosId);
    personalPhotosEnabled_ = photos && photos->enabled();
  }
}

// Needs all three: the switch on, a finished load and at least one album. The row methods read
// albums_ without a check and depend on this.
bool HalcrestPhotosViewController::showsAlbums() const {
  return personalPhotosEnabled_ && albums_ && !albums_->empty();
}

// Settles the empty page before the table reload, because the footer methods read emptyView_ to
// answer the table.
void HalcrestPhotosViewController::reloadData() {
  if (showsAlbums()) {
    emptyView_.reset();
  } else {
    // With the switch on, no album is known here: the list came back empty or none has loaded yet.
    // With it off, the disabled page shows even when albums are loaded.
    const auto state = personalPhotosEnabled_ ? HalcrestEmptyView::kStateNoAlbums
                                              : HalcrestEmptyView::kStatePhotosDisabled;
    if (emptyView_) {
      emptyView_->setState(state);
    } else {
      emptyView_ = HalcrestEmptyView::create(state);
    }
    // The footer's height is read back from this frame, so the page is measured again on each
    // pass: another state can need another height.
    const float width = tableView()->bounds().size.width;
    emptyView_->setFrame({{0, 0}, emptyView_->sizeThatFits({width, 0})});
  }
  tableView()->reloadData();
}

void HalcrestPhotosViewController::reloadAlbums() {
  // A load can start while an earlier one still spins, for example on return to the foreground.
  // The old spinner is stopped before spinner_ is replaced, as nothing could reach it afterwards.
  halcrestStopSpinner(spinner_);
  spinner_ = halcrestStartSpinnerInView(*tableView());
  // Without a continuation token each load asks from the start of the list, and its answer
  // replaces albums_ whole instead of adding to it.
  HalcrestManager::sharedInstance()->listAlbumsWithContinuationToken(
      std::nullopt, [weak = weakSelf<HalcrestPhotosViewController>()](
                        const std::optional<std::vector<Album>>& albums,
                        const std::optional<platform::Error>& error) {
        const auto self = weak.lock();
        if (!self) return;
        halcrestStopSpinner(self->spinner_);
        // A failed load leaves albums_ and the table as they were, so an earlier list stays in use
        // while the alert offers another try.
        if (error || !albums) {
          self->showAlbumsError();
          return;
        }
        self->albums_ = *albums;
        self->reloadData();
      });
}

void HalcrestPhotosViewController::showAlbumsError() {
  auto alert = VELAlertView::errorDialogWithDefaultAcknowledgeAction(false);
  alert->setTitle(AppLocalizedString("HALCREST_ALBUMS_LOADING_ERROR"));
  alert->setTarget(shared_from_this());
  alert->addTitle(AppLocalizedString("HALCREST_CANCEL_BUTTON"), VELModalView::Action());
  alert->addTitle(AppLocalizedString("HALCREST_RETRY_BUTTON"),
                  VELModalView::Action([weak = weakSelf<HalcrestPhotosViewController>()] {
                    if (const auto self = weak.lock()) self->reloadAlbums();
                  }));
  alert->setKeyRoles({VELAlertView::KeyRole::Cancel, VELAlertView::KeyRole::TryAgain});
  alert->show();
}

// Switching on with no list yet starts a load, and the table is redrawn when the albums arrive;
// otherwise it is redrawn at once. The choice is saved either way, without waiting for the load.
void HalcrestPhotosViewController::didTapToggleButton(platform::Switch& sender) {
  personalPhotosEnabled_ = sender.isOn();
  if (personalPhotosEnabled_ && !albums_) {
    reloadAlbums();
  } else {
    reloadData();
  }
  saveSettings();
}

// Writes the switch and the chosen ids into the shared settings, then hands them to the manager.
// With the switch on and albums 7 and 12 chosen, personal photos are stored as on with both
// albums. With the switch off they are stored as off, yet both ids are still written, so switching
// on again finds the same choice. With the switch on and nothing chosen they are stored as off.
void HalcrestPhotosViewController::saveSettings() {
  halcrest::setEnabledForSettingId(*settings_, personalPhotosEnabled_ && !selectedAlbums_.empty(),
                                   halcrest::PersonalPhotosId);
  const auto& user = HalcrestManager::sharedInstance()->userFetchers();
  const auto userID = user ? user->userID() : std::nullopt;
  auto* picker =
      halcrest::settingWithSettingId(*settings_, halcrest::PersonalPhotosVeltraAlbumPickerId, true);
  // Emptied first because add_album appends: otherwise each save would repeat the albums already
  // stored.
  picker->clear_album();
  for (const auto& albumID : selectedAlbums_) {
    auto* album = picker->add_album();
    album->set_albumid(albumID);
    if (userID) album->set_userid(*userID);
  }
  HalcrestManager::sharedInstance()->saveSettings(*settings_);
}

void HalcrestPhotosViewController::handleSettingsChanged(
    const platform::Notification& notification) {
  const auto* settings =
      notification.userInfoValue<halcrest::UserSettings>(kHalcrestSettingsChangedKey);
  if (!settings) return;
  // In place: the other settings screens share the object.
  *settings_ = *settings;
  initializeDataModel();
  reloadData();
}

void HalcrestPhotosViewController::applicationWillEnterForeground(
    const platform::Notification& /*notification*/) {
  reloadAlbums();
}

// Table.

std::optional<std::int32_t> HalcrestPhotosViewController::numberOfSectionsInTableView(
    platform::TableView& /*tableView*/) {
  // The album section exists only while showsAlbums holds, which keeps numberOfRowsInSection from
  // reading an absent albums_.
  return showsAlbums() ? 2 : 1;
}

std::int32_t HalcrestPhotosViewController::numberOfRowsInSection(platform::TableView& /*tableView*/,
                                                                 std::int32_t section) {
  if (section == kToggleSection) return 1;
  return static_cast<std::int32_t>(albums_->size());
}

std::shared_ptr<platform::TableViewCell> HalcrestPhotosViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  if (indexPath.section == kToggleSection) return toggleCell(tableView);
  return albumCell(tableView, indexPath);
}

std::shared_ptr<platform::TableViewCell> HalcrestPhotosViewController::toggleCell(
    platform::TableView& tableView) {
  auto cell = tableView.dequeueReusableCellWithIdentifier(kPhotosToggleCell);
  if (!cell) {
    cell = platform::View::make<platform::TableViewCell>({}, platform::TableViewCellStyle::Value1,
                                                         kPhotosToggleCell);
    auto toggle = platform::View::make<platform::Switch>({{0, 0}, platform::Switch::kSize});
    // Added only when the cell is created: a reused cell keeps its switch and handler, and a
    // second handler would run each toggle twice.
    toggle->addHandler(
        [weak = weakSelf<HalcrestPhotosViewController>()](platform::Control& sender) {
          if (const auto self = weak.lock())
            self->didTapToggleButton(static_cast<platform::Switch&>(sender));
        },
        platform::ControlEventValueChanged);
    cell->setAccessoryView(toggle);
  }
  // Set on each use, as a reused cell may show an older state. The cast holds because cells with
  // this identifier are made only here, with a Switch as accessory.
  std::static_pointer_cast<platform::Switch>(cell->accessoryView())->setOn(personalPhotosEnabled_);
  cell->textLabel()->setText(AppLocalizedString("HALCREST_YOUR_PHOTOS"));
  return cell;
}

std::shared_ptr<platform::TableViewCell> HalcrestPhotosViewController::albumCell(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<HalcrestAlbumTableViewCell>(
      tableView.dequeueReusableCellWithIdentifier(kAlbumCell));
  if (!cell) cell = platform::View::make<HalcrestAlbumTableViewCell>({}, kAlbumCell);
  const auto& album = (*albums_)[static_cast<size_t>(indexPath.row)];
  cell->textLabel()->setText(album.title);
  cell->detailTextLabel()->setText(
      AppLocalizedFormat("HALCREST_ALBUM_NUM_PHOTOS", album.numberOfPhotos));
  cell->setChecked(selectedAlbums_.contains(std::to_string(album.albumID)));
  // A reused cell may still hold another album's picture. Clearing it means an album without a
  // picture, or one whose fetch fails, shows none.
  cell->imageView()->setImage(nullptr);
  fetchThumbnail(album, indexPath);
  return cell;
}

void HalcrestPhotosViewController::fetchThumbnail(const Album& album,
                                                  platform::IndexPath indexPath) {
  if (!album.thumbnailURL) return;
  const HalcrestThumbnailFetchers thumbnails(HalcrestManager::sharedInstance()->userFetchers(),
                                             thumbnailHosts());
  const auto fetcher = thumbnails.fetcherForURL(*album.thumbnailURL);
  if (!fetcher) return;
  fetcher->beginFetchWithCompletionHandler(
      [weak = weakSelf<HalcrestPhotosViewController>(), indexPath](
          const std::optional<VXTHTTPFetcher::Data>& data,
          const std::optional<platform::Error>& error) {
        const auto self = weak.lock();
        if (!self || error || !data) return;
        // The cell is looked up when the data arrives, not captured, since the row may have left
        // the screen by then; with no cell there the picture is dropped.
        const auto cell = self->tableView()->cellForRowAtIndexPath(indexPath);
        if (!cell) return;
        cell->imageView()->setImage(platform::Image::withData(*data));
        cell->setNeedsLayout();
      });
}

std::optional<std::string> HalcrestPhotosViewController::titleForHeaderInSection(
    platform::TableView& /*tableView*/, std::int32_t section) {
  if (section != kAlbumSection) return std::nullopt;
  return AppLocalizedString("HALCREST_PHOTOS_SELECT_ALBUM");
}

std::optional<float> HalcrestPhotosViewController::heightForHeaderInSection(
    platform::TableView& /*tableView*/, std::int32_t /*section*/) {
  return statusBarOffsetHeaderHeight();
}

std::optional<float> HalcrestPhotosViewController::heightForRowAtIndexPath(
    platform::TableView& /*tableView*/, platform::IndexPath indexPath) {
  if (indexPath.section == kToggleSection) return std::nullopt;
  return kAlbumRowHeight;
}

// The table has no footer of its own: the empty page closes the switch's section instead, the
// only one while it shows.
std::optional<std::shared_ptr<platform::View>> HalcrestPhotosViewController::viewForFooterInSection(
    platform::TableView& /*tableView*/, std::int32_t section) {
  if (!emptyView_ || section != kToggleSection) return std::nullopt;
  return emptyView_;
}

std::optional<float> HalcrestPhotosViewController::heightForFooterInSection(
    platform::TableView& /*tableView*/, std::int32_t section) {
  if (!emptyView_ || section != kToggleSection) return std::nullopt;
  return emptyView_->frame().size.height;
}

bool HalcrestPhotosViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                           platform::IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  if (indexPath.section != kAlbumSection) return true;
  const auto id = std::to_string((*albums_)[static_cast<size_t>(indexPath.row)].albumID);
  // Toggles the id: erase returns how many it removed, so 0 means the album was not chosen and is
  // added. From 7 and 12, tapping album 12 leaves 7; tapping it again brings 12 back.
  if (!selectedAlbums_.erase(id)) selectedAlbums_.insert(id);
  tableView.beginUpdates();
  tableView.reloadRowsAtIndexPaths({indexPath}, platform::TableViewRowAnimation::None);
  tableView.endUpdates();
  saveSettings();
  return true;
}
