#pragma once
// The framework's scene and collection helpers in one include. AnimatorExtensions and
// NavMeshExtensions join this set once the engine has animators and navigation agents.
#include "arcade/base/BehaviourExtensions.h"
#include "arcade/base/ComponentExtensions.h"
#include "arcade/base/ListExtensions.h"
#include "arcade/base/SceneObjectExtensions.h"
#include "arcade/base/TransformExtensions.h"
#include "arcade/base/VectorExtensions.h"
