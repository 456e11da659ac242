#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/View.h"

namespace platform {

// Searches of a view tree, depth first with a view before its subviews.
class ViewFinder {
 public:
  using Predicate = std::function<bool(const View& view)>;

  static std::vector<std::shared_ptr<View>> findAll(const std::shared_ptr<View>& root,
                                                    const Predicate& predicate);
  static std::shared_ptr<View> find(const std::shared_ptr<View>& root, const Predicate& predicate);

  static Predicate withIdentifier(std::string_view accessibilityIdentifier);
  // Views of the class or a subclass, by the metadata's name ("Button" finds buttons).
  static Predicate ofClass(std::string_view className);
  // Views that show the text as their own: a label's text, a button's current title, the text
  // of a text field or text view.
  static Predicate showingText(std::string_view text);

  // The text a view shows as its own, if it is a view that shows one. Secure text fields
  // answer their bullets.
  static std::optional<std::string> textOf(const View& view);
};

}  // namespace platform
