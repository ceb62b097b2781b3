#include "engine/core/Object.h"

#include <new>

namespace ih {

namespace {
struct FreeBlock {
  FreeBlock* next;
};
static_assert(sizeof(detail::ControlBlock) >= sizeof(FreeBlock));
// Per thread, so a block made on a loader thread and freed on the main one needs no lock.
thread_local FreeBlock* gFreeBlocks = nullptr;
}  // namespace

void* detail::ControlBlock::operator new(std::size_t size) {
  if (size == sizeof(ControlBlock) && gFreeBlocks) {
    FreeBlock* b = gFreeBlocks;
    gFreeBlocks = b->next;
    return b;
  }
  return ::operator new(size);
}

void detail::ControlBlock::operator delete(void* p, std::size_t size) {
  if (size != sizeof(ControlBlock)) {
    ::operator delete(p);
    return;
  }
  auto* b = static_cast<FreeBlock*>(p);
  b->next = gFreeBlocks;
  gFreeBlocks = b;
}

Object::~Object() { DetachControl(); }

void Object::DetachControl() {
  if (cb_) {
    cb_->object = nullptr;
    if (--cb_->refs == 0) delete cb_;
    cb_ = nullptr;
  }
}

uint64_t Object::NextId() {
  static uint64_t next = 1;
  return next++;
}

}  // namespace ih
