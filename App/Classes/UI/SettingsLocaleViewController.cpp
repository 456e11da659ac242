/*
 * Fetches the locales a device supports, lists them sorted with the current one marked, and sends
 * the chosen one back to the device. The fetch begins in create, before there is a view, so its
 * end callback and viewDidAppear each allow for the other coming first. Choosing a row puts up the
 * overlay, remembers the row and starts the change; success redraws the old and new rows and
 * closes the screen, while failure leaves the list open. The mark follows device_'s locale, not
 * the tapped row.
 */
#include "App/Classes/UI/SettingsLocaleViewController.h"

#include <algorithm>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/LoadingViewController.h"
#include "SetupLib/Source/NetworkRequestAsyncOperation.h"
#include "SetupLib/Source/SetDeviceInfoRequestAsyncOperation.h"
#include "internal/AppUISupport.h"
#include "platform/core/Assert.h"
#include "platform/ui/ImageView.h"
#include "toolbox/VXTLogger.h"
#include "ui-toolkit/dialogs/VELAlertView.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

namespace {

// A locale without a name gives an empty string, so it sorts to the top and shows a blank title.
std::string applicationName(const PlixLocale& locale) {
  return locale.displayNameInApplicationLocale().value_or("");
}

}  // namespace

std::vector<PlixLocale> SettingsLocaleViewController::sortedLocales(
    std::vector<PlixLocale> locales) {
  // Compares the strings' raw characters, so "Zulu" comes before "afrikaans" because capitals sort
  // first. The stable sort keeps locales with equal names in the order they arrived.
  std::stable_sort(locales.begin(), locales.end(), [](const auto& a, const auto& b) {
    return applicationName(a) < applicationName(b);
  });
  return locales;
}

// Amharic has no second line: the device shows its native name badly.
std::string SettingsLocaleViewController::subtitleForLocale(const PlixLocale& locale) {
  const auto native = locale.displayNameInNativeLocale();
  // Both the two- and three-letter codes are checked. In an English app, German gets the subtitle
  // "Deutsch", while English gets none because its two names are equal.
  const auto language = locale.languageCode();
  if (!native || *native == applicationName(locale) || language == "am" || language == "amh")
    return "";
  return *native;
}

SetDeviceInfoRequest::FieldsToUpdate SettingsLocaleViewController::fieldsForLocale(
    const PlixLocale& locale, long timeFormat) {
  SetDeviceInfoRequest::FieldsToUpdate fields;
  fields.locale = locale;
  // Any other value, such as 0, leaves the field unset, so no time format is sent.
  if (timeFormat == 1 || timeFormat == 2) fields.timeFormat = timeFormat;
  return fields;
}

std::shared_ptr<SettingsLocaleViewController> SettingsLocaleViewController::create(
    std::shared_ptr<SetupPlixDevice> device) {
  auto controller = std::make_shared<SettingsLocaleViewController>(std::move(device));
  // Cannot move into the constructor: the request takes a weak pointer to the controller, which
  // exists only once make_shared has returned.
  controller->startGetLocalesRequest();
  return controller;
}

SettingsLocaleViewController::SettingsLocaleViewController(std::shared_ptr<SetupPlixDevice> device)
    : PlainTableViewController(platform::TableViewStyle::Plain), device_(std::move(device)) {}

std::shared_ptr<SettingsLocaleViewController> SettingsLocaleViewController::self() {
  return std::static_pointer_cast<SettingsLocaleViewController>(shared_from_this());
}

void SettingsLocaleViewController::loadView() {
  PlainTableViewController::loadView();
  tableView()->setBackgroundColor(AppBackgroundColor());
  title.set(AppLocalizedString("DEVICE_SETTINGS_LOCALE_TITLE"));
  // A change made from another visit to this list may reach the device now: the mark follows.
  deviceUpdates_ = app_ui::followDeviceUpdates(
      *this, [](SettingsLocaleViewController& list) { list.tableView()->reloadData(); });
}

void SettingsLocaleViewController::viewDidAppear(bool animated) {
  PlainTableViewController::viewDidAppear(animated);
  // The fetch may have ended before the screen appeared; in that case no overlay is shown, since
  // nothing would be left to dismiss it.
  if (getLocalesQueue_) presentLoadingController();
}

void SettingsLocaleViewController::presentLoadingController() {
  presentLoadingControllerWithText(AppLocalizedString("DEVICE_SETTINGS_LOADING_LOCALES"));
}

void SettingsLocaleViewController::presentLoadingControllerWithText(const std::string& text) {
  loadingViewController_ = std::make_shared<LoadingViewController>(std::nullopt, text);
  loadingViewController_->presentInViewController(shared_from_this());
}

void SettingsLocaleViewController::dismissLoadingController(std::function<void()> completion) {
  // The completion runs only through an overlay's dismissal. With no overlay up it is dropped, so
  // work that must happen needs one presented first.
  if (const auto loading = std::exchange(loadingViewController_, nullptr))
    loading->dismissWithCompletion(std::move(completion));
}

void SettingsLocaleViewController::startGetLocalesRequest() {
  PLATFORM_ASSERT(getLocalesQueue_ == nullptr, "Starting duplicate get locales queue");
  const auto app = AppDelegate::shared();
  // Kept in a member because the end callback reads the locales from the request itself.
  getLocalesRequest_ =
      std::make_shared<GetSupportedLocalesRequest>(app ? app->userAgent() : "", device_);
  getLocalesQueue_ = SequentialAsyncOperationQueue::create(
      {NetworkRequestAsyncOperation::operationWithNetworkRequest(getLocalesRequest_)},
      std::weak_ptr<SettingsLocaleViewController>(self()),
      &SettingsLocaleViewController::getLocalesOperationQueue);
  getLocalesQueue_->execute();
}

void SettingsLocaleViewController::getLocalesOperationQueue(
    SequentialAsyncOperationQueue& queue, const std::optional<platform::Error>& error,
    const std::any&) {
  PLATFORM_ASSERT(&queue == getLocalesQueue_.get(), "Got callback for the wrong queue");
  // Kept alive until its end call returns.
  const auto finished = std::exchange(getLocalesQueue_, nullptr);
  if (!error) {
    locales_ = sortedLocales(getLocalesRequest_->locales());
    // The fetch can finish before the view is loaded; the locales are then simply kept for the
    // table to read later.
    if (tableView()) {
      tableView()->reloadData();
      scrollToCurrentLocale();
    }
  } else {
    const auto dialog = VELAlertView::dialogWithRetrySelector(
        &SettingsLocaleViewController::didTapRetry, &SettingsLocaleViewController::didTapAbort);
    dialog->setTarget(shared_from_this());
    dialog->setTitle(AppLocalizedString("DEVICE_SETTINGS_LOADING_LOCALES_ERROR"));
    dialog->show();
  }
  getLocalesRequest_.reset();
  dismissLoadingController();
}

// Needs locales_ to be set. The position in the sorted list is also the row number, and a device
// whose locale is not in the list causes no scrolling.
void SettingsLocaleViewController::scrollToCurrentLocale() {
  const auto& locales = *locales_;
  const auto current = std::find_if(locales.begin(), locales.end(),
                                    [this](const auto& locale) { return isCurrentLocale(locale); });
  if (current == locales.end()) return;
  tableView()->scrollToRowAtIndexPath(
      platform::IndexPath::forRow(static_cast<std::int32_t>(current - locales.begin()), 0),
      platform::TableViewScrollPosition::Middle, false);
}

void SettingsLocaleViewController::didTapRetry(VELModalView&) {
  // The screen has already appeared by now, so the overlay is put up here and not left to
  // viewDidAppear.
  presentLoadingController();
  startGetLocalesRequest();
}

void SettingsLocaleViewController::didTapAbort(VELModalView&) {
  popScreen();
}

void SettingsLocaleViewController::popScreen() {
  if (const auto navigation = vel_navigationController(*this)) navigation->popViewController(true);
}

// Locales are matched by identifier, not by name. While the device reports no locale, no row is
// marked.
bool SettingsLocaleViewController::isCurrentLocale(const PlixLocale& locale) const {
  return device_->locale() && locale.identifier() == device_->locale()->identifier();
}

std::int32_t SettingsLocaleViewController::numberOfRowsInSection(platform::TableView&,
                                                                 std::int32_t) {
  // Giving no rows until a fetch succeeds is what lets the row methods below use locales_
  // unchecked.
  return locales_ ? static_cast<std::int32_t>(locales_->size()) : 0;
}

std::shared_ptr<platform::TableViewCell> SettingsLocaleViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  auto cell = tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier);
  if (!cell) {
    cell = platform::View::make<platform::TableViewCell>({}, platform::TableViewCellStyle::Subtitle,
                                                         kReuseIdentifier);
    cell->textLabel()->setFont(AppSystemTextFont());
  }
  const auto& locale = locales_->at(indexPath.row);
  cell->textLabel()->setText(applicationName(locale));
  cell->detailTextLabel()->setText(subtitleForLocale(locale));
  if (isCurrentLocale(locale)) {
    auto checkmark = platform::View::make<platform::ImageView>();
    checkmark->setImage(AppImageNamed("list_checkmark"));
    checkmark->sizeToFit();
    cell->setAccessoryView(checkmark);
    cell->textLabel()->setTextColor(AppAccentColor());
    // Recorded as a side effect of drawing, so it stays empty until the current locale's row has
    // been shown.
    currentSelectedIndexPath_ = indexPath;
  } else {
    // A reused cell may still carry the checkmark and accent colour from another row, so both must
    // be cleared.
    cell->setAccessoryView(nullptr);
    cell->textLabel()->setTextColor(platform::Color::black());
  }
  return cell;
}

bool SettingsLocaleViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                           platform::IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  const auto locale = locales_->at(indexPath.row);
  // Choosing the locale already in use just closes the screen, with no request to the device.
  if (isCurrentLocale(locale)) {
    popScreen();
    return true;
  }
  VXTLogger::sharedLogger()->logInfo("Saving updated locale %@", locale.description());
  presentLoadingControllerWithText(AppLocalizedString("DEVICE_SETTINGS_UPDATING_LOCALE"));
  // Must be set before the request starts, because the end callback asserts that it is there.
  newSelectedIndexPath_ = indexPath;
  startSetLocaleRequest(locale);
  return true;
}

void SettingsLocaleViewController::startSetLocaleRequest(const PlixLocale& locale) {
  PLATFORM_ASSERT(setLocaleQueue_ == nullptr, "Starting duplicate set locale queue");
  auto fields = fieldsForLocale(locale, device_->timeFormat());
  const auto app = setupscreens::app();
  // The end callback checks the finished queue against this member, so it must not arrive before
  // the assignment is done.
  setLocaleQueue_ = app->deviceSettingsChanges()->run(
      device_,
      SetDeviceInfoRequestAsyncOperation::create(app->userAgent(), device_, std::move(fields)),
      DeviceSettingsChanges::Outcome::kSettingsChanged, self(),
      &SettingsLocaleViewController::setLocaleOperationQueue);
}

void SettingsLocaleViewController::setLocaleOperationQueue(
    SequentialAsyncOperationQueue& queue, const std::optional<platform::Error>& error,
    const std::any&) {
  PLATFORM_ASSERT(&queue == setLocaleQueue_.get(), "Got callback for the wrong queue");
  setLocaleQueue_.reset();
  if (!error) {
    PLATFORM_ASSERT(newSelectedIndexPath_.has_value(), "Setting a locale with no locale selected");
    std::vector<platform::IndexPath> rows;
    // With the mark on row 3 and row 7 chosen, rows 3 and 7 are redrawn. If the marked row was
    // never drawn, just the new one is.
    if (currentSelectedIndexPath_) rows.push_back(*currentSelectedIndexPath_);
    rows.push_back(*newSelectedIndexPath_);
    if (tableView())
      tableView()->reloadRowsAtIndexPaths(rows, platform::TableViewRowAnimation::Automatic);
    // The screen is closed once the overlay has gone. The weak pointer keeps the waiting
    // completion from holding the controller alive.
    std::weak_ptr<SettingsLocaleViewController> weakSelf = self();
    dismissLoadingController([weakSelf] {
      if (const auto strong = weakSelf.lock()) strong->popScreen();
    });
  } else {
    // The list stays open with its mark unmoved, so another choice can be made; the overlay goes
    // before the error is shown.
    dismissLoadingController();
    app_ui::showErrorDialog(*this, "DEVICE_SETTINGS_UPDATING_LOCALE_ERROR");
  }
}
