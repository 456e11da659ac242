/*
 * Defines a section whose title is optional and fixed at construction.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

// A titled group of side-view items.
class VELSideViewSection {
 public:
  VELSideViewSection() = default;
  explicit VELSideViewSection(std::optional<std::string> title) : title_(std::move(title)) {}
  virtual ~VELSideViewSection() = default;
  static std::shared_ptr<VELSideViewSection> sideViewSectionWithTitle(
      std::optional<std::string> title) {
    return std::make_shared<VELSideViewSection>(std::move(title));
  }
  // Virtual, so a subclass can compute its title. An empty optional means no title, as opposed to
  // a title without characters.
  virtual const std::optional<std::string>& title() const { return title_; }

 private:
  std::optional<std::string> title_;
};
