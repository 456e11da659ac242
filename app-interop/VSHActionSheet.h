#pragma once

#include <any>
#include <string>

#include "platform/gfx/Rect.h"

// Where a menu is shown: beside a rectangle of a view, from a bar button item, a tab bar or a
// toolbar, or in a view. The place holds a std::shared_ptr<platform::View> (the bar's view for a
// tab bar or toolbar), or a std::shared_ptr<platform::BarButtonItem>; without one the menu is
// shown in the key window.
struct VSHMenuAnchor {
  enum class Kind { kRectInView, kBarButtonItem, kTabBar, kToolbar, kView };
  Kind kind = Kind::kView;
  std::any place;
  platform::Rect rect;
  bool animated = true;
};

// The platform's action sheet as the open-in menu uses it: a title, buttons and a cancel button.
class VSHActionSheet {
 public:
  virtual ~VSHActionSheet() = default;
  // The new button's index.
  virtual int addButtonWithTitle(const std::string& title) = 0;
  virtual void setCancelButtonIndex(int index) = 0;
  virtual void show(const VSHMenuAnchor& anchor) = 0;
  // Closes the sheet as if that button was pressed, without telling the delegate.
  virtual void dismissWithClickedButtonIndex(int index, bool animated) = 0;
};
