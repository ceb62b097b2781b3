#include "engine/nav/NavGeometry.h"

namespace ih {

void CollectRenderMeshes(GameObject&, bool, const NavSourceFilter&, NavGeometry&) {}
void CollectColliders(GameObject&, bool, const NavSourceFilter&, NavGeometry&) {}

}  // namespace ih
