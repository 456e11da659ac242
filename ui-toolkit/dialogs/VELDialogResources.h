#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/text/Font.h"

class VELResources;

// The dialogs library's group of resources, all from "VeltraKitDialogs.bundle".
namespace VELDialogResources {

inline constexpr const char* kBundleName = "VeltraKitDialogs.bundle";

enum StringID : std::int32_t {
  StringCancelActionLegacy = 0,
  StringCancelAction = 1,
  StringTryAgainActionLegacy = 2,
  StringAcknowledgeAction = 3,
  StringAcknowledgeActionLegacy = 4,
  StringTryAgainAction = 5,
};

// The key at that id (0-5) looked up in the bundle's string table.
std::optional<std::string> dialogStringForId(const VELResources& resources, std::int32_t id);
std::optional<std::string> dialogCancelString(const VELResources& resources);
std::optional<std::string> dialogAcknowledgeString(const VELResources& resources);
std::optional<std::string> dialogTryAgainString(const VELResources& resources);
std::shared_ptr<const platform::Image> dialogImageWithResourceName(const VELResources& resources,
                                                                   const std::string& name);

platform::Font dialogTitleFont(const VELResources& resources);
platform::Font dialogSubtitleFont(const VELResources& resources);
platform::Font dialogCheckboxFont(const VELResources& resources);
platform::Font dialogButtonFont(const VELResources& resources);
platform::Font dialogDefaultButtonFont(const VELResources& resources);
// Equal to the button font's size: button titles never shrink below it.
float dialogButtonMinimumFontSize();
platform::Color dialogErrorColor();

enum class Icon {
  AddPhoto,
  AddFromLibrary,
  Cancel,
  CopyLink,
  Delete,
  Dismiss,
  Done,
  Download,
  Edit,
  Email,
  Tavlin,
  LearnMore,
  Message,
  OpenWeb,
  Print,
  ReportAProblem,
  SendFeedback,
  Background,
  CancelDivider,
  Error,
};
std::string dialogIconResourceName(Icon icon);
std::shared_ptr<const platform::Image> dialogIconImage(const VELResources& resources, Icon icon);

// Edges 0-7 clockwise from the top-left corner; other edges give null.
std::shared_ptr<const platform::Image> dialogPopoverImageForEdge(const VELResources& resources,
                                                                 std::int32_t edge);
// Edges 1, 3, 5, 7 (top, right, bottom, left); other edges give null.
std::shared_ptr<const platform::Image> dialogPopoverArrowImageForEdge(const VELResources& resources,
                                                                      std::int32_t edge);
// The eight frame pieces around the background, as one image stretching in its middle; null
// (with a logged reason) when the pieces don't fit together.
std::shared_ptr<const platform::Image> dialogPopoverStretchableImage(const VELResources& resources);
// The same from the nine pieces given row by row.
std::shared_ptr<const platform::Image> stretchableImageFromPieces(
    const std::shared_ptr<const platform::Image> (&pieces)[9]);

}  // namespace VELDialogResources
