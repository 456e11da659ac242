#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app-interop/VSHOpenInAppController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

class HalcrestEmptyViewClass : public platform::ViewClass {
 public:
  static const HalcrestEmptyViewClass& shared();
  std::string_view name() const override { return "HalcrestEmptyView"; }
  const ViewClass* superclass() const override { return &ViewClass::shared(); }
};

// The page of an idle-screen settings screen with nothing to list: a picture, a text and, in
// two of its states, a button, as one block centred vertically.
class HalcrestEmptyView : public platform::View {
 public:
  enum State : std::int32_t {
    kStateNoAlbums = 0,
    kStatePhotosDisabled = 1,
    kStateNoLinkedDevices = 2,
  };
  // The name of the maker's social network app in the apps list.
  static constexpr const char* kSocialNetworkAppName = "Veltra Wexa";
  static constexpr float kMargin = 20;

  // A zero frame.
  static std::shared_ptr<HalcrestEmptyView> create(std::int32_t state);

  const platform::ViewClass& metadata() const override { return HalcrestEmptyViewClass::shared(); }

  std::int32_t state() const { return state_; }
  void setState(std::int32_t state);
  // The owner adds its own target in kStateNoLinkedDevices.
  const std::shared_ptr<platform::Button>& primaryButton() const { return primaryButton_; }
  void setPrimaryButton(std::shared_ptr<platform::Button> button);
  const std::shared_ptr<platform::TextView>& textView() const { return textView_; }
  void setTextView(std::shared_ptr<platform::TextView> textView);

  // The given width, and the height of the whole block at that width.
  platform::Size sizeThatFits(platform::Size size) const override;
  void layoutSubviews() override;

  // Makes the list of apps that the no-albums button opens from; the app's list by default.
  void setOpenInAppControllerMaker(std::function<std::shared_ptr<VSHOpenInAppController>()> maker) {
    openInAppControllerMaker_ = std::move(maker);
  }

 protected:
  void didSetUp() override;
  bool canPerformAction(std::string_view action, const Responder* sender) const override;
  void performAction(std::string_view action, Responder* sender) override;

 private:
  void didTapPrimaryButton();
  float contentWidth() const;
  platform::Size textSize() const;

  std::shared_ptr<platform::ImageView> emptyStateImageView_;
  std::int32_t state_ = kStateNoAlbums;
  std::shared_ptr<platform::Button> primaryButton_;
  std::shared_ptr<platform::TextView> textView_;
  std::function<std::shared_ptr<VSHOpenInAppController>()> openInAppControllerMaker_;
};
