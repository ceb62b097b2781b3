#pragma once
// The framework's scene and collection helpers in one include.
#include "arcade/base/AnimatorExtensions.h"
#include "arcade/base/BehaviourExtensions.h"
#include "arcade/base/ComponentExtensions.h"
#include "arcade/base/ListExtensions.h"
#include "arcade/base/NavMeshExtensions.h"
#include "arcade/base/SceneObjectExtensions.h"
#include "arcade/base/TransformExtensions.h"
#include "arcade/base/VectorExtensions.h"
