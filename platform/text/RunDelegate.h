#pragma once

namespace platform {

// A stretch of text laid out as a fixed box instead of glyphs (an inline image, for example):
// the layout asks for its metrics once, when it lays the text out, and draws nothing for it.
// Subclasses carry what the box stands for; the attribute holds the delegate by shared_ptr and
// compares by identity.
class RunDelegate {
 public:
  RunDelegate(float ascent, float descent, float width)
      : ascent_(ascent), descent_(descent), width_(width) {}
  virtual ~RunDelegate() = default;

  // Above the baseline.
  float ascent() const { return ascent_; }
  // Below the baseline, positive downwards.
  float descent() const { return descent_; }
  float width() const { return width_; }

 private:
  float ascent_;
  float descent_;
  float width_;
};

}  // namespace platform
