#pragma once

#include <any>
#include <map>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

namespace platform {

// A named message with an optional sender and a dictionary of user info. The sender is kept as
// an address for identity (observers filter on it) together with its type, so that an observer
// can read it back as what it is and nothing else.
class Notification {
 public:
  using UserInfo = std::map<std::string, std::any>;

  explicit Notification(std::string name, UserInfo userInfo = {});
  template <class T>
  Notification(std::string name, const T* sender, UserInfo userInfo = {})
      : Notification(std::move(name), std::move(userInfo)) {
    sender_ = sender;
    senderType_ = typeid(std::remove_cv_t<T>);
  }

  const std::string& name() const { return name_; }
  // The sender's address, or null when there is none.
  const void* sender() const { return sender_; }
  // The sender when it was posted as a T, else null.
  template <class T>
  const T* senderAs() const {
    return sender_ && senderType_ == typeid(std::remove_cv_t<T>) ? static_cast<const T*>(sender_)
                                                                 : nullptr;
  }

  const UserInfo& userInfo() const { return userInfo_; }
  // The user-info value under key when it holds a T, else null.
  template <class T>
  const T* userInfoValue(const std::string& key) const {
    const auto it = userInfo_.find(key);
    return it == userInfo_.end() ? nullptr : std::any_cast<T>(&it->second);
  }

 private:
  std::string name_;
  const void* sender_ = nullptr;
  std::type_index senderType_ = typeid(void);
  UserInfo userInfo_;
};

}  // namespace platform
