#pragma once

#include <memory>

#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

// A table with a footer pinned to the bottom, at the footer's fitted height. Made with
// View::make<FixedFooterTableView>({}, tableView, footerView).
class FixedFooterTableView : public platform::View {
 public:
  FixedFooterTableView(std::shared_ptr<platform::TableView> tableView,
                       std::shared_ptr<platform::View> footerView)
      : tableView_(std::move(tableView)), footerView_(std::move(footerView)) {}
  void setUp(const platform::Rect& frame) override;
  void layoutSubviews() override;

  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<platform::View>& footerView() const { return footerView_; }

 private:
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::View> footerView_;
};
