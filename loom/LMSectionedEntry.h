#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "loom/LMObject.h"

// One entry of a sectioned array: a string (the title of the section that starts here) or an
// object (a footer marker, or a row).
class LMSectionedEntry {
 public:
  LMSectionedEntry(std::string title) : title_(std::move(title)) {}  // NOLINT: list literals
  LMSectionedEntry(const char* title) : title_(title) {}             // NOLINT: list literals
  template <class T>
  requires std::derived_from<T, LMObject> LMSectionedEntry(
      std::shared_ptr<T> object)  // NOLINT: list literals
      : object_(std::move(object)) {}

  const std::optional<std::string>& title() const { return title_; }
  const LMObjectPtr& object() const { return object_; }

 private:
  std::optional<std::string> title_;
  LMObjectPtr object_;
};

using LMSectionedArray = std::vector<LMSectionedEntry>;
