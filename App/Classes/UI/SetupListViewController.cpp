/*
 * Builds a screen whose whole view is one table, and offers the shared row with or without a
 * checkmark. loadView creates the table and makes the controller its data source and delegate, so
 * the rows come from the methods that subclasses supply. listCell is static and works on whichever
 * table it is handed.
 */
#include "App/Classes/UI/SetupListViewController.h"

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/SetupScreenSupport.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

void SetupListViewController::loadView() {
  // The screen's size from the start, as any loaded view has: the screens measure their
  // headers and scroll to their rows before the first layout.
  tableView_ = platform::View::make<platform::TableView>(platform::Screen::main()->bounds(),
                                                         platform::TableViewStyle::Plain);
  tableView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                  platform::AutoresizingFlexibleHeight);
  tableView_->setBackgroundColor(AppBackgroundColor());
  // shared_from_this needs the controller to be owned by a shared_ptr already, so the view cannot
  // be loaded from a constructor.
  auto self = std::static_pointer_cast<SetupListViewController>(shared_from_this());
  tableView_->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  setView(tableView_);
}

std::shared_ptr<platform::TableViewCell> SetupListViewController::listCell(
    platform::TableView& tableView, const std::string& identifier, const std::string& text,
    bool checked) {
  auto cell = tableView.dequeueReusableCellWithIdentifier(identifier);
  // A new cell is made with the same identifier, so that it can be found for reuse later.
  if (!cell)
    cell = platform::View::make<platform::TableViewCell>({}, platform::TableViewCellStyle::Default,
                                                         identifier);
  cell->textLabel()->setFont(AppSystemTextFont());
  cell->textLabel()->setText(text);
  if (checked) {
    auto checkmark = platform::View::make<platform::ImageView>();
    checkmark->setImage(AppImageNamed("list_checkmark"));
    checkmark->sizeToFit();
    cell->setAccessoryView(checkmark);
    cell->textLabel()->setTextColor(AppAccentColor());
  } else {
    // A reused cell may still carry the checkmark and accent colour of its earlier row, so the
    // unchecked case has to reset both.
    cell->setAccessoryView(nullptr);
    cell->textLabel()->setTextColor(platform::Color::black());
  }
  return cell;
}
