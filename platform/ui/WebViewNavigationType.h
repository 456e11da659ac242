#pragma once

namespace platform {

// What started a navigation, as a web view's delegate is asked about it.
enum class WebViewNavigationType {
  LinkClicked = 0,
  FormSubmitted = 1,
  BackForward = 2,
  Reload = 3,
  FormResubmitted = 4,
  Other = 5,
};

}  // namespace platform
