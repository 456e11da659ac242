#pragma once

#include <string>
#include <string_view>

// The class of a model object as the loom sees it: a name and a superclass, so that actions and
// cell mappings registered for a class also serve its subclasses. One shared instance per class.
class LMClass {
 public:
  LMClass(std::string name, const LMClass* superclass);
  LMClass(const LMClass&) = delete;
  LMClass& operator=(const LMClass&) = delete;

  const std::string& name() const { return name_; }
  const LMClass* superclass() const { return superclass_; }
  // True for the class itself and every class below it.
  bool isSubclassOf(const LMClass& other) const;

 private:
  std::string name_;
  const LMClass* superclass_;
};
