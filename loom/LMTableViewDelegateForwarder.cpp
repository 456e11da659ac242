/*
 * Spreads table and scroll view delegate calls over a list of weakly held delegates. Nearly all
 * the work is in two templates: one passes a notification on until a delegate reports it handled,
 * the other puts a question until one gives an answer. The overrides just choose the template and
 * the method, and both templates walk the list that forwardDelegates() returns.
 */
#include "loom/LMTableViewDelegateForwarder.h"

#include <algorithm>

using platform::IndexPath;
using platform::TableView;

LMTableViewDelegateForwarder& LMTableViewDelegateForwarder::forwardingTo(
    const std::shared_ptr<TableViewDelegate>& delegate) {
  const auto live = forwardDelegates();
  // Null is ignored, and so is a delegate already in the list, which keeps its first position.
  if (delegate && std::find(live.begin(), live.end(), delegate) == live.end()) {
    forwardDelegates_.push_back(delegate);
  }
  return *this;
}

// Also drops the entries whose delegates are gone; with null it does nothing else.
void LMTableViewDelegateForwarder::removeForwarding(const TableViewDelegate* delegate) {
  std::erase_if(forwardDelegates_, [delegate](const auto& entry) {
    const auto live = entry.lock();
    return !live || live.get() == delegate;
  });
}

// Returns strong references in a list of its own. A delegate may therefore add or remove forwards
// during a call without upsetting the loop, and one removed meanwhile is still reached in that
// round.
std::vector<std::shared_ptr<platform::TableViewDelegate>>
LMTableViewDelegateForwarder::forwardDelegates() const {
  std::vector<std::shared_ptr<TableViewDelegate>> live;
  for (const auto& entry : forwardDelegates_) {
    if (auto delegate = entry.lock()) live.push_back(std::move(delegate));
  }
  return live;
}

template <class Method, class... Args>
bool LMTableViewDelegateForwarder::passOnUntilHandled(Method method, Args&&... args) {
  for (const auto& delegate : forwardDelegates()) {
    // The arguments are passed as plain names, not forwarded, because a moved-from argument would
    // be useless to the next delegate. The call through the member pointer is virtual, so it
    // reaches the delegate's own override.
    if (((*delegate).*method)(args...)) return true;
  }
  return false;
}

// Answer can't be deduced from the arguments, so each caller names it.
template <class Answer, class Method, class... Args>
std::optional<Answer> LMTableViewDelegateForwarder::askUntilAnswered(Method method,
                                                                     Args&&... args) {
  for (const auto& delegate : forwardDelegates()) {
    // Tests whether there is an answer, not what it is: a height of 0 ends the search just as 44
    // does. If the first delegate returns nothing and the second 44, the result is 44 and a third
    // isn't asked.
    if (auto answer = ((*delegate).*method)(args...)) return answer;
  }
  return std::nullopt;
}

std::optional<float> LMTableViewDelegateForwarder::heightForRowAtIndexPath(TableView& tableView,
                                                                           IndexPath indexPath) {
  return askUntilAnswered<float>(&TableViewDelegate::heightForRowAtIndexPath, tableView, indexPath);
}

std::optional<float> LMTableViewDelegateForwarder::heightForHeaderInSection(TableView& tableView,
                                                                            std::int32_t section) {
  return askUntilAnswered<float>(&TableViewDelegate::heightForHeaderInSection, tableView, section);
}

std::optional<float> LMTableViewDelegateForwarder::heightForFooterInSection(TableView& tableView,
                                                                            std::int32_t section) {
  return askUntilAnswered<float>(&TableViewDelegate::heightForFooterInSection, tableView, section);
}

// A null view inside the optional is an answer too and stops the search; an empty optional lets
// the next delegate be asked.
std::optional<std::shared_ptr<platform::View>> LMTableViewDelegateForwarder::viewForHeaderInSection(
    TableView& tableView, std::int32_t section) {
  return askUntilAnswered<std::shared_ptr<platform::View>>(
      &TableViewDelegate::viewForHeaderInSection, tableView, section);
}

std::optional<std::shared_ptr<platform::View>> LMTableViewDelegateForwarder::viewForFooterInSection(
    TableView& tableView, std::int32_t section) {
  return askUntilAnswered<std::shared_ptr<platform::View>>(
      &TableViewDelegate::viewForFooterInSection, tableView, section);
}

// Stops at the first delegate that handles the call, unlike the override in LMTableViewActions,
// which tells them all.
bool LMTableViewDelegateForwarder::willDisplayCell(TableView& tableView,
                                                   platform::TableViewCell& cell,
                                                   IndexPath indexPath) {
  return passOnUntilHandled(&TableViewDelegate::willDisplayCell, tableView, cell, indexPath);
}

bool LMTableViewDelegateForwarder::didSelectRowAtIndexPath(TableView& tableView,
                                                           IndexPath indexPath) {
  return passOnUntilHandled(&TableViewDelegate::didSelectRowAtIndexPath, tableView, indexPath);
}

bool LMTableViewDelegateForwarder::accessoryButtonTappedForRowWithIndexPath(TableView& tableView,
                                                                            IndexPath indexPath) {
  return passOnUntilHandled(&TableViewDelegate::accessoryButtonTappedForRowWithIndexPath, tableView,
                            indexPath);
}

bool LMTableViewDelegateForwarder::scrollViewDidScroll(platform::ScrollView& scrollView) {
  return passOnUntilHandled(&TableViewDelegate::scrollViewDidScroll, scrollView);
}

bool LMTableViewDelegateForwarder::scrollViewWillBeginDragging(platform::ScrollView& scrollView) {
  return passOnUntilHandled(&TableViewDelegate::scrollViewWillBeginDragging, scrollView);
}

bool LMTableViewDelegateForwarder::scrollViewWillEndDragging(platform::ScrollView& scrollView,
                                                             platform::Point velocity,
                                                             platform::Point& targetContentOffset) {
  // The offset stays a reference all the way, so a delegate's change reaches the caller. A
  // delegate that changes it but returns false leaves the change visible to the next one.
  return passOnUntilHandled(&TableViewDelegate::scrollViewWillEndDragging, scrollView, velocity,
                            targetContentOffset);
}

std::optional<bool> LMTableViewDelegateForwarder::scrollViewShouldScrollToTop(
    platform::ScrollView& scrollView) {
  // An answer of false counts as well: it ends the search and is returned, whereas an empty result
  // means that nobody answered.
  return askUntilAnswered<bool>(&TableViewDelegate::scrollViewShouldScrollToTop, scrollView);
}
