/*
 * Computes volume, centroid and inertia for single shapes and merges them into one body's centre
 * of mass and principal moments. Inertia stays per unit mass throughout, so volume serves only as
 * the weight when CombineMass merges parts. HullMass integrates over the hull's faces and falls
 * back to the bounding box when there is no usable volume. CombineMass needs the common centre
 * first, then sums the inertias about it, and finally turns the frame to the principal axes.
 */
#include "engine/physics/MassProperties.h"

#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>

namespace ih {
namespace {

constexpr btScalar kPi = btScalar(3.14159265358979);

btMatrix3x3 Diagonal(btScalar x, btScalar y, btScalar z) { return btMatrix3x3(x, 0, 0, 0, y, 0, 0, 0, z); }

btMatrix3x3 Outer(const btVector3& a, const btVector3& b) {
  return btMatrix3x3(a.x() * b.x(), a.x() * b.y(), a.x() * b.z(), a.y() * b.x(), a.y() * b.y(), a.y() * b.z(),
                     a.z() * b.x(), a.z() * b.y(), a.z() * b.z());
}

btMatrix3x3 Scaled(const btMatrix3x3& m, btScalar s) {
  return btMatrix3x3(m[0] * s, m[1] * s, m[2] * s);
}

btMatrix3x3 Sum(const btMatrix3x3& a, const btMatrix3x3& b) { return btMatrix3x3(a[0] + b[0], a[1] + b[1], a[2] + b[2]); }

// Inertia contribution of a point mass at offset d (parallel axis).
btMatrix3x3 Shift(const btVector3& d) {
  // |d|^2 on the diagonal minus the outer product: d = (2, 0, 0) gives (0, 4, 4), as moving along
  // x adds nothing about x.
  btScalar dd = d.length2();
  return Sum(Diagonal(dd, dd, dd), Scaled(Outer(d, d), -1));
}

ShapeMass BoundsMass(const btVector3* points, int count) {
  // Reads the first point unconditionally, so `count` must be at least 1.
  btVector3 lo = points[0], hi = points[0];
  for (int i = 1; i < count; ++i) {
    lo.setMin(points[i]);
    hi.setMax(points[i]);
  }
  btVector3 size = hi - lo;
  const btScalar minThickness = btScalar(1e-3);
  // Gives a flat or single-point input some volume, so that it still has weight among other parts:
  // 2 x 0 x 2 becomes 2 x 0.001 x 2.
  size.setMax(btVector3(minThickness, minThickness, minThickness));
  ShapeMass m = BoxMass(size);
  m.centroid = (lo + hi) * btScalar(0.5);
  return m;
}

}  // namespace

ShapeMass BoxMass(const btVector3& size) {
  btScalar x2 = size.x() * size.x(), y2 = size.y() * size.y(), z2 = size.z() * size.z();
  ShapeMass m;
  m.volume = size.x() * size.y() * size.z();
  // Takes full side lengths, hence the 12; a unit cube gets 1/6 on each axis.
  m.inertia = Diagonal((y2 + z2) / 12, (x2 + z2) / 12, (x2 + y2) / 12);
  return m;
}

ShapeMass SphereMass(btScalar radius) {
  btScalar i = btScalar(0.4) * radius * radius;
  ShapeMass m;
  m.volume = btScalar(4) / 3 * kPi * radius * radius * radius;
  m.inertia = Diagonal(i, i, i);
  return m;
}

ShapeMass CapsuleMass(btScalar radius, btScalar cylinderLength, int axis) {
  btScalar r = radius, r2 = r * r, len = cylinderLength;
  btScalar cylinder = kPi * r2 * len;
  btScalar caps = btScalar(4) / 3 * kPi * r2 * r;
  btScalar volume = cylinder + caps;
  ShapeMass m;
  m.volume = volume;
  // A zero radius has no volume to divide by; the default identity inertia stays.
  if (volume <= 0) return m;
  // The cylinder's and caps' shares of the mass; the two caps together make one sphere. For r =
  // 0.5 and length 1 they are 0.6 and 0.4.
  btScalar mc = cylinder / volume, ms = caps / volume;
  btScalar axial = mc * r2 / 2 + ms * btScalar(0.4) * r2;
  // The cap term moves each half-sphere out to its end of the cylinder. The 3/8 comes from a
  // half-sphere's centroid, which is 3/8 r beyond its flat face. With r = 0.5 and length 1 this is
  // 0.6 * 0.1458 + 0.4 * 0.5375 = 0.3025.
  btScalar across = mc * (3 * r2 + len * len) / 12 +
                    ms * (btScalar(0.4) * r2 + len * len / 4 + btScalar(3) / 8 * len * r);
  btVector3 d(across, across, across);
  d[axis] = axial;
  m.inertia = Diagonal(d.x(), d.y(), d.z());
  return m;
}

ShapeMass HullMass(const btVector3* points, int count) {
  // Guards the reads of points[0] below; the result has zero volume and zero inertia.
  if (count <= 0) return BoxMass(btVector3(0, 0, 0));
  btConvexHullComputer hull;
  // The stride is the whole btVector3, which is wider than its three coordinates; the two zeros
  // ask for no shrinking.
  hull.compute(&points[0].x(), sizeof(btVector3), count, 0, 0);

  // Integrate over tetrahedra from a reference point inside the hull to each face triangle.
  btVector3 ref(0, 0, 0);
  // The vertex average keeps the tetrahedra small when the hull is far from the origin, which
  // would otherwise cost float precision.
  for (int i = 0; i < hull.vertices.size(); ++i) ref += hull.vertices[i];
  if (hull.vertices.size() > 0) ref /= btScalar(hull.vertices.size());

  btScalar volume = 0;
  btVector3 moment(0, 0, 0);
  btMatrix3x3 cov = Diagonal(0, 0, 0);
  for (int f = 0; f < hull.faces.size(); ++f) {
    const btConvexHullComputer::Edge* start = &hull.edges[hull.faces[f]];
    int a = start->getSourceVertex();
    const btConvexHullComputer::Edge* e = start->getNextEdgeOfFace();
    int b = e->getSourceVertex();
    // Splits the face into a fan around its first vertex: corners 0, 1, 2, 3 give (0, 1, 2) and
    // (0, 2, 3). It stops when the next edge leads back to `a`, so a triangle takes one pass.
    while (e->getTargetVertex() != a && e != start) {
      int c = e->getTargetVertex();
      btVector3 pa = hull.vertices[a] - ref, pb = hull.vertices[b] - ref, pc = hull.vertices[c] - ref;
      // Six times the signed volume of the tetrahedron. Its fourth corner is `ref`, the local
      // origin, so it drops out of the sums below: the centroid is s / 4, which makes the first
      // moment six / 6 * s / 4.
      btScalar six = pa.dot(pb.cross(pc));
      volume += six / 6;
      btVector3 s = pa + pb + pc;
      moment += s * (six / 24);
      btMatrix3x3 sum = Sum(Sum(Outer(pa, pa), Outer(pb, pb)), Sum(Outer(pc, pc), Outer(s, s)));
      cov = Sum(cov, Scaled(sum, six / 120));
      b = c;
      e = e->getNextEdgeOfFace();
    }
  }
  if (volume < 0) {  // faces wound the other way round
    volume = -volume;
    moment = -moment;
    cov = Scaled(cov, -1);
  }

  btVector3 lo = points[0], hi = points[0];
  for (int i = 1; i < count; ++i) {
    lo.setMin(points[i]);
    hi.setMax(points[i]);
  }
  btVector3 extent = hi - lo;
  btScalar largest = std::max({extent.x(), extent.y(), extent.z()});
  // Relative to the cube of the largest extent, so the test does not depend on scale: a hull 2
  // across needs more than 8e-6. The negated comparison also sends a NaN volume to the fallback.
  if (!(volume > btScalar(1e-6) * largest * largest * largest) || !std::isfinite(volume)) {
    return BoundsMass(points, count);
  }

  btVector3 c = moment / volume;
  cov = Sum(cov, Scaled(Outer(c, c), -volume));  // about the centroid
  btScalar tr = cov[0][0] + cov[1][1] + cov[2][2];
  ShapeMass m;
  m.volume = volume;
  m.centroid = ref + c;
  // The moment about x needs y^2 + z^2, which is the trace minus the x^2 term; the same holds for
  // the other axes. Dividing by volume makes it per unit mass.
  m.inertia = Scaled(Sum(Diagonal(tr, tr, tr), Scaled(cov, -1)), 1 / volume);
  return m;
}

BodyMass CombineMass(std::span<const MassPart> parts) {
  BodyMass out;
  out.frame.setIdentity();
  if (parts.empty()) {
    // A unit cube's moment, (1 + 1) / 12.
    btScalar i = btScalar(1) / 6;
    out.inertia = btVector3(i, i, i);
    return out;
  }
  btScalar volume = 0;
  for (const MassPart& p : parts) volume += std::max<btScalar>(p.mass.volume, 0);
  auto weight = [&](const MassPart& p) {
    // The weights add up to 1, which keeps the result per unit mass. When no part has volume they
    // count equally, avoiding a division by zero.
    return volume > 0 ? std::max<btScalar>(p.mass.volume, 0) / volume : btScalar(1) / btScalar(parts.size());
  };

  btVector3 com(0, 0, 0);
  for (const MassPart& p : parts) com += p.local(p.mass.centroid) * weight(p);

  btMatrix3x3 inertia = Diagonal(0, 0, 0);
  for (const MassPart& p : parts) {
    const btMatrix3x3& r = p.local.getBasis();
    // Turns the part's tensor from its own axes into the body's; the offset is added afterwards,
    // in body space.
    btMatrix3x3 rotated = r * p.mass.inertia * r.transpose();
    btVector3 d = p.local(p.mass.centroid) - com;
    inertia = Sum(inertia, Scaled(Sum(rotated, Shift(d)), weight(p)));
  }

  btMatrix3x3 rot = btMatrix3x3::getIdentity();
  btScalar off = std::max({std::fabs(inertia[0][1]), std::fabs(inertia[0][2]), std::fabs(inertia[1][2])});
  btScalar diag = std::max({inertia[0][0], inertia[1][1], inertia[2][2]});
  // Leave already-aligned tensors alone so a lone axis-aligned shape keeps an identity frame.
  if (off > btScalar(1e-6) * diag) inertia.diagonalize(rot, btScalar(1e-7), 32);
  // diagonalize leaves the principal moments on the diagonal of `inertia` and their axes in `rot`.
  // When it is skipped, `rot` is still the identity.
  out.frame = btTransform(rot, com);
  out.inertia = btVector3(inertia[0][0], inertia[1][1], inertia[2][2]);
  return out;
}

}  // namespace ih
