/*
 * Builds the page for a device that was not found, around one type number settled in the
 * constructor. That settled type chooses the message through messageForType and the button in
 * didSetUp, so the two agree. layoutSubviews then stacks the title, picture and message with
 * whichever button was made. The static helpers depend on their arguments alone and can be called
 * without a view.
 */
#include "App/Classes/UI/SetupDeviceUnsuccessfulView.h"

#include <algorithm>

#include "App/Classes/App/SetupSession.h"
#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/ReadOnlyTextView.h"
#include "App/Classes/UI/SetupScreenSupport.h"
#include "App/Classes/UI/SizeThatFitsWidth.h"
#include "platform/core/Assert.h"
#include "ui-toolkit/common/VELButton.h"
#include "ui-toolkit/common/VELIdiom.h"

using setupscreens::layOutCentredStack;

namespace {

// A fitted width of 60 is raised to 100, while one of 140 stays as it is.
constexpr float kMinimumFinishWidth = 100;

// The phone's kind, as the messages name it.
std::string localizedModel() {
  return AppLocalizedDeviceModel();
}

}  // namespace

// Members are initialised in the order of their declaration. type_ comes before ssid_, so
// shownType reads the argument before it is moved from; keep that order in the class.
SetupDeviceUnsuccessfulView::SetupDeviceUnsuccessfulView(int type, std::string deviceName,
                                                         std::optional<std::string> ssid)
    : type_(shownType(type, ssid)), deviceName_(std::move(deviceName)), ssid_(std::move(ssid)) {}

// The message of type 5 names the network, so without a name the type falls back: 5 with no SSID
// becomes 4, 5 with "Home" stays 5, and 3 stays 3 either way. An empty string still counts as an
// SSID, since only its presence is tested.
int SetupDeviceUnsuccessfulView::shownType(int type, const std::optional<std::string>& ssid) {
  return type == SetupSession::kResultNotFoundElsewhere && !ssid
             ? SetupSession::kResultNotFoundOnChosenNetwork
             : type;
}

// The number that ends each format key equals the count of arguments passed: the name alone, then
// the name with the model twice, then the SSID as a fourth. A change to a localized string's
// placeholders has to be matched here.
std::string SetupDeviceUnsuccessfulView::messageForType(int shownType,
                                                        const std::string& deviceName,
                                                        const std::optional<std::string>& ssid) {
  const auto model = localizedModel();
  switch (shownType) {
    case SetupSession::kResultFoundByDirectQuery:
      return AppLocalizedFormat("SETUP_SUCCESSFUL_FAILED_SSDP_FMT_1", deviceName);
    case SetupSession::kResultNotFoundOnChosenNetwork:
      return AppLocalizedFormat("SETUP_UNSUCCESSFUL_UNKNOWN_FMT_3", deviceName, model, model);
    case SetupSession::kResultNotFoundElsewhere:
      // The constructor never lets type 5 through without an SSID; value_or covers a direct call
      // to this static method.
      return AppLocalizedFormat("SETUP_UNSUCCESSFUL_UNKNOWN_DIFFERENT_SSID_FMT_4", deviceName,
                                model, model, ssid.value_or(""));
    default:
      // Reached with a success result or an unknown number. If the assertion lets execution go on,
      // the message is empty.
      PLATFORM_ASSERT(false, platform::format("Type %ld is not an unsuccessful result type",
                                              static_cast<long>(shownType)));
      return {};
  }
}

void SetupDeviceUnsuccessfulView::didSetUp() {
  ScrollView::didSetUp();
  setBackgroundColor(AppBackgroundColor());
  textFirst_ = MakeReadOnlyTextView(AppTitleFont(), AppLocalizedString("SETUP_UNSUCCESSFUL_TITLE"));
  addSubview(textFirst_);
  errorImageView_ = platform::View::make<platform::ImageView>();
  errorImageView_->setImage(AppImageNamed("error_icon"));
  errorImageView_->sizeToFit();
  addSubview(errorImageView_);

  // Uses type_, not the result first passed in, so a 5 that became 4 gets the text of 4 and,
  // below, the link of 4.
  const auto message = messageForType(type_, deviceName_, ssid_);
  textSecond_ = MakeReadOnlyTextView(VELIsPadIdiom() ? AppBodyFont() : AppLargeTextFont(), message);
  addSubview(textSecond_);

  // Exactly one button is made on either path. layoutSubviews and the controller both count on
  // that, so a new type has to end up with one as well.
  if (type_ == SetupSession::kResultNotFoundElsewhere) {
    auto finish = VELButton::primaryActionButton();
    finish->setTitle(AppLocalizedString("GOT_IT_BUTTON"), platform::ControlStateNormal);
    finish->sizeToFit();
    auto frame = finish->frame();
    // Widened after sizeToFit, which would otherwise set the width back to that of the title.
    frame.size.width = std::max(frame.size.width, kMinimumFinishWidth);
    finish->setFrame(frame);
    finishButton_ = finish;
    finishButton_->setAccessibilityIdentifier(kFinishIdentifier);
    addSubview(finishButton_);
  } else {
    learnMoreButton_ = platform::Button::make(platform::ButtonType::Custom);
    learnMoreButton_->setBackgroundColor(platform::Color::clear());
    learnMoreButton_->setTitle(AppLocalizedString("LEARN_MORE_LINK"), platform::ControlStateNormal);
    learnMoreButton_->titleLabel()->setFont(AppBodyFont());
    learnMoreButton_->setTitleColor(AppLinkColor(), platform::ControlStateNormal);
    learnMoreButton_->setTitleColor(AppLinkPressedColor(), platform::ControlStateHighlighted);
    learnMoreButton_->setAccessibilityIdentifier(kLearnMoreIdentifier);
    learnMoreButton_->sizeToFit();
    addSubview(learnMoreButton_);
  }
}

void SetupDeviceUnsuccessfulView::layoutSubviews() {
  const float width = bounds().width();
  const float height = bounds().height();
  const float column = std::min(width, AppMaxContentWidth());
  // One of the two is set by didSetUp, so the chosen pointer can be dereferenced below without a
  // test.
  const auto& button = finishButton_ ? finishButton_ : learnMoreButton_;
  const float stackHeight =
      layOutCentredStack({{textFirst_.get(), plx_sizeThatFitsMaxWidth(*textFirst_, column)},
                          {errorImageView_.get(), errorImageView_->bounds().size, 20},
                          {textSecond_.get(), plx_sizeThatFitsMaxWidth(*textSecond_, column), 20},
                          {button.get(), button->bounds().size, AppVerticalSpacing()}},
                         width, height, 20, 20);
  // At least the view's height: a stack of 500 in a view 640 high gives 640.
  setContentSize({width, std::max(stackHeight, height)});
}
