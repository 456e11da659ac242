/*
 * Gives string key paths typed access to LayerState fields, so that animations can read and write
 * properties they know only by name. LayerState::value() and setValue() resolve aliases through
 * canonical(), look the path up in one shared table and call the getter or setter found there.
 * Values travel as an AnimationValue variant, and a setter refuses a value of another type and
 * leaves the state as it was. Layer::actionFor() also uses value() to tell which properties can
 * animate.
 */
#include "platform/ui/LayerState.h"

#include <cmath>
#include <functional>
#include <string>
#include <unordered_map>

namespace platform {
namespace {

struct Accessor {
  std::function<AnimationValue(const LayerState&)> get;
  std::function<bool(LayerState&, const AnimationValue&)> set;
};

// Builds the accessor pair for a plain member. The type must match exactly, since get_if does not
// convert between alternatives.
template <class T>
Accessor field(T LayerState::*member) {
  return {[member](const LayerState& s) -> AnimationValue { return s.*member; },
          [member](LayerState& s, const AnimationValue& v) {
            if (const T* value = std::get_if<T>(&v)) {
              s.*member = *value;
              return true;
            }
            return false;
          }};
}

template <class T>
bool assign(T& target, const AnimationValue& v) {
  const T* value = std::get_if<T>(&v);
  if (value) target = *value;
  return value != nullptr;
}

// An unset color reads as clear, so an animation from no color starts out transparent. Writing
// always leaves the optional set, so a color animated to clear does not become unset again.
Accessor optionalColor(std::optional<Color> LayerState::*member) {
  return {[member](const LayerState& s) -> AnimationValue {
            return (s.*member).value_or(Color::clear());
          },
          [member](LayerState& s, const AnimationValue& v) {
            Color color;
            if (!assign(color, v)) return false;
            s.*member = color;
            return true;
          }};
}

// Length of the transformed x axis, which rotation about z does not alter: m11 = 0 and m12 = 2
// still give 2. For an uneven scale this reports the x factor only.
float transformScale(const Transform3D& t) {
  return std::sqrt(t.m11 * t.m11 + t.m12 * t.m12);
}

// Built once on first use and then shared. Its keys are string literals, so the string_views stay
// valid. A property left out, such as hidden, contents or shadowPath, counts as not animatable;
// adding a key here also makes Layer's setter for it animate implicitly.
const std::unordered_map<std::string_view, Accessor>& accessors() {
  static const std::unordered_map<std::string_view, Accessor> table = {
      {"bounds", field(&LayerState::bounds)},
      {"bounds.size",
       {[](const LayerState& s) -> AnimationValue { return s.bounds.size; },
        [](LayerState& s, const AnimationValue& v) { return assign(s.bounds.size, v); }}},
      {"bounds.origin",
       {[](const LayerState& s) -> AnimationValue { return s.bounds.origin; },
        [](LayerState& s, const AnimationValue& v) { return assign(s.bounds.origin, v); }}},
      {"position", field(&LayerState::position)},
      {"position.x",
       {[](const LayerState& s) -> AnimationValue { return s.position.x; },
        [](LayerState& s, const AnimationValue& v) { return assign(s.position.x, v); }}},
      {"position.y",
       {[](const LayerState& s) -> AnimationValue { return s.position.y; },
        [](LayerState& s, const AnimationValue& v) { return assign(s.position.y, v); }}},
      {"anchorPoint", field(&LayerState::anchorPoint)},
      {"zPosition", field(&LayerState::zPosition)},
      {"transform", field(&LayerState::transform)},
      // Sub-paths replace the transform by a pure scale or rotation about z.
      {"transform.scale",
       {[](const LayerState& s) -> AnimationValue { return transformScale(s.transform); },
        [](LayerState& s, const AnimationValue& v) {
          float scale = 1;
          if (!assign(scale, v)) return false;
          s.transform = Transform3D::scale(scale, scale, 1);
          return true;
        }}},
      {"transform.rotation.z",
       {[](const LayerState& s) -> AnimationValue {
          // The angle comes from where the x axis points, in radians within -pi to pi: m11 = 0 and
          // m12 = 1 give about 1.571. Full turns are lost, so an angle of 2 pi reads back as about
          // 0.
          return std::atan2(s.transform.m12, s.transform.m11);
        },
        [](LayerState& s, const AnimationValue& v) {
          float angle = 0;
          if (!assign(angle, v)) return false;
          s.transform = Transform3D::rotation(angle, 0, 0, 1);
          return true;
        }}},
      {"opacity", field(&LayerState::opacity)},
      {"backgroundColor", optionalColor(&LayerState::backgroundColor)},
      {"cornerRadius", field(&LayerState::cornerRadius)},
      {"borderWidth", field(&LayerState::borderWidth)},
      {"borderColor", field(&LayerState::borderColor)},
      {"shadowColor", field(&LayerState::shadowColor)},
      {"shadowOffset", field(&LayerState::shadowOffset)},
      {"shadowRadius", field(&LayerState::shadowRadius)},
      {"shadowOpacity", field(&LayerState::shadowOpacity)},
      {"fillColor", optionalColor(&LayerState::fillColor)},
      {"strokeColor", optionalColor(&LayerState::strokeColor)},
      {"lineWidth", field(&LayerState::lineWidth)},
      {"strokeStart", field(&LayerState::strokeStart)},
      {"strokeEnd", field(&LayerState::strokeEnd)},
  };
  return table;
}

// Rotation without an axis means rotation about z; other paths pass unchanged.
std::string_view canonical(std::string_view keyPath) {
  if (keyPath == "transform.rotation") return "transform.rotation.z";
  return keyPath;
}

}  // namespace

std::optional<AnimationValue> LayerState::value(std::string_view keyPath) const {
  const auto& table = accessors();
  const auto it = table.find(canonical(keyPath));
  if (it == table.end()) return std::nullopt;
  return it->second.get(*this);
}

// Returns false, with the state untouched, both for an unknown key path and for a value of the
// wrong type.
bool LayerState::setValue(std::string_view keyPath, const AnimationValue& value) {
  const auto& table = accessors();
  const auto it = table.find(canonical(keyPath));
  return it != table.end() && it->second.set(*this, value);
}

}  // namespace platform
