/*
 * Fills a grouped table from fixed section and row numbers and answers taps on it. A tap goes
 * through didSelectRowAtIndexPath to a native screen or to a web page, and push() puts either on
 * the navigation stack. The tapped web row stays in activeWebView_ until
 * webViewControllerDidFinishLoad turns it into the page's title. Labels, addresses and titles are
 * separate lookups over the same section and row pairs, so a new or moved row must be changed in
 * each of them.
 */
#include "App/Classes/UI/AppSettingsViewController.h"

#include "App/Classes/App/AppWebPages.h"
#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/SettingsFeedbackViewController.h"
#include "SDK/Framework/Classes/PLXLocaleAdditions.h"
#include "app-interop/VSHAppUserPreferencesController.h"
#include "platform/core/Assert.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

namespace {

// Rows count from 0 within their section, so kAppsRow and kTermsRow are both 0. A row number means
// something only together with its section.
constexpr std::int32_t kAppsRow = 0;
constexpr std::int32_t kHelpRow = 1;
constexpr std::int32_t kFeedbackRow = 2;
constexpr std::int32_t kTermsRow = 0;
constexpr std::int32_t kPrivacyRow = 1;
constexpr std::int32_t kLicensesRow = 2;

// Treats any section other than kSectionApps as the terms section, so the caller has to rule out
// the version section first. No return follows the assertions: the function counts on
// assertionFailure not coming back.
const char* appSettingsLabelKey(platform::IndexPath indexPath) {
  if (indexPath.section == AppSettingsViewController::kSectionApps) {
    switch (indexPath.row) {
      case kAppsRow:
        return "APP_SETTINGS_VELTRA_APPS_BUTTON_TEXT";
      case kHelpRow:
        return "APP_SETTINGS_HELP_BUTTON_TEXT";
      case kFeedbackRow:
        return "APP_SETTINGS_FEEDBACK_BUTTON_TEXT";
    }
    platform::assertionFailure(platform::format("Invalid row for help section: %d", indexPath.row),
                               __PRETTY_FUNCTION__, __FILE__, __LINE__);
  }
  switch (indexPath.row) {
    case kTermsRow:
      return "APP_SETTINGS_TERMS_OF_SERVICE_BUTTON_TEXT";
    case kPrivacyRow:
      return "APP_SETTINGS_PRIVACY_BUTTON_TEXT";
    case kLicensesRow:
      return "APP_SETTINGS_OPEN_SOURCE_LICENSES_LINK";
  }
  platform::assertionFailure(platform::format("Invalid row for terms section: %d", indexPath.row),
                             __PRETTY_FUNCTION__, __FILE__, __LINE__);
}

// Must cover the same rows as webPageURL, because webViewControllerDidFinishLoad asserts that a
// loaded page has a title key. The apps and feedback rows open native screens and give nullopt.
std::optional<std::string> webPageTitleKey(platform::IndexPath indexPath) {
  if (indexPath.section == AppSettingsViewController::kSectionApps && indexPath.row == kHelpRow)
    return "APP_SETTINGS_HELP_TITLE";
  if (indexPath.section == AppSettingsViewController::kSectionTerms) {
    switch (indexPath.row) {
      case kTermsRow:
        return "APP_SETTINGS_TERMS_OF_SERVICE_TITLE";
      case kPrivacyRow:
        return "APP_SETTINGS_PRIVACY_TITLE";
      case kLicensesRow:
        return "APP_SETTINGS_OPEN_SOURCE_LICENSES_TITLE";
    }
  }
  return std::nullopt;
}

// The path is escaped so that a '#' or '?' in a folder name is not read as URL syntax. The "/"
// argument is there to leave the separators as they are.
std::optional<platform::Url> fileURL(const std::filesystem::path& path) {
  return platform::Url::parse("file://" + platform::Url::percentEncode(path.string(), "/"));
}

}  // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The names double as lookup keys for appWithName in didTapVeltraApps.
const std::vector<std::string>& AppSettingsViewController::veltraAppNames() {
  static const std::vector<std::string> names{"Ambrel", "Veltra Maps", "Veltra Wexa", "Tembril"};
  return names;
}

std::shared_ptr<AppSettingsViewController> AppSettingsViewController::create(
    std::shared_ptr<VSHOpenInAppController> openInAppController) {
  return std::make_shared<AppSettingsViewController>(std::move(openInAppController));
}

AppSettingsViewController::AppSettingsViewController(
    std::shared_ptr<VSHOpenInAppController> openInAppController)
    : PlainTableViewController(platform::TableViewStyle::Grouped),
      openInAppController_(std::move(openInAppController)) {}

// Gives nullopt for rows without a page, and pushWebViewControllerForIndexPath then opens nothing.
// For example, section 0 row 2, the feedback row, fails the help test and then the section test.
std::optional<platform::Url> AppSettingsViewController::webPageURL(platform::IndexPath indexPath) {
  if (indexPath.section == kSectionApps && indexPath.row == kHelpRow)
    return platform::Url::parse(std::string("http://") + AppWebPages::kProductSiteHost + "/help");
  if (indexPath.section != kSectionTerms) return std::nullopt;
  switch (indexPath.row) {
    case kTermsRow:
      return platform::Url::parse(std::string("http://") + kMakerSiteHost + "/policies/terms/");
    case kPrivacyRow:
      // The language code comes from the environment: escaped, it stays one path segment.
      return platform::Url::parse(
          std::string("https://") + kMakerSiteHost +
          platform::format("/intl/%@/policies/privacy/",
                           platform::Url::percentEncode(plx_preferredLanguageCode())));
    case kLicensesRow: {
      const auto path = platform::Bundle::main().pathForResource("openSourceLicenses", "html");
      // The licences page is a file in the bundle; if the bundle lacks it, the row has no URL and
      // a tap on it does nothing.
      return path ? fileURL(*path) : std::nullopt;
    }
  }
  return std::nullopt;
}

// Both the app list and the install callback go through this getter, so they share one controller,
// whether it was passed in or made here.
const std::shared_ptr<VSHOpenInAppController>& AppSettingsViewController::openInAppController() {
  if (!openInAppController_) openInAppController_ = VSHOpenInAppController::create();
  return openInAppController_;
}

void AppSettingsViewController::loadView() {
  PlainTableViewController::loadView();
  title.set(AppLocalizedString("SETTINGS_NAV_TITLE"));
}

std::optional<std::int32_t> AppSettingsViewController::numberOfSectionsInTableView(
    platform::TableView&) {
  // Has to agree with the Section enum and with the cases in numberOfRowsInSection.
  return 3;
}

std::int32_t AppSettingsViewController::numberOfRowsInSection(platform::TableView&,
                                                              std::int32_t section) {
  switch (section) {
    case kSectionApps:
    case kSectionTerms:
      // Three rows, numbered 0 to 2, match the row constants of either section; a higher count
      // would run into the assertions in appSettingsLabelKey.
      return 3;
    case kSectionVersion:
      return 1;
  }
  platform::assertionFailure(platform::format("Invalid section for settings view: %d", section),
                             __PRETTY_FUNCTION__, __FILE__, __LINE__);
}

std::shared_ptr<platform::TableViewCell> AppSettingsViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  // The version row is handled before the label lookup, which has no key for it and would take its
  // row 0 for the terms row.
  if (indexPath.section == kSectionVersion) return versionCellForTableView(tableView);
  PLATFORM_ASSERT(indexPath.section == kSectionApps || indexPath.section == kSectionTerms,
                  platform::format("Invalid section for settings view: %d", indexPath.section));
  return cellForTableView(tableView, AppLocalizedString(appSettingsLabelKey(indexPath)));
}

std::shared_ptr<platform::TableViewCell> AppSettingsViewController::cellForTableView(
    platform::TableView& tableView, const std::string& text) {
  // A reused cell still shows the row it served before, so the text is set again whether the cell
  // is new or recycled.
  auto cell = tableView.dequeueReusableCellWithIdentifier(kGenericCellIdentifier);
  if (!cell) {
    cell = platform::View::make<platform::TableViewCell>({}, platform::TableViewCellStyle::Default,
                                                         kGenericCellIdentifier);
  }
  cell->textLabel()->setText(text);
  cell->setAccessoryType(platform::TableViewCellAccessoryType::DisclosureIndicator);
  return cell;
}

std::shared_ptr<platform::TableViewCell> AppSettingsViewController::versionCellForTableView(
    platform::TableView& tableView) {
  // Its own identifier keeps these Subtitle cells out of the pool of Default cells, since the
  // version number goes into the detail label.
  auto cell = tableView.dequeueReusableCellWithIdentifier(kVersionCellIdentifier);
  if (!cell) {
    cell = platform::View::make<platform::TableViewCell>({}, platform::TableViewCellStyle::Subtitle,
                                                         kVersionCellIdentifier);
  }
  cell->textLabel()->setText(AppLocalizedString("APP_SETTINGS_VERSION_TITLE"));
  // Without a version in the bundle's info the row stays, with an empty second line.
  cell->detailTextLabel()->setText(
      platform::Bundle::main().infoString("CFBundleVersion").value_or(""));
  return cell;
}

bool AppSettingsViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                        platform::IndexPath indexPath) {
  // Clears the highlight first, so the row is not still selected when the user comes back from the
  // pushed screen.
  tableView.deselectRowAtIndexPath(indexPath, true);
  switch (indexPath.section) {
    case kSectionApps:
      // Rows 0 and 2 have native screens; what remains in this section is the help row, 1, which
      // is a web page.
      if (indexPath.row == kAppsRow)
        didTapVeltraApps();
      else if (indexPath.row == kFeedbackRow)
        didTapFeedback();
      else
        pushWebViewControllerForIndexPath(indexPath);
      break;
    case kSectionTerms:
      pushWebViewControllerForIndexPath(indexPath);
      break;
    // A tap on the version row only clears its highlight.
    default:
      break;
  }
  return true;
}

void AppSettingsViewController::pushWebViewControllerForIndexPath(platform::IndexPath indexPath) {
  const auto url = webPageURL(indexPath);
  if (!url) return;
  // Noted before the page is pushed, because the load callback receives the web controller but not
  // the row. Coming after the URL check, it is left unchanged by a row that opens nothing.
  activeWebView_ = indexPath;
  auto page = std::make_shared<VELWebViewController>(*url);
  // shared_from_this needs this object to be owned by a shared_ptr, as create() makes it.
  page->setDelegate(std::static_pointer_cast<AppSettingsViewController>(shared_from_this()));
  push(page);
}

// Turns the remembered row into the title: section 1, row 1 gives APP_SETTINGS_PRIVACY_TITLE. The
// assertion guards the dereference of key below, and its message shows section -1 when no row was
// remembered.
bool AppSettingsViewController::webViewControllerDidFinishLoad(VELWebViewController& controller) {
  const auto key = activeWebView_ ? webPageTitleKey(*activeWebView_) : std::nullopt;
  PLATFORM_ASSERT(key.has_value(), platform::format("Invalid section for web view title: %d",
                                                    activeWebView_ ? activeWebView_->section : -1));
  controller.title.set(AppLocalizedString(*key));
  return true;
}

// Looks up each name in order, so the list keeps the order of veltraAppNames. If none is known,
// the screen still opens, with an empty list.
void AppSettingsViewController::didTapVeltraApps() {
  std::vector<std::shared_ptr<VSHApp>> apps;
  for (const auto& name : veltraAppNames()) {
    // A name the known-apps list lacks is left out rather than shown as an empty row.
    if (auto app = openInAppController()->appWithName(name)) apps.push_back(std::move(app));
  }
  auto preferences = VSHAppUserPreferencesController::create(std::move(apps));
  preferences->setDelegate(std::static_pointer_cast<AppSettingsViewController>(shared_from_this()));
  // The result is dropped: the call is made so that the view is loaded before its table is
  // measured and adjusted.
  preferences->view();
  const auto& table = preferences->tableView();
  const auto& header = table->tableHeaderView();
  auto insets = table->contentInset();
  // A header 60 high and a section footer of 10 give a top inset of 70; without a header it is 10.
  // The other three insets keep their values.
  insets.top = (header ? header->frame().size.height : 0) + table->sectionFooterHeight();
  table->setContentInset(insets);
  push(preferences);
}

// Called back through the delegate set in didTapVeltraApps; a null app is ignored.
void AppSettingsViewController::appUserPreferencesControllerDidSelectInstallApp(
    VSHAppUserPreferencesController&, const std::shared_ptr<VSHApp>& app) {
  if (app) openInAppController()->openInAppStore(*app);
}

void AppSettingsViewController::didTapFeedback() {
  push(SettingsFeedbackViewController::create(nullptr));
}

// Without a navigation controller around this screen, the new controller is dropped and nothing
// opens.
void AppSettingsViewController::push(const std::shared_ptr<platform::ViewController>& controller) {
  if (const auto navigation = vel_navigationController(*this))
    navigation->pushViewController(controller, true);
}
