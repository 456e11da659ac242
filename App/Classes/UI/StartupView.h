#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "ui-toolkit/common/VELButton.h"

class SpinnerView;

// The start screen's drawing: the device turning over a spinner while the app searches, then
// upright over the welcome text and the two help buttons when nothing was found. A phone on its
// side shows the picture beside the rest; content taller than the view scrolls.
class StartupView : public platform::ScrollView {
 public:
  enum State : std::int32_t {
    kStateNone = -1,
    kStateInitial = 0,
    kStateLoading = 1,
    kStateNoDeviceFound = 2,
  };
  static constexpr const char* kAddDeviceHelpIdentifier = "StartupNewDeviceButton";
  static constexpr const char* kConnectDeviceHelpIdentifier = "StartupExistingDeviceButton";

  StartupView() = default;

  static std::string stringForState(std::int32_t state);

  std::int32_t state() const { return state_; }
  void setState(std::int32_t state) { state_ = state; }
  std::int32_t previousState() const { return previousState_; }
  // Animated: lays out at once inside the state animation; else at the next layout pass.
  void transitionToState(std::int32_t state, bool animated);

  void layoutSubviews() override;
  void layoutSubviewsAnimated(bool animated);
  void positionButtonAtBottomOfScreen(platform::View& button);
  void positionButtonBelowScreen(platform::View& button);

  const std::shared_ptr<VELButton>& addDeviceHelpButton() const { return addDeviceHelpButton_; }
  const std::shared_ptr<VELButton>& connectDeviceHelpButton() const {
    return connectDeviceHelpButton_;
  }
  const std::shared_ptr<platform::ImageView>& deviceImageView() const { return deviceImageView_; }
  const std::shared_ptr<platform::ImageView>& deviceShadowImageView() const {
    return deviceShadowImageView_;
  }
  const std::shared_ptr<SpinnerView>& spinnerView() const { return spinnerView_; }
  const std::shared_ptr<platform::Label>& welcomeTitle() const { return welcomeTitle_; }
  const std::shared_ptr<platform::TextView>& welcomeTextView() const { return welcomeTextView_; }
  const std::shared_ptr<platform::Label>& scanningLabel() const { return scanningLabel_; }

 protected:
  void didSetUp() override;

 private:
  static constexpr float kPhoneTitleOffset = -10;
  static constexpr float kSpinnerGap = 20;
  static constexpr float kSideBySideMargin = 20;

  // Where the picture stands (its centre's x, its centre's y when nothing was found; it searches
  // at 0.4 of the height everywhere), and how tall the laid-out content is.
  struct PicturePlaces {
    float centreX;
    float restingY;
    float contentHeight;
  };
  PicturePlaces layOutForTablet();
  PicturePlaces layOutForPhone();
  PicturePlaces layOutSideBySide();
  // Sizes the title to fit and answers the text block's size for the column width.
  platform::Size sizeWelcomeText(float column);
  void placeWelcomeText(platform::Size textSize, const platform::Rect& column, float top,
                        float titleOffset);
  void placeAddButtonAboveConnectButton();
  // The scanning label at labelTop, the spinner above it, both centred in the column.
  void placeSearch(const platform::Rect& column, float labelTop);
  void applyStateAppearance(const PicturePlaces& places);

  std::int32_t previousState_ = kStateNone;
  std::shared_ptr<platform::ImageView> deviceImageView_;
  std::shared_ptr<platform::ImageView> deviceShadowImageView_;
  std::shared_ptr<SpinnerView> spinnerView_;
  std::shared_ptr<platform::Label> welcomeTitle_;
  std::shared_ptr<platform::TextView> welcomeTextView_;
  std::shared_ptr<platform::Label> scanningLabel_;
  std::int32_t state_ = kStateInitial;
  std::shared_ptr<VELButton> addDeviceHelpButton_;
  std::shared_ptr<VELButton> connectDeviceHelpButton_;
};
