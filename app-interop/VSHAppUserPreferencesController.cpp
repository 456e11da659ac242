/*
 * Shows a list of apps as a single table section under a header label. create registers for the
 * return to the foreground, and the table then asks the data source methods for its rows. The set
 * of apps is fixed at construction; a reload only makes the cells look again at whether each app
 * is installed and switched on. A tap on an install button goes from the cell to this controller,
 * which passes the cell's app to its own delegate.
 */
#include "app-interop/VSHAppUserPreferencesController.h"

#include "app-interop/VSHOpenInAppController.h"
#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/Bundle.h"
#include "platform/text/Font.h"

using namespace platform;

namespace {

// Falls back to the system font of the same size where Helvetica Neue is not available.
Font helveticaNeue(float size) {
  return Font::withName("Helvetica Neue", size).value_or(Font::systemFont(size));
}

}  // namespace

std::shared_ptr<VSHAppUserPreferencesController> VSHAppUserPreferencesController::create(
    std::vector<std::shared_ptr<VSHApp>> appsList, NotificationCenter& center) {
  auto controller =
      std::make_shared<VSHAppUserPreferencesController>(PassKey{}, std::move(appsList));
  // An app may have been installed while the program was away.
  std::weak_ptr<VSHAppUserPreferencesController> weak = controller;
  // Registered here and not in the constructor, because the weak reference needs the finished
  // shared pointer. A strong one would let the controller's own token keep it alive.
  controller->foregroundToken_ =
      center.addObserver(kApplicationWillEnterForegroundNotification, [weak](const Notification&) {
        const auto self = weak.lock();
        // Before the view is loaded there is nothing to refresh, and viewDidLoad reloads the table
        // itself.
        if (self && self->isViewLoaded()) self->tableView()->reloadData();
      });
  return controller;
}

VSHAppUserPreferencesController::VSHAppUserPreferencesController(
    PassKey, std::vector<std::shared_ptr<VSHApp>> appsList)
    : VELTableViewController(TableViewStyle::Grouped), appsList_(std::move(appsList)) {}

std::string VSHAppUserPreferencesController::localizedString(const std::string& key,
                                                             const std::string& fallback) {
  const auto& main = Bundle::main();
  const auto resources = main.libraryBundle(VSHOpenInAppController::kResourcesBundleName);
  return (resources ? *resources : main)
      .localizedString(key, fallback, VSHOpenInAppController::kStringTable);
}

void VSHAppUserPreferencesController::viewDidLoad() {
  VELTableViewController::viewDidLoad();
  const auto& table = tableView();
  headerLabel_ = View::make<Label>();
  headerLabel_->setFont(helveticaNeue(14));
  headerLabel_->setTextColor(Color::white(0.467f));
  headerLabel_->setTextAlignment(TextAlignment::Center);
  headerLabel_->setBackgroundColor(Color::clear());
  headerLabel_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleBottomMargin);
  headerLabel_->setText(
      localizedString("ROUTANA_KIT_SETTINGS_HEADER", "Use the app instead of the browser."));
  // Sizing to the text comes first because the frame below builds on that height: a text 17 points
  // high gives a header of 57.
  headerLabel_->sizeToFit();
  headerLabel_->setFrame(
      {0, 20, table->bounds().width() - 40, headerLabel_->bounds().height() + 40});
  table->setTableHeaderView(headerLabel_);
  title.set(localizedString("ROUTANA_KIT_SETTINGS_VIEW_TITLE", "Use Veltra Apps"));
  table->reloadData();
}

std::optional<std::int32_t> VSHAppUserPreferencesController::numberOfSectionsInTableView(
    TableView&) {
  return 1;
}

std::int32_t VSHAppUserPreferencesController::numberOfRowsInSection(TableView&, std::int32_t) {
  return static_cast<std::int32_t>(appsList_.size());
}

std::shared_ptr<TableViewCell> VSHAppUserPreferencesController::cellForRowAtIndexPath(
    TableView& tableView, IndexPath indexPath) {
  // An empty queue and a cell of another type both give null here, and a new cell is made.
  auto cell = std::dynamic_pointer_cast<VSHAppUserPreferencesCell>(
      tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
  if (!cell)
    cell = View::make<VSHAppUserPreferencesCell>({}, TableViewCellStyle::Default, kCellIdentifier);
  // Set on reused cells as well as new ones, so that each cell reports to this controller.
  cell->setDelegate(std::static_pointer_cast<VSHAppUserPreferencesController>(shared_from_this()));
  cell->setSelectionStyle(TableViewCellSelectionStyle::None);
  cell->textLabel()->setTextColor(Color::white(0.2f));
  cell->textLabel()->setFont(helveticaNeue(14));
  // at() throws for a row outside the list instead of reading past its end.
  cell->setApp(appsList_.at(static_cast<std::size_t>(indexPath.row)));
  return cell;
}

std::optional<float> VSHAppUserPreferencesController::heightForRowAtIndexPath(TableView&,
                                                                              IndexPath) {
  return kRowHeight;
}

void VSHAppUserPreferencesController::appUserPreferenceCellDidSelectInstall(
    VSHAppUserPreferencesCell& cell) {
  // With the delegate gone, the tap has no effect.
  if (const auto delegate = this->delegate())
    delegate->appUserPreferencesControllerDidSelectInstallApp(*this, cell.app());
}
