#pragma once

#include <memory>
#include <optional>
#include <string>

#include "loom/LMObject.h"

// Marks the end of a section in a sectioned array; its title becomes the section's footer. A
// footer without a title is ignored.
class LMTableViewModelFooter : public LMObject {
 public:
  explicit LMTableViewModelFooter(std::optional<std::string> title) : title_(std::move(title)) {}
  static std::shared_ptr<LMTableViewModelFooter> footerWithTitle(std::optional<std::string> title);

  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }

  const std::optional<std::string>& title() const { return title_; }

 private:
  std::optional<std::string> title_;
};
