#pragma once

namespace platform {

// Proof that the caller is T (or a friend of T). A class whose objects must be made by its own
// create() takes a PassKey<T> in its public constructor: std::make_shared can reach the
// constructor, but only T can make the key.
//
//   class Thing : public std::enable_shared_from_this<Thing> {
//    public:
//     static std::shared_ptr<Thing> create() {
//       return std::make_shared<Thing>(platform::PassKey<Thing>());
//     }
//     explicit Thing(platform::PassKey<Thing>);
//   };
template <class T>
class PassKey {
  friend T;
  PassKey() = default;  // private, and a class with a declared constructor is no aggregate

 public:
  PassKey(const PassKey&) = default;
  PassKey& operator=(const PassKey&) = delete;
};

}  // namespace platform
