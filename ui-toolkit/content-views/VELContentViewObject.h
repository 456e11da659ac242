#pragma once

class VELContentViewClass;

// A model object that names the content view class showing it.
class VELContentViewObject {
 public:
  virtual ~VELContentViewObject() = default;
  virtual const VELContentViewClass& contentViewClass() const = 0;
};
