/*
 * Declares a stateless interface through which callers reach a state's views, frames, header
 * visibility and wrappers; VELUINavigationState implements all of it and owns the data behind it.
 */
#pragma once

#include <functional>
#include <memory>

#include "platform/gfx/Rect.h"
#include "platform/ui/View.h"

// Declaring the name is enough, since wrappers are used here only through shared_ptr.
class VELUIViewControllerWrapper;

// The navigation state that currently shows a screen, as the screen's wrapper sees it: the
// views and the geometry of the container, and the header's visibility.
class VELUINavigationStateDelegate {
 public:
  using ViewPointer = std::shared_ptr<platform::View>;
  using WrapperPointer = std::shared_ptr<VELUIViewControllerWrapper>;
  using Rect = platform::Rect;

  virtual ~VELUINavigationStateDelegate() = default;

  virtual ViewPointer view() const = 0;
  virtual ViewPointer headerView() = 0;
  virtual ViewPointer footerView() = 0;
  virtual Rect containerBounds() const = 0;
  virtual Rect viewport() = 0;
  virtual Rect maxViewport() = 0;
  virtual Rect frameForView() = 0;
  virtual Rect frameForHeaderView() = 0;
  virtual Rect frameForFooterView() = 0;
  virtual Rect frameForOffscreenView() = 0;
  virtual Rect frameForOffscreenHeaderView() = 0;
  virtual Rect frameForOffscreenFooterView() = 0;
  // An empty std::function throws when called, so an implementation must test `completion` before
  // invoking it.
  virtual void setHeaderViewHidden(bool hidden, bool animated, double duration,
                                   std::function<void(bool finished)> completion) = 0;
  // VELUINavigationState only records the flag here: no animation runs and no completion is
  // reported.
  virtual void hintHeaderViewHidden(bool hidden) = 0;
  virtual void statusBarStyleDidChange() = 0;

  // In VELUINavigationState these getters return references to its own members, so a later setter
  // call changes what a held reference shows; copy the pointer to keep the earlier wrapper alive.
  virtual const WrapperPointer& initiatingControllerWrapper() const = 0;
  virtual void setInitiatingControllerWrapper(WrapperPointer wrapper) = 0;
  virtual const WrapperPointer& viewControllerWrapper() const = 0;
  virtual void setViewControllerWrapper(WrapperPointer wrapper) = 0;
  virtual const WrapperPointer& headerControllerWrapper() const = 0;
  virtual void setHeaderControllerWrapper(WrapperPointer wrapper) = 0;
  virtual const WrapperPointer& footerControllerWrapper() const = 0;
  virtual void setFooterControllerWrapper(WrapperPointer wrapper) = 0;
};
