#pragma once
#include "arcade/base/AllocaterInteractorBase.h"

namespace ih {

class AllocaterInteractor : public AllocaterInteractorBase {};

}  // namespace ih
