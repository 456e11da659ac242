/*
 * Walks view trees and collects the views that a predicate accepts. The factory methods build such
 * predicates from an identifier, a class name or a shown text, and find and findAll share one
 * recursive walk that differs only in when it stops. Because a parent is tested before its
 * subviews, a button is found ahead of the label inside it that shows the same title.
 */
#include "platform/uidriver/ViewFinder.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace platform {
namespace {

// With firstOnly set, found must come in empty, since anything in it stops the walk. Without it,
// the subviews of a matching view are searched as well.
void collect(const std::shared_ptr<View>& view, const ViewFinder::Predicate& predicate,
             bool firstOnly, std::vector<std::shared_ptr<View>>& found) {
  if (predicate(*view)) {
    found.push_back(view);
    if (firstOnly) return;
  }
  for (const auto& subview : view->subviews()) {
    collect(subview, predicate, firstOnly, found);
    if (firstOnly && !found.empty()) return;
  }
}

}  // namespace

std::vector<std::shared_ptr<View>> ViewFinder::findAll(const std::shared_ptr<View>& root,
                                                       const Predicate& predicate) {
  std::vector<std::shared_ptr<View>> found;
  if (root) collect(root, predicate, false, found);
  return found;
}

std::shared_ptr<View> ViewFinder::find(const std::shared_ptr<View>& root,
                                       const Predicate& predicate) {
  std::vector<std::shared_ptr<View>> found;
  if (root) collect(root, predicate, true, found);
  return found.empty() ? nullptr : found.front();
}

ViewFinder::Predicate ViewFinder::withIdentifier(std::string_view accessibilityIdentifier) {
  // The predicate holds its own copy of the string, as it may outlive the characters behind the
  // view. A view without an identifier matches nothing, not even an empty string.
  return [wanted = std::string(accessibilityIdentifier)](const View& view) {
    return view.accessibilityIdentifier() == wanted;
  };
}

ViewFinder::Predicate ViewFinder::ofClass(std::string_view className) {
  return [name = std::string(className)](const View& view) {
    // Climbs from the view's own class through its superclasses, so "Control" finds buttons and
    // text fields.
    for (const ViewClass* c = &view.metadata(); c; c = c->superclass())
      if (c->name() == name) return true;
    return false;
  };
}

ViewFinder::Predicate ViewFinder::showingText(std::string_view text) {
  // A view that shows no text of its own gives nullopt, which differs from an empty string.
  return [wanted = std::string(text)](const View& view) { return textOf(view) == wanted; };
}

std::optional<std::string> ViewFinder::textOf(const View& view) {
  if (const auto* label = dynamic_cast<const Label*>(&view)) return label->text();
  if (const auto* button = dynamic_cast<const Button*>(&view)) return button->currentTitle();
  if (const auto* field = dynamic_cast<const TextField*>(&view)) return field->displayedText();
  if (const auto* textView = dynamic_cast<const TextView*>(&view)) return textView->text();
  return std::nullopt;
}

}  // namespace platform
