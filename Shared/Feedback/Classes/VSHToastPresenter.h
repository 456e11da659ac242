#pragma once

#include <string>

// Shows a short message in a box above every window and hides it after a time; the toast
// view implements it.
class VSHToastPresenter {
 public:
  virtual ~VSHToastPresenter() = default;
  // At the bottom, without a spinner.
  virtual void showToast(const std::string& message, double seconds) = 0;
};
