#pragma once

#include <memory>
#include <string_view>

namespace platform {

class Layer;

// What a view class answers as a class: its name and superclass, the layer it is backed by and
// whether it draws its own content. A subclass of View that overrides any of these has its own
// metadata class deriving from its parent's, and answers it from View::metadata().
class ViewClass {
 public:
  static const ViewClass& shared();
  virtual ~ViewClass() = default;

  virtual std::string_view name() const { return "View"; }
  virtual const ViewClass* superclass() const { return nullptr; }
  bool isSubclassOf(const ViewClass& other) const;

  virtual std::shared_ptr<Layer> makeLayer() const;
  // True for classes that override drawRect: they get a backing bitmap.
  virtual bool drawsContent() const { return false; }

 protected:
  ViewClass() = default;
};

}  // namespace platform
