#pragma once

#include <optional>
#include <string>

// What a view may offer the view recycler; everything is optional.
class LMRecyclable {
 public:
  virtual ~LMRecyclable() = default;
  // Called when the view is dequeued; false: not implemented.
  virtual bool prepareForReuse() { return false; }
  // The identifier the view is kept under; empty: not implemented or none set.
  virtual std::optional<std::string> reuseIdentifier() const { return std::nullopt; }
  virtual void setReuseIdentifier(std::optional<std::string> /*identifier*/) {}
};
