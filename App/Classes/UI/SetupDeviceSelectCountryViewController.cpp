/*
 * Offers a list of countries and gets the chosen one to the device through the session before
 * set-up goes on. The list is built once in the constructor; viewDidLoad() then picks the row to
 * mark, from the session or else from the locale. A tap either moves straight on, when the session
 * already has that country, or shows a loading screen and starts a request. The request's
 * callbacks take the loading screen down first and then push the name screen or show the failure.
 */
#include "App/Classes/UI/SetupDeviceSelectCountryViewController.h"

#include <algorithm>
#include <limits>
#include <set>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/BannerHeaderView.h"
#include "App/Classes/UI/LoadingViewController.h"
#include "App/Classes/UI/LostHotspotConnectionViewController.h"
#include "App/Classes/UI/SetupDeviceNameViewController.h"
#include "App/Classes/UI/SetupScreenSupport.h"
#include "SDK/Framework/Classes/PLXLocaleAdditions.h"
#include "platform/core/Locale.h"
#include "toolbox/VXTLogger.h"
#include "ui-toolkit/dialogs/VELAlertView.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

std::shared_ptr<SetupDeviceSelectCountryViewController>
SetupDeviceSelectCountryViewController::create(std::shared_ptr<SetupSession> session) {
  return std::make_shared<SetupDeviceSelectCountryViewController>(
      platform::PassKey<SetupDeviceSelectCountryViewController>(), std::move(session));
}

SetupDeviceSelectCountryViewController::SetupDeviceSelectCountryViewController(
    platform::PassKey<SetupDeviceSelectCountryViewController>,
    std::shared_ptr<SetupSession> session)
    : session_(std::move(session)) {
  const auto codes = plx_countryCodes();
  // Filled once and not changed afterwards, so a row number stays a valid index into it for the
  // life of the screen.
  countryCodes_ = sortedCountryCodes({codes.begin(), codes.end()});
  navigationItem.set(std::make_shared<platform::NavigationItem>());
}

std::string SetupDeviceSelectCountryViewController::countryName(const std::string& code) {
  return platform::Locale::current().displayNameForCountryCode(code);
}

std::vector<std::string> SetupDeviceSelectCountryViewController::sortedCountryCodes(
    const std::vector<std::string>& codes) {
  struct Country {
    std::string code;
    std::string name;
  };
  std::vector<Country> countries;
  std::set<std::string> names;
  for (const auto& code : codes) {
    auto name = countryName(code);
    // insert() reports false in its second value when the name was already there. With English
    // names, the codes DE, FR, DE keep Germany and France and drop the second DE; sorting then
    // returns FR, DE.
    if (name.empty() || !names.insert(name).second) continue;
    countries.push_back({code, std::move(name)});
  }
  // The names are in the user's language: so is their order.
  const auto order = platform::Locale::current().caseInsensitiveOrder();
  // Sorts code and name together, so each name is looked up once and not again in every
  // comparison.
  std::stable_sort(countries.begin(), countries.end(),
                   [&](const Country& a, const Country& b) { return order(a.name, b.name); });
  std::vector<std::string> sorted;
  for (auto& country : countries) sorted.push_back(std::move(country.code));
  return sorted;
}

void SetupDeviceSelectCountryViewController::viewDidLoad() {
  SetupListViewController::viewDidLoad();
  title.set(AppLocalizedString("SETUP_DEVICE_SELECT_COUNTRY_TITLE"));
  headerView_ = platform::View::make<BannerHeaderView>(
      {}, AppLocalizedString("SETUP_DEVICE_SELECT_COUNTRY_BANNER"));
  fitHeaderToTableWidth();

  // The session's country comes first, and the user's locale is just a suggestion in its absence.
  // An empty locale code counts as none, which leaves the list without a mark.
  selectedCountryCode_ = session_->countryCode();
  if (!selectedCountryCode_) {
    const auto own = platform::Locale::current().countryCode();
    if (!own.empty()) selectedCountryCode_ = own;
  }
  if (!selectedCountryCode_) return;
  const auto found = std::find(countryCodes_.begin(), countryCodes_.end(), *selectedCountryCode_);
  // The chosen code may have been left out of the list for want of a name of its own; then there
  // is no row to scroll to.
  if (found == countryCodes_.end()) return;
  // Reloaded before scrolling so the rows exist and carry the mark. The offset in the vector is
  // the row: a code found at index 3 scrolls row 3 to the middle, without animation.
  tableView()->reloadData();
  tableView()->scrollToRowAtIndexPath(
      platform::IndexPath::forRow(static_cast<std::int32_t>(found - countryCodes_.begin()), 0),
      platform::TableViewScrollPosition::Middle, false);
}

void SetupDeviceSelectCountryViewController::viewWillLayoutSubviews() {
  SetupListViewController::viewWillLayoutSubviews();
  // Layout can run many times, but the width check in fitHeaderToTableWidth() makes the repeats
  // cheap and keeps setting the header from causing the work again.
  fitHeaderToTableWidth();
}

// The banner's text wraps at the table's width, so a new width (a turn) measures it anew; set
// again, the banner has its new height taken by the table.
void SetupDeviceSelectCountryViewController::fitHeaderToTableWidth() {
  const float width = tableView()->bounds().width();
  // headerWidth_ starts at 0, so a table that has no width yet is skipped and the banner is
  // measured at the first real width.
  if (!headerView_ || width == headerWidth_) return;
  headerWidth_ = width;
  // The height is left unbounded so the text can take as many lines as the width needs.
  const auto size = headerView_->sizeThatFits({width, std::numeric_limits<float>::max()});
  headerView_->setFrame(platform::Rect(0, 0, width, size.height));
  tableView()->setTableHeaderView(headerView_);
}

void SetupDeviceSelectCountryViewController::viewDidAppear(bool animated) {
  SetupListViewController::viewDidAppear(animated);
  // Resumed here and paused in viewWillDisappear(), so the session follows the time this screen is
  // shown.
  session_->resumeSession();
  session_->setDelegate(
      std::static_pointer_cast<SetupDeviceSelectCountryViewController>(shared_from_this()));
}

void SetupDeviceSelectCountryViewController::viewWillDisappear(bool animated) {
  SetupListViewController::viewWillDisappear(animated);
  session_->pauseSession();
}

std::int32_t SetupDeviceSelectCountryViewController::numberOfRowsInSection(platform::TableView&,
                                                                           std::int32_t) {
  return static_cast<std::int32_t>(countryCodes_.size());
}

std::shared_ptr<platform::TableViewCell>
SetupDeviceSelectCountryViewController::cellForRowAtIndexPath(platform::TableView& tableView,
                                                              platform::IndexPath indexPath) {
  // at() throws on a row outside the list instead of reading past its end.
  const auto& code = countryCodes_.at(static_cast<std::size_t>(indexPath.row));
  const auto name = countryName(code);
  // Codes without a name were dropped when the list was built, so an empty name here means the
  // lookup now answers differently; the row is still shown, with no text.
  if (name.empty())
    VXTLogger::sharedLogger()->logFuncError(__func__, "No display string for %@", code);
  // With no selected country the optional is empty and equals no code, so no row is marked.
  return listCell(tableView, kCellIdentifier, name, code == selectedCountryCode_);
}

bool SetupDeviceSelectCountryViewController::didSelectRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  const auto& code = countryCodes_.at(static_cast<std::size_t>(indexPath.row));
  // Compared with the session's country and not with the marked row: a mark that came from the
  // locale has not been sent yet, so tapping it must still start the request.
  if (code == session_->countryCode()) {
    pushNextController();
    return true;
  }
  loadingViewController_ = std::make_shared<LoadingViewController>(
      std::nullopt, AppLocalizedString("SETUP_DEVICE_SELECT_COUNTRY_LOADING"));
  // Presented before the request starts, so either callback finds the loading screen in place to
  // dismiss.
  loadingViewController_->presentInViewController(shared_from_this());
  session_->startSetCountryRequest(code);
  return true;
}

void SetupDeviceSelectCountryViewController::pushNextController() {
  if (auto navigation = vel_navigationController(*this))
    navigation->pushViewController(SetupDeviceNameViewController::create(session_), true);
}

void SetupDeviceSelectCountryViewController::setupSessionDidSetCountry(
    SetupSession&, const std::shared_ptr<SetupPlixDevice>&) {
  // Moving the pointer out clears the member, so a repeated callback cannot dismiss the same
  // screen twice.
  auto loading = std::move(loadingViewController_);
  if (!loading) return pushNextController();
  std::weak_ptr<SetupDeviceSelectCountryViewController> weakSelf =
      std::static_pointer_cast<SetupDeviceSelectCountryViewController>(shared_from_this());
  // The push waits until the loading screen has gone. The weak pointer lets the controller be
  // released in the meantime, and then nothing is pushed.
  loading->dismissWithCompletion([weakSelf] {
    if (auto self = weakSelf.lock()) self->pushNextController();
  });
}

void SetupDeviceSelectCountryViewController::setupSessionDidFailToSetCountry(
    SetupSession&, const std::shared_ptr<SetupPlixDevice>&) {
  std::weak_ptr<SetupDeviceSelectCountryViewController> weakSelf =
      std::static_pointer_cast<SetupDeviceSelectCountryViewController>(shared_from_this());
  // Held as a closure so the same steps can run after the dismissal or at once when no loading
  // screen is up. A lost hotspot is looked at first, because its own screen replaces the error
  // dialog.
  const auto showFailure = [weakSelf] {
    auto self = weakSelf.lock();
    if (!self) return;
    if (LostHotspotConnectionViewController::presentInViewController(self, self->session_)) return;
    auto dialog = VELAlertView::errorDialogWithDefaultAcknowledgeAction(true);
    dialog->setOwner(self);
    dialog->setTitle(AppLocalizedString("SETUP_DEVICE_SET_COUNTRY_ERROR"));
    dialog->show();
  };
  auto loading = std::move(loadingViewController_);
  if (loading)
    loading->dismissWithCompletion(showFailure);
  else
    showFailure();
}
