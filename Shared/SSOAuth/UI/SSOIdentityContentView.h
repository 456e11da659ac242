#pragma once

#include <memory>

#include "Shared/SSOAuth/UI/SSOIdentityContentViewObject.h"
#include "platform/core/Notification.h"
#include "platform/core/NotificationToken.h"
#include "ui-toolkit/content-views/VELTextContentView.h"

// The look of an account row: name (or the unnamed text), e-mail, a 60 pt avatar, 90 pt high.
class SSOIdentityContentViewClass : public VELTextContentViewClass {
 public:
  static const SSOIdentityContentViewClass& shared();
  std::string_view name() const override { return "SSOIdentityContentView"; }
  const ViewClass* superclass() const override { return &VELTextContentViewClass::shared(); }
  std::shared_ptr<platform::View> makeContentView() const override;

  std::optional<std::string> textFromObject(const LMObject* object) const override;
  std::optional<std::string> detailTextFromObject(const LMObject* object) const override;
  std::shared_ptr<const platform::Image> imageFromObject(const LMObject* object) const override;
  std::optional<platform::Color> textColorFromObject(const LMObject* object) const override;
  platform::Font textFont() const override;
  platform::Font detailTextFont() const override;
  std::int32_t numberOfDetailTextLines() const override { return 1; }
  std::optional<float> heightForObject(const LMObjectPtr& object, float width) const override;

  // Kept when one side is already 60 pt, else redrawn opaque at 60 by 60 pt.
  static std::shared_ptr<const platform::Image> normalizedImage(
      std::shared_ptr<const platform::Image> image);

 protected:
  SSOIdentityContentViewClass() = default;
};

// Shows an account row and shows it again when the profile source learns more of that account.
class SSOIdentityContentView : public VELTextContentView {
 public:
  const platform::ViewClass& metadata() const override {
    return SSOIdentityContentViewClass::shared();
  }

  void updateViewWithObject(const LMObjectPtr& object) override;
  void layoutSubviews() override;
  const std::shared_ptr<SSOIdentityContentViewObject>& identityObject() const {
    return identityObject_;
  }

 protected:
  void didSetUp() override;

 private:
  void profileDidUpdate(const platform::Notification& notification);

  std::shared_ptr<SSOIdentityContentViewObject> identityObject_;
  platform::NotificationToken profileObserver_;
};
