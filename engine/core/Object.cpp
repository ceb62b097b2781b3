/*
 * Empties the Refs of a dying object and hands out increasing instance ids.
 */
#include "engine/core/Object.h"

namespace ih {

Object::~Object() {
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
