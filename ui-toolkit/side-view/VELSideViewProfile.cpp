/*
 * Implements construction and the debug text of a side-view profile. Strings and image pointers
 * arrive by value and are moved along into the fields, so a caller that passes temporaries pays
 * for no extra string copies.
 */
#include "ui-toolkit/side-view/VELSideViewProfile.h"

#include <cstdio>

VELSideViewProfile::VELSideViewProfile(std::string profileID, std::string displayName,
                                       std::string email,
                                       std::shared_ptr<const platform::Image> image,
                                       std::shared_ptr<const platform::Image> backgroundImage)
    : profileID_(std::move(profileID)),
      displayName_(std::move(displayName)),
      email_(std::move(email)),
      image_(std::move(image)),
      backgroundImage_(std::move(backgroundImage)) {}

std::shared_ptr<VELSideViewProfile> VELSideViewProfile::sideViewProfileWithID(
    std::string profileID, std::string displayName, std::string email,
    std::shared_ptr<const platform::Image> image,
    std::shared_ptr<const platform::Image> backgroundImage) {
  return std::make_shared<VELSideViewProfile>(std::move(profileID), std::move(displayName),
                                              std::move(email), std::move(image),
                                              std::move(backgroundImage));
}

std::string VELSideViewProfile::description() const {
  // Room for the pointer text; a 64-bit address written as 0x and 16 digits takes 19 bytes with
  // its terminator. A longer form would be cut short, not overrun the buffer.
  char address[32];
  std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
  // Uses the virtual getter, so a subclass that overrides the email shows its own value here.
  return "<VELSideViewProfile: " + std::string(address) +
         "> {\n  email: " + sideViewProfileEmail() + "\n}";
}
