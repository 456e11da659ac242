#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// A picture of a TV screen showing what the device shows: the set-up code (type 0) or the
// device's loading indicator (type 1); any other type shows the bare screen. Made with
// View::make<DeviceScreenExampleView>({}, type, code); its frame is the picture's size.
class DeviceScreenExampleView : public platform::View {
 public:
  enum Type : std::int64_t { kTypeCode = 0, kTypeLoadingIndicator = 1 };

  // Type 0 needs its code.
  explicit DeviceScreenExampleView(std::int64_t type);
  DeviceScreenExampleView(std::int64_t type, std::optional<std::string> code);

  void setUp(const platform::Rect& frame) override;
  void layoutSubviews() override;
  // The picture's size, whatever is asked.
  platform::Size sizeThatFits(platform::Size size) const override;

  std::int64_t type() const { return type_; }
  const std::shared_ptr<platform::ImageView>& backgroundImageView() const {
    return backgroundImageView_;
  }
  // Null unless the type shows them.
  const std::shared_ptr<platform::Label>& codeLabel() const { return codeLabel_; }
  const std::shared_ptr<platform::ImageView>& loadingImageView() const { return loadingImageView_; }

 private:
  std::int64_t type_;
  std::optional<std::string> code_;
  std::shared_ptr<platform::ImageView> backgroundImageView_;
  std::shared_ptr<platform::Label> codeLabel_;
  std::shared_ptr<platform::ImageView> loadingImageView_;
};
