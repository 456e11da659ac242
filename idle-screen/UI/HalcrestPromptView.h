/*
 * Declares a card view and the class object that stands for its type. The class object makes the
 * view and gives the height for an object and a width; the view then takes its contents from such
 * an object. The subviews are created by the first update, so their getters return null before it.
 */
#pragma once

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui-toolkit/content-views/VELContentView.h"

class HalcrestPromptViewObject;

// Holds no state of its own, so one shared instance can answer for every card.
class HalcrestPromptViewClass : public VELContentViewClass {
 public:
  static const HalcrestPromptViewClass& shared();
  std::string_view name() const override { return "HalcrestPromptView"; }
  const ViewClass* superclass() const override { return &ViewClass::shared(); }
  std::shared_ptr<platform::View> makeContentView() const override;
  std::optional<float> heightForObject(const LMObjectPtr& object, float width) const override;
};

// The prompt card: an optional welcome picture, a title, a detail text and one or two buttons
// (cancel on the left, the action on the right).
class HalcrestPromptView : public platform::View, public VELContentView {
 public:
  static constexpr float kMargin = 20;
  // Applies when the action stands alone; beside a cancel button, both take the wider fitted width
  // instead.
  static constexpr float kMinimumSingleButtonWidth = 104;

  const platform::ViewClass& metadata() const override { return HalcrestPromptViewClass::shared(); }

  void updateViewWithObject(const LMObjectPtr& object) override;
  void prepareForReuse() override;
  bool isSelected() const override { return selected_; }
  void setSelected(bool selected) override { selected_ = selected; }
  bool isHighlighted() const override { return highlighted_; }
  void setHighlighted(bool highlighted) override { highlighted_ = highlighted; }
  void layoutSubviews() override;

  const std::shared_ptr<platform::ImageView>& welcomeImageView() const { return welcomeImageView_; }
  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::Label>& detailLabel() const { return detailLabel_; }
  const std::shared_ptr<platform::Button>& actionButton() const { return actionButton_; }
  const std::shared_ptr<platform::Button>& cancelButton() const { return cancelButton_; }

 private:
  // Must run before updateButtons, which uses both buttons without checking them.
  void makeSubviews();
  void updateButtons(const HalcrestPromptViewObject& prompt);

  std::shared_ptr<platform::ImageView> welcomeImageView_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::Label> detailLabel_;
  std::shared_ptr<platform::Button> actionButton_;
  std::shared_ptr<platform::Button> cancelButton_;
  // Selection and highlight are only stored here; setting them changes nothing in the card's look.
  bool selected_ = false;
  bool highlighted_ = false;
};
