#pragma once

// Sizes shared by the carousel's items and the transition that moves them.
namespace vel_side_view {

inline constexpr float kCarouselAvatarSide = 64;

}  // namespace vel_side_view
