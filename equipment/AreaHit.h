#pragma once
// What a blast and a ground slam share: the bodies caught while the area gathers, each kept once however
// many of its colliders enter (or re-enter), and the throw that ends it.
#include <vector>

#include "engine/core/Object.h"

namespace ih {

class Rigidbody;

namespace area_hit {

// Keeps `body` unless it is already caught.
void Catch(std::vector<Ref<Rigidbody>>& caught, Rigidbody* body);
// Throws every caught body still there upwards with a random tumble, hits its health with `damage` at the
// new velocity, and empties the list.
void ThrowAndHit(std::vector<Ref<Rigidbody>>& caught, float upKick, float spinKick, float damage);

}  // namespace area_hit
}  // namespace ih
