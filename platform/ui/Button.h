#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/Color.h"
#include "platform/gfx/EdgeInsets.h"
#include "platform/gfx/Image.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace platform {

class ButtonClass : public ViewClass {
 public:
  static const ButtonClass& shared();
  std::string_view name() const override { return "Button"; }
  const ViewClass* superclass() const override { return &ControlClass::shared(); }
};

// Custom: white bold titles, images darkened while highlighted and dimmed while disabled.
// System (a rounded-rect button is one): blue titles that fade while highlighted. Detail
// disclosure: a system button showing a circled "i".
enum class ButtonType { Custom = 0, System = 1, DetailDisclosure = 2, RoundedRect = System };

// A control showing a title and an image side by side over a background image, each set per
// control state; a state without a value of its own shows the normal state's.
class Button : public Control {
 public:
  static std::shared_ptr<Button> make(ButtonType type = ButtonType::Custom, const Rect& frame = {});
  explicit Button(ButtonType type = ButtonType::Custom) : type_(type) {}

  const ViewClass& metadata() const override { return ButtonClass::shared(); }
  ButtonType buttonType() const { return type_; }

  void setTitle(std::optional<std::string> title, std::uint32_t state);
  void setAttributedTitle(std::optional<AttributedString> title, std::uint32_t state);
  void setTitleColor(std::optional<Color> color, std::uint32_t state);
  void setTitleShadowColor(std::optional<Color> color, std::uint32_t state);
  void setImage(std::shared_ptr<const Image> image, std::uint32_t state);
  void setBackgroundImage(std::shared_ptr<const Image> image, std::uint32_t state);

  std::optional<std::string> titleForState(std::uint32_t state) const;
  std::optional<AttributedString> attributedTitleForState(std::uint32_t state) const;
  std::optional<Color> titleColorForState(std::uint32_t state) const;
  std::optional<Color> titleShadowColorForState(std::uint32_t state) const;
  std::shared_ptr<const Image> imageForState(std::uint32_t state) const;
  std::shared_ptr<const Image> backgroundImageForState(std::uint32_t state) const;

  std::optional<std::string> currentTitle() const { return titleForState(state()); }
  std::shared_ptr<const Image> currentImage() const { return imageForState(state()); }

  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

  EdgeInsets contentEdgeInsets() const { return contentEdgeInsets_; }
  void setContentEdgeInsets(const EdgeInsets& insets);
  EdgeInsets titleEdgeInsets() const { return titleEdgeInsets_; }
  void setTitleEdgeInsets(const EdgeInsets& insets);
  EdgeInsets imageEdgeInsets() const { return imageEdgeInsets_; }
  void setImageEdgeInsets(const EdgeInsets& insets);
  // Whether a state without an image of its own shows the normal image darkened (highlighted)
  // or dimmed (disabled) rather than as it is.
  bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
  void setAdjustsImageWhenHighlighted(bool adjusts);
  bool adjustsImageWhenDisabled() const { return adjustsImageWhenDisabled_; }
  void setAdjustsImageWhenDisabled(bool adjusts);
  // A soft white glow over the centre while highlighted.
  bool showsTouchWhenHighlighted() const { return showsTouchWhenHighlighted_; }
  void setShowsTouchWhenHighlighted(bool shows);

  // Layout overrides.
  virtual Rect backgroundRectForBounds(const Rect& bounds) const { return bounds; }
  virtual Rect contentRectForBounds(const Rect& bounds) const;
  virtual Rect titleRectForContentRect(const Rect& contentRect) const;
  virtual Rect imageRectForContentRect(const Rect& contentRect) const;

  Size sizeThatFits(Size size) const override;
  Size intrinsicContentSize() const override { return sizeThatFits({}); }
  void layoutSubviews() override;

 protected:
  void didSetUp() override;
  void stateDidChange() override;

 private:
  struct StateValues {
    std::optional<std::string> title;
    std::optional<AttributedString> attributedTitle;
    std::optional<Color> titleColor;
    std::optional<Color> titleShadowColor;
    std::shared_ptr<const Image> image;
    std::shared_ptr<const Image> backgroundImage;
  };
  template <class T>
  T lookUp(std::uint32_t state, T StateValues::*member) const;

  void refresh();
  std::shared_ptr<const Image> shownImage(std::uint32_t state) const;
  Color defaultTitleColor(std::uint32_t state) const;
  Size titleSize() const;
  Size imageSize() const;
  // The pair of image and title aligned in area; which says which part to answer.
  Rect placeInArea(const Rect& area, bool image) const;

  std::map<std::uint32_t, StateValues> values_;
  std::shared_ptr<ImageView> backgroundView_;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> glowView_;
  EdgeInsets contentEdgeInsets_;
  EdgeInsets titleEdgeInsets_;
  EdgeInsets imageEdgeInsets_;
  ButtonType type_;
  bool adjustsImageWhenHighlighted_ = true;
  bool adjustsImageWhenDisabled_ = true;
  bool showsTouchWhenHighlighted_ = false;
};

}  // namespace platform
