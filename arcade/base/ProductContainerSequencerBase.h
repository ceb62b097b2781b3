#pragma once
// The layout of a product container: how many items fit and where each one goes after a change. The
// container on the same object asks it for its capacity and calls Reorder after every pull, use and
// clearing. After reordering, a layout tells the carrier on its object (IStacker) whether it carries
// anything, so a figure can switch to its carrying pose.
#include "engine/core/Component.h"

namespace ih {

class ProductContainerBase;

class IStacker {
 public:
  virtual ~IStacker() = default;
  virtual void SetStackState(ProductContainerBase* container) = 0;
};

class ProductContainerSequencerBase : public Behaviour {
 public:
  // The container on the same object, found on first use.
  ProductContainerBase* container();
  void set_container(ProductContainerBase* c);

  // -1 is unlimited.
  virtual int GetCapacity() { return 0; }
  virtual void SetCapacity(int value) { (void)value; }
  virtual void Reorder() {}

 protected:
  // The carrier on this object, when there is one, is told what the container now holds.
  void NotifyStacker();

 private:
  Ref<ProductContainerBase> mContainer;
};

}  // namespace ih
