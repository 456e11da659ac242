#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/ui/Responder.h"

// A method of a target's class, named without the target: it is sent to whatever target the
// owner holds, and only a target of the method's class (or a subclass) answers it. The method
// takes the leading ones of Args it wants (none, the first, the first two, ...); what it returns
// becomes a flag (true when non-zero), a void method gives none.
template <class... Args>
class LMSelector {
 public:
  LMSelector() = default;

  template <class Target, class Result, class... Params>
  LMSelector(Result (Target::*method)(Params...))  // NOLINT: converts like a selector literal
      : answers_(&isA<Target>), call_(bind<Target, Result, sizeof...(Params)>(method)) {
    static_assert(sizeof...(Params) <= sizeof...(Args), "the method takes too many arguments");
  }

  template <class Target, class Result, class... Params>
  LMSelector(Result (Target::*method)(Params...) const)  // NOLINT: converts like a selector literal
      : answers_(&isA<Target>), call_(bind<const Target, Result, sizeof...(Params)>(method)) {
    static_assert(sizeof...(Params) <= sizeof...(Args), "the method takes too many arguments");
  }

  explicit operator bool() const { return static_cast<bool>(call_); }

  // Whether the target is of the method's class.
  bool isAnsweredBy(const platform::Responder& target) const {
    return answers_ != nullptr && answers_(target);
  }

  // Sends the method to a target that answers it (a programming error otherwise).
  std::optional<bool> send(platform::Responder& target, Args... args) const {
    return call_(target, std::forward<Args>(args)...);
  }

 private:
  template <class Target>
  static bool isA(const platform::Responder& target) {
    return dynamic_cast<const Target*>(&target) != nullptr;
  }

  using Call = std::function<std::optional<bool>(platform::Responder&, Args...)>;

  // Calls the method on the target, as a Receiver, with the leading Taken of the arguments.
  template <class Receiver, class Result, std::size_t Taken, class Method>
  static Call bind(Method method) {
    return [method](platform::Responder& target, Args... args) {
      auto& receiver = dynamic_cast<Receiver&>(target);
      return invoke<Result>(
          [&](auto&&... taken) {
            return (receiver.*method)(std::forward<decltype(taken)>(taken)...);
          },
          std::forward_as_tuple(std::forward<Args>(args)...), std::make_index_sequence<Taken>{});
    };
  }

  template <class Result, class Method, class Tuple, std::size_t... I>
  static std::optional<bool> invoke(Method&& method, Tuple&& args, std::index_sequence<I...>) {
    if constexpr (std::is_void_v<Result>) {
      method(std::get<I>(std::forward<Tuple>(args))...);
      return std::nullopt;
    } else {
      return static_cast<bool>(method(std::get<I>(std::forward<Tuple>(args))...));
    }
  }

  bool (*answers_)(const platform::Responder&) = nullptr;
  Call call_;
};
