/*
 * Pairs an error row view with the class object that describes it. VELErrorContentViewClass
 * supplies fonts, texts and the row height without needing a view, and makes the view through
 * makeContentView. The view points back to it through metadata(), and a subclass overrides both
 * sides, as the light style does. An update must come before a layout for the view to show an
 * object's content.
 */
#pragma once

#include <memory>

#include "platform/ui/Button.h"
#include "ui-toolkit/content-views/VELErrorContentViewObject.h"
#include "ui-toolkit/content-views/VELTextContentView.h"

class VELErrorContentViewClass : public VELTextContentViewClass {
 public:
  static const VELErrorContentViewClass& shared();
  std::string_view name() const override { return "VELErrorContentView"; }
  const ViewClass* superclass() const override { return &VELTextContentViewClass::shared(); }
  std::shared_ptr<platform::View> makeContentView() const override;

  // Zero lifts the limit on lines for both labels, which matches the measuring, where text wraps
  // without a line limit.
  std::int32_t numberOfTextLines() const override { return 0; }
  std::int32_t numberOfDetailTextLines() const override { return 0; }
  platform::Font textFont() const override;
  platform::Font detailTextFont() const override;
  std::optional<std::string> textFromObject(const LMObject* object) const override;
  std::optional<std::string> detailTextFromObject(const LMObject* object) const override;

  // Image, title and detail stacked with their margins, and the button with its divider.
  std::optional<float> heightForObject(const LMObjectPtr& object, float width) const override;

  // Shared by the height sum, the button's frame and its highlighted background, so the three stay
  // in step.
  static constexpr float kButtonHeight = 60;
};

// An error: its image, title and detail centred in a column, and a try-again button below.
class VELErrorContentView : public VELTextContentView {
 public:
  const platform::ViewClass& metadata() const override {
    return VELErrorContentViewClass::shared();
  }

  void updateViewWithObject(const LMObjectPtr& object) override;
  void layoutSubviews() override;

  const std::shared_ptr<platform::Button>& actionButton() const { return actionButton_; }
  const std::shared_ptr<platform::View>& divider() const { return divider_; }
  const std::shared_ptr<VELErrorContentViewObject>& errorObject() const { return object_; }
  const VELErrorContentViewObject::ErrorHandler& errorHandler() const { return errorHandler_; }

  // Calls the handler, or else tells the object's delegate.
  void didTapButton();

 protected:
  void didSetUp() override;

 private:
  // The view's counterpart of the object's wantsButton, tested again at layout because the
  // delegate may have gone since the update.
  bool showsButton() const;

  std::shared_ptr<platform::Button> actionButton_;
  std::shared_ptr<platform::View> divider_;
  std::shared_ptr<VELErrorContentViewObject> object_;
  // A copy taken at update. A handler set on the object later is not seen here until the next
  // update, whereas the delegate is read from the object when needed.
  VELErrorContentViewObject::ErrorHandler errorHandler_;
};
