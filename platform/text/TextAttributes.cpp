/*
 * Holds attributes in a shared, copy-on-write map: lookups, comparison and description read it
 * directly, while set, remove and addEntries go through mutableEntries, which first gives the
 * object a map of its own if others may hold the current one. Copying a TextAttributes therefore
 * costs one reference count, and a change to one copy stays invisible to the rest.
 */
#include "platform/text/TextAttributes.h"

#include "platform/core/Format.h"

namespace platform {
namespace {

// One static map serves all default-made objects, so creating an empty dictionary allocates
// nothing after the first call.
const std::shared_ptr<const TextAttributes::Entries>& emptyEntries() {
  static const auto entries = std::make_shared<const TextAttributes::Entries>();
  return entries;
}

std::string describe(const AttributeValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return v;
        } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, std::int32_t>) {
          return format("%@", v);
        } else if constexpr (std::is_same_v<T, std::vector<WritingDirection>>) {
          std::string text = "(";
          for (std::size_t i = 0; i < v.size(); ++i) {
            text += format(i ? ", %d" : "%d", v[i]);
          }
          return text + ")";
        } else if constexpr (std::is_same_v<T, std::shared_ptr<const RunDelegate>>) {
          // Delegates have no value to print; the address matches how they compare, by identity.
          return format("RunDelegate(%p)", static_cast<const void*>(v.get()));
        } else {
          return v.description();
        }
      },
      value);
}

}  // namespace

TextAttributes::TextAttributes() : entries_(emptyEntries()) {}

TextAttributes::TextAttributes(std::initializer_list<Entries::value_type> entries)
    : entries_(std::make_shared<Entries>(entries)) {}

const AttributeValue* TextAttributes::find(std::string_view name) const {
  const auto it = entries_->find(name);
  return it == entries_->end() ? nullptr : &it->second;
}

TextAttributes::Entries& TextAttributes::mutableEntries() {
  // Copies share the entries; a change goes to an own copy. Entries this object alone holds
  // were made here as non-const objects, so they may be changed in place.
  if (entries_.use_count() == 1 && entries_ != emptyEntries()) {
    // The shared empty map must not reach this cast: it was created const, so writing to it would
    // be undefined.
    return const_cast<Entries&>(*entries_);
  }
  auto own = std::make_shared<Entries>(*entries_);
  Entries& entries = *own;
  // Moving the pointer leaves the map where it is, so the reference taken above stays valid.
  entries_ = std::move(own);
  return entries;
}

void TextAttributes::set(std::string_view name, AttributeValue value) {
  Entries& entries = mutableEntries();
  const auto it = entries.find(name);
  if (it != entries.end()) {
    it->second = std::move(value);
  } else {
    // The key string is built only for a new name; lookups compare the string_view directly.
    entries.emplace(std::string(name), std::move(value));
  }
}

void TextAttributes::remove(std::string_view name) {
  // Leaving early avoids copying a shared map for nothing and guarantees that erase below gets a
  // valid iterator.
  if (!contains(name)) return;
  Entries& entries = mutableEntries();
  entries.erase(entries.find(name));
}

void TextAttributes::addEntries(const TextAttributes& other) {
  if (other.empty()) return;
  if (empty()) {
    // With nothing to merge into, sharing the other map replaces copying it.
    entries_ = other.entries_;
    return;
  }
  Entries& entries = mutableEntries();
  // On a name both hold, the other dictionary's value wins.
  for (const auto& [name, value] : other) entries.insert_or_assign(name, value);
}

bool TextAttributes::operator==(const TextAttributes& other) const {
  // Copies that still share their entries compare equal without walking the map.
  return entries_ == other.entries_ || *entries_ == *other.entries_;
}

std::string TextAttributes::description() const {
  std::string text = "{";
  for (const auto& [name, value] : *entries_) {
    if (text.size() > 1) text += "; ";
    text += name + " = " + describe(value);
  }
  return text + "}";
}

}  // namespace platform
