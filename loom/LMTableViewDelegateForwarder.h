#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/TableViewDelegate.h"

// A table delegate that passes the calls it doesn't handle itself on to further delegates: a
// question goes to each in the order they were added until one answers, a notification until
// one handles it. The forward delegates are not kept alive.
class LMTableViewDelegateForwarder : public platform::TableViewDelegate {
 public:
  // Adding a delegate twice keeps one entry.
  LMTableViewDelegateForwarder& forwardingTo(const std::shared_ptr<TableViewDelegate>& delegate);
  void removeForwarding(const TableViewDelegate* delegate);
  // The live forward delegates, in order.
  std::vector<std::shared_ptr<TableViewDelegate>> forwardDelegates() const;

  std::optional<float> heightForRowAtIndexPath(platform::TableView& tableView,
                                               platform::IndexPath indexPath) override;
  std::optional<float> heightForHeaderInSection(platform::TableView& tableView,
                                                std::int32_t section) override;
  std::optional<float> heightForFooterInSection(platform::TableView& tableView,
                                                std::int32_t section) override;
  std::optional<std::shared_ptr<platform::View>> viewForHeaderInSection(
      platform::TableView& tableView, std::int32_t section) override;
  std::optional<std::shared_ptr<platform::View>> viewForFooterInSection(
      platform::TableView& tableView, std::int32_t section) override;
  bool willDisplayCell(platform::TableView& tableView, platform::TableViewCell& cell,
                       platform::IndexPath indexPath) override;
  bool didSelectRowAtIndexPath(platform::TableView& tableView,
                               platform::IndexPath indexPath) override;
  bool accessoryButtonTappedForRowWithIndexPath(platform::TableView& tableView,
                                                platform::IndexPath indexPath) override;
  bool scrollViewDidScroll(platform::ScrollView& scrollView) override;
  bool scrollViewWillBeginDragging(platform::ScrollView& scrollView) override;
  bool scrollViewWillEndDragging(platform::ScrollView& scrollView, platform::Point velocity,
                                 platform::Point& targetContentOffset) override;
  std::optional<bool> scrollViewShouldScrollToTop(platform::ScrollView& scrollView) override;

 protected:
  // Tells every forward delegate, in order, after a subclass's own handling.
  template <class Method, class... Args>
  void passOnToAll(Method method, Args&&... args) {
    for (const auto& delegate : forwardDelegates()) ((*delegate).*method)(args...);
  }

 private:
  template <class Method, class... Args>
  bool passOnUntilHandled(Method method, Args&&... args);
  template <class Answer, class Method, class... Args>
  std::optional<Answer> askUntilAnswered(Method method, Args&&... args);

  std::vector<std::weak_ptr<TableViewDelegate>> forwardDelegates_;
};
