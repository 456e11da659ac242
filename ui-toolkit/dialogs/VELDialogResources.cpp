/*
 * Maps the dialogs' ids and enum values to strings, images, fonts and colours. Strings and images
 * are looked up in one bundle through the VELResources that the caller passes in, so no state is
 * kept here. The popover pieces can be fetched one at a time or drawn together into a single
 * stretchable image, whose size and scale checks all have to pass before drawing starts. An id or
 * edge out of range gives an empty optional or a null image, so callers must check before use.
 */
#include "ui-toolkit/dialogs/VELDialogResources.h"

#include <array>
#include <cstdio>

#include "platform/gfx/GraphicsContext.h"
#include "ui-toolkit/common/VELResources.h"

using namespace platform;

namespace VELDialogResources {

namespace {

// Ids 0, 2 and 4 are older keys that no accessor asks for any more.
constexpr std::array<const char*, 6> kStringKeys = {
    "VeltraKitDialogsCancelAction",      "CancelAction",
    "VeltraKitDialogsTryAgainAction",    "AcknowledgeAction",
    "VeltraKitDialogsAcknowledgeAction", "TryAgainAction",
};

// The two skip formats carry a fourth component that is only padding, so they count as opaque just
// like None.
bool hasNoAlpha(ImageAlphaInfo info) {
  return info == ImageAlphaInfo::None || info == ImageAlphaInfo::NoneSkipLast ||
         info == ImageAlphaInfo::NoneSkipFirst;
}

void logError(const char* message) {
  std::fprintf(stderr, "%s\n", message);
}

}  // namespace

std::optional<std::string> dialogStringForId(const VELResources& resources, std::int32_t id) {
  // The sign is checked before the cast to size_t, which would turn -1 into a huge index. With six
  // keys, 5 is the last id accepted.
  if (id < 0 || id >= static_cast<std::int32_t>(kStringKeys.size())) return std::nullopt;
  return resources.stringForKey(kStringKeys[static_cast<std::size_t>(id)], kBundleName);
}

std::optional<std::string> dialogCancelString(const VELResources& resources) {
  return dialogStringForId(resources, StringCancelAction);
}

// The id is the index into kStringKeys, so enum and array must keep the same order. They are not
// paired by action: id 3 is "AcknowledgeAction", while its neighbour 2 is an old try-again key.
std::optional<std::string> dialogAcknowledgeString(const VELResources& resources) {
  return dialogStringForId(resources, StringAcknowledgeAction);
}

std::optional<std::string> dialogTryAgainString(const VELResources& resources) {
  return dialogStringForId(resources, StringTryAgainAction);
}

std::shared_ptr<const Image> dialogImageWithResourceName(const VELResources& resources,
                                                         const std::string& name) {
  return resources.imageWithResourceName(name, std::string(kBundleName));
}

Font dialogTitleFont(const VELResources& resources) {
  return resources.mediumTextFontWithSize(20);
}

Font dialogSubtitleFont(const VELResources& resources) {
  return resources.textFontWithSize(14);
}

Font dialogCheckboxFont(const VELResources& resources) {
  return resources.textFontWithSize(14);
}

Font dialogButtonFont(const VELResources& resources) {
  return resources.textFontWithSize(16);
}

Font dialogDefaultButtonFont(const VELResources& resources) {
  return resources.mediumTextFontWithSize(16);
}

// Written out separately from the 16 in dialogButtonFont, so both have to change together.
float dialogButtonMinimumFontSize() {
  return 16;
}

Color dialogErrorColor() {
  // Components run from 0 to 1, so 210 becomes about 0.82. The float divisor matters: 210 / 255 in
  // integers would be 0.
  return Color::rgba(210 / 255.0f, 64 / 255.0f, 29 / 255.0f, 1);
}

std::string dialogIconResourceName(Icon icon) {
  switch (icon) {
    case Icon::AddPhoto:
      return "icon_add_a_photo";
    case Icon::AddFromLibrary:
      return "icon_add_from_library";
    case Icon::Cancel:
      return "icon_cancel";
    case Icon::CopyLink:
      return "icon_copy_link";
    case Icon::Delete:
      return "icon_delete";
    case Icon::Dismiss:
      return "icon_dismiss";
    case Icon::Done:
      return "icon_done";
    case Icon::Download:
      return "icon_download";
    case Icon::Edit:
      return "icon_edit";
    case Icon::Email:
      return "icon_email";
    case Icon::Tavlin:
      return "icon_tavlin";
    case Icon::LearnMore:
      return "icon_learn_more";
    case Icon::Message:
      return "icon_message";
    case Icon::OpenWeb:
      return "icon_open_web";
    case Icon::Print:
      return "icon_print";
    case Icon::ReportAProblem:
      return "icon_report_a_problem";
    case Icon::SendFeedback:
      return "icon_send_feedback";
    // The last three names have no "icon_" prefix, so a name can't be derived from the enumerator
    // by one rule.
    case Icon::Background:
      return "background";
    case Icon::CancelDivider:
      return "divider";
    case Icon::Error:
      return "error";
  }
  // Reached only by a value cast from outside the enumerators; the name is then empty.
  return {};
}

std::shared_ptr<const Image> dialogIconImage(const VELResources& resources, Icon icon) {
  return dialogImageWithResourceName(resources, dialogIconResourceName(icon));
}

std::shared_ptr<const Image> dialogPopoverImageForEdge(const VELResources& resources,
                                                       std::int32_t edge) {
  // Even indexes are corners and odd ones are sides, the numbering that the arrow lookup and the
  // nine-piece grid rely on too.
  static constexpr std::array<const char*, 8> kNames = {
      "corner_top_left",     "top",    "corner_top_right",   "right",
      "corner_bottom_right", "bottom", "corner_bottom_left", "left",
  };
  if (edge < 0 || edge >= static_cast<std::int32_t>(kNames.size())) return nullptr;
  return dialogImageWithResourceName(resources, kNames[static_cast<std::size_t>(edge)]);
}

std::shared_ptr<const Image> dialogPopoverArrowImageForEdge(const VELResources& resources,
                                                            std::int32_t edge) {
  // Uses the same numbers as the popover edges. Corners (0, 2, 4, 6) have no arrow and fall to the
  // default with the values out of range.
  switch (edge) {
    case 1:
      return dialogImageWithResourceName(resources, "arrow_top");
    case 3:
      return dialogImageWithResourceName(resources, "arrow_right");
    case 5:
      return dialogImageWithResourceName(resources, "arrow_bottom");
    case 7:
      return dialogImageWithResourceName(resources, "arrow_left");
    default:
      return nullptr;
  }
}

std::shared_ptr<const Image> dialogPopoverStretchableImage(const VELResources& resources) {
  // Row by row: the edges clockwise from the top-left corner around the background.
  const std::shared_ptr<const Image> pieces[9] = {
      dialogPopoverImageForEdge(resources, 0),      dialogPopoverImageForEdge(resources, 1),
      dialogPopoverImageForEdge(resources, 2),      dialogPopoverImageForEdge(resources, 7),
      dialogIconImage(resources, Icon::Background), dialogPopoverImageForEdge(resources, 3),
      dialogPopoverImageForEdge(resources, 6),      dialogPopoverImageForEdge(resources, 5),
      dialogPopoverImageForEdge(resources, 4),
  };
  return stretchableImageFromPieces(pieces);
}

// Checks the nine pieces, draws them edge to edge into one bitmap and marks the outer rows and
// columns as fixed. Piece (row, column) is at index row * 3 + column.
std::shared_ptr<const Image> stretchableImageFromPieces(
    const std::shared_ptr<const Image> (&pieces)[9]) {
  // Must come first, since the checks below dereference the pieces. A missing piece gives null
  // without a log line.
  for (const auto& piece : pieces) {
    if (!piece) return nullptr;
  }
  const ImageAlphaInfo alpha = pieces[0]->alphaInfo();
  bool opaque = hasNoAlpha(alpha);
  const float scale = pieces[0]->scale();
  for (const auto& piece : pieces) {
    // The result is opaque only if all nine pieces share the first one's alpha-free format; None
    // mixed with NoneSkipLast already makes it non-opaque.
    opaque = opaque && piece->alphaInfo() == alpha;
    if (piece->scale() != scale) {
      logError("Error: can't create resizable image from images with different scale factor.");
      return nullptr;
    }
  }
  for (int row = 0; row < 3; ++row) {
    const float height = pieces[row * 3]->size().height;
    if (pieces[row * 3 + 1]->size().height != height ||
        pieces[row * 3 + 2]->size().height != height) {
      logError(
          "Error: can't create stretchable image with three horizontal parts not having the "
          "same height");
      return nullptr;
    }
  }
  // A column's pieces lie three apart: column 1 is pieces 1, 4 and 7.
  for (int column = 0; column < 3; ++column) {
    const float width = pieces[column]->size().width;
    if (pieces[column + 3]->size().width != width || pieces[column + 6]->size().width != width) {
      logError(
          "Error: Can't create stretchable image with three vertical parts not having the same "
          "width");
      return nullptr;
    }
  }
  // The checks above make the top row's widths and the first column's heights valid for the whole
  // grid.
  const float widths[3] = {pieces[0]->size().width, pieces[1]->size().width,
                           pieces[2]->size().width};
  const float heights[3] = {pieces[0]->size().height, pieces[3]->size().height,
                            pieces[6]->size().height};
  const auto context = GraphicsContext::createBitmap(
      {widths[0] + widths[1] + widths[2], heights[0] + heights[1] + heights[2]}, opaque, scale);
  float y = 0;
  for (int row = 0; row < 3; ++row) {
    float x = 0;
    for (int column = 0; column < 3; ++column) {
      pieces[row * 3 + column]->drawInRect(*context, {x, y, widths[column], heights[row]});
      x += widths[column];
    }
    y += heights[row];
  }
  // The insets go top, left, bottom, right. With columns 8, 1 and 8 wide the bitmap is 17 wide,
  // and at a width of 100 the outer columns stay 8 while the middle one stretches to 84.
  return context->makeImage()->resizable({heights[0], widths[0], heights[2], widths[2]},
                                         ImageResizingMode::Stretch);
}

}  // namespace VELDialogResources
