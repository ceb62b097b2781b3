/*
 * Implements the heavier parts of the math types: turning vectors and quaternions, building and
 * inverting matrices, evaluating keyed curves and drawing random numbers. Vector turning goes
 * through Quaternion::AngleAxis, and the quaternion blends share SlerpUnclamped or end in
 * normalized(). Degenerate input such as zero lengths, parallel directions or an empty curve takes
 * an explicit branch instead of dividing by zero. Angles are in degrees at the quaternion
 * interface and in radians in Vector3::RotateTowards. The Random functions share one process-wide
 * generator and a draw counter, both restarted by InitState.
 */
#include <algorithm>
#include <cmath>

#include "engine/math/AnimationCurve.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"

namespace ih {

// ---- Vector3 -------------------------------------------------------------------------------------

Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float maxRadians, float maxMagnitude) {
  // Direction and length move separately, each under its own limit. From (1,0,0) towards (0,0,2)
  // with a quarter of pi and 0.5, the direction turns 45 degrees and the length becomes 1.5,
  // giving about (1.06, 0, 1.06).
  float curMag = current.magnitude();
  float tgtMag = target.magnitude();
  // A vector this short has no usable direction, so the step is a straight line.
  if (curMag < 1e-6f || tgtMag < 1e-6f) return MoveTowards(current, target, maxMagnitude);
  Vector3 a = current / curMag;
  Vector3 b = target / tgtMag;
  Vector3 axis = Cross(a, b);
  float axisLen = axis.magnitude();
  // atan2 of sine and cosine stays accurate near 0 and 180 degrees, where acos of the dot product
  // does not.
  float angle = std::atan2(axisLen, Dot(a, b));
  float mag = Mathf::MoveTowards(curMag, tgtMag, maxMagnitude);
  // Returning target itself, once the length has arrived too, lets callers compare for equality; b
  // * mag could be a rounding step off.
  if (angle <= maxRadians) return mag == tgtMag ? target : b * mag;
  // Nearly opposite vectors give a cross product too short to trust (or to normalise): any
  // perpendicular axis turns the right way. Nearly equal ones keep theirs, it points at the target.
  if (axisLen == 0.f || (axisLen < 1e-4f && Dot(a, b) < 0.f)) {
    // Up is no help when a itself is nearly vertical, since their cross product would vanish;
    // right takes over there.
    axis = Cross(a, std::fabs(a.y) < 0.99f ? Vector3::up() : Vector3::right());
    axisLen = axis.magnitude();
  }
  return Quaternion::AngleAxis(maxRadians * Mathf::Rad2Deg, axis / axisLen) * a * mag;
}

// Turns by the fraction t of the angle and changes length by the same fraction: halfway from
// (1,0,0) to (0,3,0) is 45 degrees round with length 2, about (1.41, 1.41, 0).
Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t) {
  t = Mathf::Clamp01(t);
  float am = a.magnitude(), bm = b.magnitude();
  if (am < 1e-6f || bm < 1e-6f) return Lerp(a, b, t);
  float angle = Angle(a, b) * Mathf::Deg2Rad;
  return RotateTowards(a, b, angle * t, std::fabs(bm - am) * t);
}

// ---- Quaternion ----------------------------------------------------------------------------------

Quaternion Quaternion::normalized() const {
  // A quaternion of almost no length holds no rotation and becomes identity, so blends that cancel
  // out still return a unit value.
  float m = std::sqrt(x * x + y * y + z * z + w * w);
  if (m < 1e-12f) return identity();
  return {x / m, y / m, z / m, w / m};
}

// Uses half the angle because a quaternion acts on a vector from both sides: 90 degrees about y is
// (0, 0.707, 0, 0.707). The axis may have any length; one that normalises to zero gives identity.
Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  Vector3 n = axis.normalized();
  if (n.sqrMagnitude() == 0.f) return identity();
  float h = degrees * Mathf::Deg2Rad * 0.5f;
  float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  float hx = xDeg * Mathf::Deg2Rad * 0.5f, hy = yDeg * Mathf::Deg2Rad * 0.5f, hz = zDeg * Mathf::Deg2Rad * 0.5f;
  Quaternion qx{std::sin(hx), 0, 0, std::cos(hx)};
  Quaternion qy{0, std::sin(hy), 0, std::cos(hy)};
  Quaternion qz{0, 0, std::sin(hz), std::cos(hz)};
  // The rightmost factor acts first. eulerAngles() reads its angles from this same order, so the
  // two must change together.
  return qy * qx * qz;  // z first, then x, then y
}

static float WrapDegrees(float d) {
  // fmod keeps the sign of its input, so -390 becomes -30 and then 330.
  d = std::fmod(d, 360.f);
  if (d < 0.f) d += 360.f;
  // A tiny negative angle plus 360 rounds to exactly 360 in float; this brings it back to 0 and
  // keeps the range half open.
  if (d >= 360.f) d -= 360.f;
  return d + 0.f;  // no -0 in saved or shown angles
}

// Inverse of Euler(), with angles in [0, 360). Pitch comes from a cosine that is never negative,
// so it lies within 90 degrees of level: a pitch of -30 is returned as 330. Other triples for the
// same rotation come back in this form.
Vector3 Quaternion::eulerAngles() const {
  Quaternion q = normalized();
  // Elements of R = Ry·Rx·Rz that the angles are read from.
  float m00 = 1.f - 2.f * (q.y * q.y + q.z * q.z);
  float m01 = 2.f * (q.x * q.y - q.w * q.z);
  float m02 = 2.f * (q.x * q.z + q.w * q.y);
  float m12 = 2.f * (q.y * q.z - q.w * q.x);
  float m20 = 2.f * (q.x * q.z - q.w * q.y);
  float m21 = 2.f * (q.y * q.z + q.w * q.x);
  float m22 = 1.f - 2.f * (q.x * q.x + q.y * q.y);
  // m02 and m22 are sin(yaw) and cos(yaw), both scaled by cos(pitch), so their length is
  // cos(pitch) whatever the yaw.
  float cosX = std::sqrt(m02 * m02 + m22 * m22);
  float ax = std::atan2(-m12, cosX);
  float ay, az;
  if (cosX > 1e-6f) {
    ay = std::atan2(m02, m22);
    // Roll from Ry(-y)·R = Rx·Rz rather than from elements scaled by cos(pitch): near the pole
    // yaw is noisy, and this lets roll absorb the noise so the angles still rebuild R.
    float sy = std::sin(ay), cy = std::cos(ay);
    // The two arguments are sin(roll) and cos(roll), with yaw already taken out.
    az = std::atan2(sy * m21 - cy * m01, cy * m00 - sy * m20);
  } else {
    // Straight up or down, yaw and roll turn about the same axis; all of it goes to yaw.
    ay = std::atan2(-m20, m00);
    az = 0.f;
  }
  return {WrapDegrees(ax * Mathf::Rad2Deg), WrapDegrees(ay * Mathf::Rad2Deg), WrapDegrees(az * Mathf::Rad2Deg)};
}

// Expects three perpendicular unit vectors. Each branch first computes a component that is large,
// as s / 4, and divides by s for the others, so the divisor stays well away from zero. Half a turn
// about y has the diagonal (-1, 1, -1) and trace -1: the m11 branch gets s = 4, y = 1 and w = 0,
// where the trace formula would divide by zero.
static Quaternion FromBasis(Vector3 r, Vector3 u, Vector3 f) {
  // Columns r, u, f of a rotation matrix.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  if (trace > 0.f) {
    float s = std::sqrt(trace + 1.f) * 2.f;
    q.w = 0.25f * s;
    q.x = (m21 - m12) / s;
    q.y = (m02 - m20) / s;
    q.z = (m10 - m01) / s;
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.f + m00 - m11 - m22) * 2.f;
    q.w = (m21 - m12) / s;
    q.x = 0.25f * s;
    q.y = (m01 + m10) / s;
    q.z = (m02 + m20) / s;
  } else if (m11 > m22) {
    float s = std::sqrt(1.f + m11 - m00 - m22) * 2.f;
    q.w = (m02 - m20) / s;
    q.x = (m01 + m10) / s;
    q.y = 0.25f * s;
    q.z = (m12 + m21) / s;
  } else {
    float s = std::sqrt(1.f + m22 - m00 - m11) * 2.f;
    q.w = (m10 - m01) / s;
    q.x = (m02 + m20) / s;
    q.y = (m12 + m21) / s;
    q.z = 0.25f * s;
  }
  return q.normalized();
}

// Turns +z onto forward and +y as near to up as that allows. up is only a hint: the real up axis
// is rebuilt from forward and right, so it need be neither perpendicular nor of unit length.
Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.normalized();
  if (f.sqrMagnitude() == 0.f) return identity();
  Vector3 r = Vector3::Cross(up, f);
  // A zero up ends here as well, because its cross product is zero too.
  if (r.sqrMagnitude() < 1e-10f) {
    // forward parallel to up: pick any right axis perpendicular to forward
    r = Vector3::Cross(std::fabs(f.z) < 0.99f ? Vector3::forward() : Vector3::right(), f);
    // Keeps right on the same side for both poles. With up = +y, looking up first gives right = -x
    // and is flipped to +x, while looking down gives +x at once, so both are plain pitches.
    if (Vector3::Dot(up, f) > 0.f) r = -r;
  }
  r = r.normalized();
  Vector3 u = Vector3::Cross(f, r);
  return FromBasis(r, u, f);
}

// The shortest turn from one direction to the other; lengths do not matter.
Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = from.normalized(), b = to.normalized();
  float d = Vector3::Dot(a, b);
  if (d >= 1.f - 1e-6f) return identity();
  // For opposite directions both the cross product and 1 + d vanish, so the formula below has no
  // axis to offer. Any perpendicular axis will do for the half turn; up replaces right when a lies
  // along x.
  if (d <= -1.f + 1e-6f) {
    Vector3 axis = Vector3::Cross(Vector3::right(), a);
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
    return AngleAxis(180.f, axis);
  }
  Vector3 c = Vector3::Cross(a, b);
  // The cross product has length sin(angle), and sin / (1 + cos) is tan(angle / 2), so normalising
  // gives the half-angle quaternion without trigonometry. From x to y this is (0, 0, 1, 1),
  // normalised to 90 degrees about z.
  return Quaternion{c.x, c.y, c.z, 1.f + d}.normalized();
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
  // From the relative rotation with atan2: acos of the dot product loses everything under ~0.05°.
  Quaternion r = Inverse(a.normalized()) * b.normalized();
  float s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  // q and -q are the same rotation; dropping the sign of w picks the shorter way, so the result
  // lies in 0 to 180 degrees.
  return 2.f * std::atan2(s, std::fabs(r.w)) * Mathf::Rad2Deg;
}

// Expects unit quaternions. t outside 0 to 1 carries on along the same arc: t = 2 towards a
// rotation 30 degrees away ends 60 degrees from a.
Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b0, float t) {
  Quaternion b = b0;
  float d = Dot(a, b);
  // A negative dot product means b is the far one of its two equal forms; negating it takes the
  // short way round.
  if (d < 0.f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Here sin(theta) nears zero and the division below loses precision. The rotations are under
  // about 4 degrees apart, where a normalised straight blend is practically the same.
  if (d > 0.9995f) {
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
  }
  float theta = std::acos(d);
  float s = std::sin(theta);
  float wa = std::sin((1.f - t) * theta) / s, wb = std::sin(t * theta) / s;
  return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

// Follows the same path as Slerp but not at a constant angular speed, without the trigonometry.
// The sign flip matters here too: halfway between q and -q the plain blend would be zero.
Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b0, float t) {
  t = Mathf::Clamp01(t);
  Quaternion b = Dot(a, b0) < 0.f ? Quaternion{-b0.x, -b0.y, -b0.z, -b0.w} : b0;
  return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
      .normalized();
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
  float angle = Angle(from, to);
  // The target itself, not a slerp that may land on -to or an ulp off.
  if (angle == 0.f || maxDegrees >= angle) return to;
  // angle is not zero here, so the division is defined. With 30 degrees allowed out of 90, t is
  // 1/3; a negative maxDegrees turns away from the target.
  return SlerpUnclamped(from, to, maxDegrees / angle);
}

// ---- Matrix4x4 -----------------------------------------------------------------------------------

Matrix4x4 Matrix4x4::TRS(Vector3 t, const Quaternion& q, Vector3 s) {
  // The first index of m is the column: columns 0 to 2 are the rotated axes, each times its scale,
  // and column 3 is the translation. A point is thus scaled, then rotated, then moved: scale 2 on
  // x and t.x = 5 take x = 1 to 7. q must be of unit length, as it is not normalised here.
  Matrix4x4 r;
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  r.m[0][0] = (1.f - 2.f * (yy + zz)) * s.x;
  r.m[0][1] = 2.f * (xy + wz) * s.x;
  r.m[0][2] = 2.f * (xz - wy) * s.x;
  r.m[0][3] = 0;
  r.m[1][0] = 2.f * (xy - wz) * s.y;
  r.m[1][1] = (1.f - 2.f * (xx + zz)) * s.y;
  r.m[1][2] = 2.f * (yz + wx) * s.y;
  r.m[1][3] = 0;
  r.m[2][0] = 2.f * (xz + wy) * s.z;
  r.m[2][1] = 2.f * (yz - wx) * s.z;
  r.m[2][2] = (1.f - 2.f * (xx + yy)) * s.z;
  r.m[2][3] = 0;
  r.m[3][0] = t.x;
  r.m[3][1] = t.y;
  r.m[3][2] = t.z;
  r.m[3][3] = 1;
  return r;
}

// (A * B) applied to a point applies B first, then A. The result is built in a separate matrix
// because each element needs a whole row and column of the untouched inputs.
Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[k][row] * o.m[c][k];
      r.m[c][row] = s;
    }
  return r;
}

Vector3 Matrix4x4::MultiplyPoint4(Vector3 p, float* wOut) const {
  float x = m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0];
  float y = m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1];
  float z = m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2];
  float w = m[0][3] * p.x + m[1][3] * p.y + m[2][3] * p.z + m[3][3];
  // The caller gets w as it was before the division, since the returned point no longer shows its
  // sign or whether it was zero.
  if (wOut) *wOut = w;
  // With w = 0 there is nothing to divide by, and the undivided coordinates are returned.
  if (w != 0.f) return {x / w, y / w, z / w};
  return {x, y, z};
}

Matrix4x4 Matrix4x4::inverse() const {
  // General 4×4 inverse by cofactors.
  const float* a = data();
  // Filled with the adjugate, still to be divided by the determinant. The formulas hold for row or
  // column order alike, because the inverse of a transpose is the transpose of the inverse.
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Reuses four cofactors already computed above, so the determinant costs only four more
  // products.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Matrix4x4 r;
  // A matrix this close to singular yields a default-constructed result instead of huge values.
  // The limit is on the determinant, which shrinks with the cube of a uniform scale: a scale of
  // 1e-7 gives 1e-21 and counts as singular.
  if (std::fabs(det) < 1e-20f) return r;
  float id = 1.f / det;
  float* o = &r.m[0][0];
  for (int i = 0; i < 16; ++i) o[i] = inv[i] * id;
  return r;
}

// ---- AnimationCurve ------------------------------------------------------------------------------

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  // Designer data need not list keys in order.
  std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

// Equal slopes at both ends reduce the cubic in Evaluate to a straight line: from (0, 0) to (2,
// 10) the slope is 5 and time 1 gives 5. Two keys at one time get slope 0 rather than a division
// by zero.
AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.f;
  return AnimationCurve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}

// Flat tangents at both ends give the blend 3s² - 2s³, so a quarter of the way through the time
// about 0.156 of the change is done.
AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
  return AnimationCurve({{t0, v, 0, 0}, {t1, v, 0, 0}});
}

// Keeps keys_ sorted by time, which Evaluate depends on. A key at an existing time goes before the
// old one: the curve then runs up to the new key and continues from the old one, whose value is
// returned at that exact time.
void AnimationCurve::AddKey(Keyframe k) {
  auto it = keys_.begin();
  while (it != keys_.end() && it->time < k.time) ++it;
  keys_.insert(it, k);
}

float AnimationCurve::Evaluate(float t) const {
  // An empty curve is 0, and outside its keys a curve holds its first or last value; it does not
  // extrapolate.
  if (keys_.empty()) return 0.f;
  if (t <= keys_.front().time) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  // k0.time <= t < k1.time, so a key's own time evaluates to that key, stepped or not.
  size_t i = 1;
  while (keys_[i].time <= t) ++i;
  const Keyframe& k0 = keys_[i - 1];
  const Keyframe& k1 = keys_[i];
  // Positive even when keys share a time, because the search leaves k0.time <= t < k1.time.
  float dt = k1.time - k0.time;
  if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;  // stepped key
  float s = (t - k0.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  // Cubic Hermite weights over s from 0 to 1. Tangents are slopes per unit of time, so they are
  // multiplied by dt to match s.
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

// ---- Random --------------------------------------------------------------------------------------

namespace {
// Advances x as well as returning a mixed value, so repeated calls on one variable give a
// sequence.
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
// The same sequence in every process until something seeds it: the game seeds it from --seed or the
// clock, and a test that does not seed still plays the same every run, however loaded the machine.
constexpr uint64_t kDefaultSeed = 0x1D2A7C5Bull;
// Built on first use, so a draw made while other statics are being initialised still finds a
// seeded generator.
Rng& Global() {
  static Rng g(kDefaultSeed);
  return g;
}
// Counts calls to Random since the last InitState, not steps of the generator: an integer Range
// with no room, such as (5, 5), adds one but consumes nothing.
uint64_t gDraws = 0;
}  // namespace

Rng::Rng(uint64_t seed) { Seed(seed); }
void Rng::Seed(uint64_t seed) {
  // Spreads one seed over both state words. They cannot both be zero, as two steps of SplitMix
  // yield different values; an all-zero state would make NextU64 return 0 forever.
  uint64_t x = seed;
  s_[0] = SplitMix(x);
  s_[1] = SplitMix(x);
}
uint64_t Rng::NextU64() {
  uint64_t s1 = s_[0];
  const uint64_t s0 = s_[1];
  s_[0] = s0;
  s1 ^= s1 << 23;
  s_[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
  return s_[1] + s0;
}
int Rng::Next(int minInclusive, int maxExclusive) {
  // An empty or reversed range gives its lower bound and leaves the generator where it was.
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened before subtracting, as the difference of two ints may not fit an int. Next(1, 7) has a
  // span of 6 and yields 1 to 6.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // In 64 bits: min + offset overflows int for spans wider than INT_MAX.
  return static_cast<int>(minInclusive + static_cast<int64_t>(NextU64() % span));
}
// Takes the top 24 bits, as many as a float holds exactly, and divides by the largest such number,
// so both 0 and 1 can come out.
float Rng::NextFloat01() { return static_cast<float>(NextU64() >> 40) / static_cast<float>((1u << 24) - 1); }

// Restarts sequence and counter together, so drawCount() tells how far the calls have gone since
// this seed.
void Random::InitState(uint64_t seed) {
  Global().Seed(seed);
  gDraws = 0;
}
uint64_t Random::NextU64() {
  ++gDraws;
  return Global().NextU64();
}
float Random::value() {
  ++gDraws;
  return Global().NextFloat01();
}
// Lerp stays within [min, max] and hits max on value() == 1, where min + (max - min) * v can round past it.
float Random::Range(float min, float max) { return Mathf::LerpUnclamped(min, max, value()); }
// max is exclusive here, while the float version can return its max.
int Random::Range(int min, int max) {
  ++gDraws;
  return Global().Next(min, max);
}
uint64_t Random::drawCount() { return gDraws; }

}  // namespace ih
