/*
 * Stores name and user info; the header's sender constructor delegates here.
 */
#include "platform/core/Notification.h"

namespace platform {

Notification::Notification(std::string name, UserInfo userInfo)
    : name_(std::move(name)), userInfo_(std::move(userInfo)) {}

}  // namespace platform
