#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loom/LMObject.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Responder.h"

namespace loomtest {

// A row object with a name, compared by identity.
class Row : public LMObject {
 public:
  explicit Row(std::string name) : name(std::move(name)) {}
  static const LMClass& classObject() {
    static const LMClass cls("Row", &LMObject::classObject());
    return cls;
  }
  const LMClass& objectClass() const override { return classObject(); }
  std::string name;
};

// A row of a subclass of Row.
class SpecialRow : public Row {
 public:
  using Row::Row;
  static const LMClass& classObject() {
    static const LMClass cls("SpecialRow", &Row::classObject());
    return cls;
  }
  const LMClass& objectClass() const override { return classObject(); }
};

// Rows equal by name.
class ValueRow : public Row {
 public:
  ValueRow(std::string name, std::size_t hashValue) : Row(std::move(name)), hashValue(hashValue) {}
  bool isEqual(const LMObject& other) const override {
    const auto* row = dynamic_cast<const ValueRow*>(&other);
    return row != nullptr && row->name == name;
  }
  std::size_t hash() const override { return hashValue; }
  std::size_t hashValue;
};

inline std::shared_ptr<Row> row(const std::string& name) {
  return std::make_shared<Row>(name);
}

inline std::string nameOf(const LMObjectPtr& object) {
  const auto* found = dynamic_cast<const Row*>(object.get());
  return found ? found->name : "?";
}

// Each section of a table or collection model as "header|footer:row,row," (a missing title
// shows as "-").
template <class Model>
std::vector<std::string> describe(const Model& model) {
  std::vector<std::string> out;
  for (const auto& section : model.sections()) {
    std::string text =
        section->headerTitle().value_or("-") + "|" + section->footerTitle().value_or("-") + ":";
    for (const auto& object : section->rows()) text += nameOf(object) + ",";
    out.push_back(text);
  }
  return out;
}

// A test cell class (of the table or collection kind) with a name; it may ask for
// per-object-class reuse.
template <class CellClassKind>
class NamedCellClass : public CellClassKind {
 public:
  NamedCellClass(const char* name, std::optional<bool> appends) : name_(name), appends_(appends) {}
  std::string_view name() const override { return name_; }
  std::optional<bool> shouldAppendObjectClassToReuseIdentifier() const override { return appends_; }

 private:
  const char* name_;
  std::optional<bool> appends_;
};

// The cell side (LMCell or LMCollectionViewCell) of a test cell: it records the names of the
// objects it is given.
template <class CellKind>
class ObjectRecorder : public CellKind {
 public:
  bool shouldUpdateCellWithObject(const LMObjectPtr& object) override {
    shown.push_back(nameOf(object));
    return true;
  }
  std::vector<std::string> shown;
};

// A screen that records the actions it is sent.
class Screen : public platform::Responder, public std::enable_shared_from_this<Screen> {
 public:
  void touched() { calls.push_back("touched"); }
  bool tappedObject(const LMObjectPtr& object) {
    calls.push_back("tappedObject " + nameOf(object));
    return tapAnswer;
  }
  int tappedRow(const LMObjectPtr& object, platform::IndexPath path) {
    calls.push_back("tappedRow " + nameOf(object) + " " + path.description());
    return tapAnswer ? 256 : 0;
  }
  void navigated(const LMObjectPtr& object, platform::IndexPath path) {
    calls.push_back("navigated " + nameOf(object) + " " + path.description());
  }
  void detailed(const LMObjectPtr& object, platform::IndexPath path) {
    calls.push_back("detailed " + nameOf(object) + " " + path.description());
  }

  bool tapAnswer = false;
  std::vector<std::string> calls;

 protected:
  std::shared_ptr<platform::Responder> responderPointer() override { return shared_from_this(); }
};

// A target of another class: it answers none of Screen's methods.
class OtherTarget : public platform::Responder, public std::enable_shared_from_this<OtherTarget> {
 protected:
  std::shared_ptr<platform::Responder> responderPointer() override { return shared_from_this(); }
};

}  // namespace loomtest
