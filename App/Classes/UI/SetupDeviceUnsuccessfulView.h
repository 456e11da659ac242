#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"

// The end of a set-up whose device was not found on the home network (results 3, 4, 5): the
// error picture, a message for the result and either a learn-more link or a "got it" button.
class SetupDeviceUnsuccessfulView : public platform::ScrollView {
 public:
  static constexpr const char* kLearnMoreIdentifier = "SetupLearnMoreLink";
  static constexpr const char* kFinishIdentifier = "SetupGotItButton";

  // A type of 5 without an SSID is shown as type 4.
  SetupDeviceUnsuccessfulView(int type, std::string deviceName, std::optional<std::string> ssid);

  static int shownType(int type, const std::optional<std::string>& ssid);
  // The message of a shown type.
  static std::string messageForType(int shownType, const std::string& deviceName,
                                    const std::optional<std::string>& ssid);

  // The type shown.
  int type() const { return type_; }
  // Only one of the two exists.
  const std::shared_ptr<platform::Button>& learnMoreButton() const { return learnMoreButton_; }
  const std::shared_ptr<platform::Button>& finishButton() const { return finishButton_; }
  const std::shared_ptr<platform::TextView>& messageTextView() const { return textSecond_; }

  void layoutSubviews() override;

 protected:
  void didSetUp() override;

 private:
  int type_;
  std::string deviceName_;
  std::optional<std::string> ssid_;
  std::shared_ptr<platform::TextView> textFirst_;
  std::shared_ptr<platform::TextView> textSecond_;
  std::shared_ptr<platform::ImageView> errorImageView_;
  std::shared_ptr<platform::Button> learnMoreButton_;
  std::shared_ptr<platform::Button> finishButton_;
};
