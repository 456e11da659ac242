#pragma once

class VELErrorContentViewObject;

// Hears of taps on an error row's try-again button.
class VELErrorContentViewObjectDelegate {
 public:
  virtual ~VELErrorContentViewObjectDelegate() = default;
  virtual void tryAgainButtonWasTappedForObject(VELErrorContentViewObject& object) = 0;
};
