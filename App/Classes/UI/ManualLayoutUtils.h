/*
 * Declares stateless placement helpers for views that compute their own frames. Each takes a size
 * and returns a rectangle in the same coordinate space as the reference rectangle, so callers can
 * chain them by passing one result as the next reference. Nothing is clipped or shrunk to fit.
 */
#pragma once

#include "platform/gfx/Rect.h"

// Places a rectangle of a known size against another one; only the origin is computed. The
// centring operations round the coordinates they centre or space to whole points (halves away
// from zero); the aligned ones round nothing. Class operations only.
class ManualLayoutUtils {
 public:
  // Keeps the class from being instantiated, since it holds no state.
  ManualLayoutUtils() = delete;

  static platform::Rect makeRectOfSize(platform::Size size, float x, float y);
  // y is the final coordinate, not a distance from rect's top.
  static platform::Rect makeRectOfSizeHorizontallyCenteredInRect(platform::Size size,
                                                                 const platform::Rect& rect,
                                                                 float y);
  // x is likewise the final coordinate, not a distance from rect's left edge.
  static platform::Rect makeRectOfSizeVerticallyCenteredInRect(platform::Size size,
                                                               const platform::Rect& rect, float x);
  static platform::Rect makeRectOfSizeCenteredInRect(platform::Size size,
                                                     const platform::Rect& rect);
  // spacer is the gap between the new bottom edge and rect's top; a negative one makes them
  // overlap.
  static platform::Rect makeRectOfSizeCenteredAboveRect(platform::Size size,
                                                        const platform::Rect& rect, float spacer);
  static platform::Rect makeRectOfSizeCenteredBelowRect(platform::Size size,
                                                        const platform::Rect& rect, float spacer);
  // leftSpacer shifts right from rect's left edge, and topSpacer is the gap between the two
  // rectangles.
  static platform::Rect makeRectOfSizeLeftAlignedAboveRect(platform::Size size,
                                                           const platform::Rect& rect,
                                                           float leftSpacer, float topSpacer);
  // Here bottomSpacer is the gap under rect, so a larger value moves the result down.
  static platform::Rect makeRectOfSizeLeftAlignedBelowRect(platform::Size size,
                                                           const platform::Rect& rect,
                                                           float leftSpacer, float bottomSpacer);
  // leftSpacer is the gap after rect's right edge; y is the final coordinate.
  static platform::Rect makeRectOfSizeRightAlignedAfterRect(platform::Size size,
                                                            const platform::Rect& rect,
                                                            float leftSpacer, float y);
  // Also lines up with rect's left edge; nothing is centred.
  static platform::Rect makeRectOfSizeBottomAlignedInRect(platform::Size size,
                                                          const platform::Rect& rect);
  static platform::Rect makeRectOfSizeBottomRightAlignedInRect(platform::Size size,
                                                               const platform::Rect& rect);
};
