/*
 * Reads 2D frames out of 4x4 matrices and cleans up, tests and splits polygon outlines. frameOf
 * and relativeFrame both end in frameOfLinear, which turns two axis images and an origin into
 * scale, mirror flag and angle. The hull, convexity and triangle code rests on cross, whose sign
 * tells a left turn from a right one. Nothing here keeps state between calls.
 */
#include "engine/physics/detail/Geometry2D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"

namespace qb::phys {

Vec2 rotate(const Vec2& v, float a) {
  const float c = std::cos(a), s = std::sin(a);
  return Vec2(c * v.x - s * v.y, s * v.x + c * v.y);
}

Vec2 Frame2D::applyScaled(const Vec2& p) const {
  // The flip comes before the rotation because the angle is measured with only x mirrored; flipped
  // afterwards, the point would turn the other way.
  const Vec2 m(mirrored ? -p.x : p.x, p.y);
  return rotate(m, angle) + origin;
}

Vec2 Frame2D::apply(const Vec2& p) const { return applyScaled(p * scale); }

namespace {
Frame2D frameOfLinear(const Vec2& ex, const Vec2& ey, const Vec2& origin) {
  Frame2D f;
  f.origin = origin;
  f.scale = Vec2(glm::length(ex), glm::length(ey));
  // A negative determinant means the axes changed handedness. With ex = (-2, 0) and ey = (0, 1) it
  // is -2, so the frame is mirrored with scale (2, 1) and angle 0. Shear has no place in the frame
  // and is lost.
  const float det = ex.x * ey.y - ex.y * ey.x;
  f.mirrored = det < 0.0f;
  // The angle follows the image of the local up axis (mirroring flips only x); fall back to
  // the x axis when y is squashed to nothing.
  if (f.scale.y > 0.0f) f.angle = std::atan2(-ey.x, ey.y);
  else if (f.scale.x > 0.0f) f.angle = f.mirrored ? std::atan2(-ex.y, -ex.x) : std::atan2(ex.y, ex.x);
  return f;
}
}  // namespace

Frame2D frameOfMatrix(const Mat4& m) {
  return frameOfLinear(Vec2(m[0][0], m[0][1]), Vec2(m[1][0], m[1][1]), Vec2(m[3][0], m[3][1]));
}

Frame2D frameOf(const Transform& t) { return frameOfMatrix(t.worldMatrix()); }

// Undoes the pose by subtracting its origin and turning by -angle: for a pose at (1, 0) turned by
// pi/2, a child at (1, 2) lands at (2, 0). The pose's scale and mirror are not used.
Frame2D relativeFrame(const Frame2D& pose, const Mat4& w) {
  const float a = -pose.angle;
  const Vec2 ex = rotate(Vec2(w[0][0], w[0][1]), a);
  const Vec2 ey = rotate(Vec2(w[1][0], w[1][1]), a);
  const Vec2 o = rotate(Vec2(w[3][0], w[3][1]) - pose.origin, a);
  return frameOfLinear(ex, ey, o);
}

float signedArea2(const std::vector<Vec2>& p) {
  float a = 0.0f;
  for (size_t i = 0, n = p.size(); i < n; ++i) {
    const Vec2& u = p[i];
    const Vec2& v = p[(i + 1) % n];
    a += u.x * v.y - v.x * u.y;
  }
  return a;
}

namespace {
float cross(const Vec2& o, const Vec2& a, const Vec2& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}
}  // namespace

std::vector<Vec2> convexHull(std::vector<Vec2> pts, float weld) {
  std::vector<Vec2> uniq;
  // Each point is compared with the points kept so far, so the first of a cluster stays: with weld
  // 1, x = 0, 0.6, 1.2 keeps 0 and 1.2.
  for (const Vec2& p : pts) {
    bool dup = false;
    for (const Vec2& q : uniq)
      if (glm::dot(p - q, p - q) < weld * weld) dup = true;
    if (!dup) uniq.push_back(p);
  }
  if (uniq.size() < 3) return {};
  std::sort(uniq.begin(), uniq.end(), [](const Vec2& a, const Vec2& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  std::vector<Vec2> h(2 * uniq.size());
  size_t k = 0;
  for (const Vec2& p : uniq) {  // lower hull
    while (k >= 2 && cross(h[k - 2], h[k - 1], p) <= 0.0f) --k;
    h[k++] = p;
  }
  // The last sorted point already ends the lower chain, so this walk starts one before it, and t
  // keeps that point from being popped.
  for (size_t i = uniq.size() - 1, t = k + 1; i-- > 0;) {  // upper hull
    const Vec2& p = uniq[i];
    while (k >= t && cross(h[k - 2], h[k - 1], p) <= 0.0f) --k;
    h[k++] = p;
  }
  // The upper chain ends on the starting point again, hence k - 1. Points all on one line leave
  // two here and give an empty hull.
  h.resize(k - 1);
  return h.size() >= 3 ? h : std::vector<Vec2>{};
}

bool isConvex(const std::vector<Vec2>& p) {
  const size_t n = p.size();
  if (n < 3) return false;
  int sign = 0;
  for (size_t i = 0; i < n; ++i) {
    const float c = cross(p[i], p[(i + 1) % n], p[(i + 2) % n]);
    // Flat corners have no say; an outline made only of them ends with sign 0 and is not convex.
    if (c == 0.0f) continue;
    const int s = c > 0.0f ? 1 : -1;
    if (sign == 0) sign = s;
    else if (s != sign) return false;
  }
  return sign != 0;
}

namespace {
bool segmentsCross(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d) {
  const float d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}
// Needs a counter-clockwise triangle. Points on an edge count as inside, so they block an ear.
bool pointInTriangle(const Vec2& p, const Vec2& a, const Vec2& b, const Vec2& c) {
  return cross(a, b, p) >= 0.0f && cross(b, c, p) >= 0.0f && cross(c, a, p) >= 0.0f;
}
}  // namespace

std::vector<std::vector<Vec2>> triangulate(std::vector<Vec2> p) {
  const size_t n0 = p.size();
  if (n0 < 3) return {};
  // A self-crossing outline has no sensible inside.
  for (size_t i = 0; i < n0; ++i)
    for (size_t j = i + 1; j < n0; ++j) {
      if (j == i + 1 || (i == 0 && j == n0 - 1)) continue;
      if (segmentsCross(p[i], p[(i + 1) % n0], p[j], p[(j + 1) % n0])) return {};
    }
  // The ear test takes a positive cross as a convex corner, which holds only for counter-clockwise
  // order.
  if (signedArea2(p) < 0.0f) std::reverse(p.begin(), p.end());
  std::vector<std::vector<Vec2>> tris;
  std::vector<size_t> idx(n0);
  for (size_t i = 0; i < n0; ++i) idx[i] = i;
  size_t guard = 0;
  while (idx.size() > 3 && guard++ < n0 * n0) {
    bool clipped = false;
    const size_t n = idx.size();
    for (size_t i = 0; i < n; ++i) {
      const Vec2& a = p[idx[(i + n - 1) % n]];
      const Vec2& b = p[idx[i]];
      const Vec2& c = p[idx[(i + 1) % n]];
      if (cross(a, b, c) <= 0.0f) continue;  // reflex or flat corner
      bool empty = true;
      for (size_t j = 0; j < n && empty; ++j) {
        const size_t k = idx[j];
        if (k == idx[(i + n - 1) % n] || k == idx[i] || k == idx[(i + 1) % n]) continue;
        if (pointInTriangle(p[k], a, b, c)) empty = false;
      }
      if (!empty) continue;
      tris.push_back({a, b, c});
      idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    if (!clipped) {
      // Only flat corners are left: drop one and go on.
      bool dropped = false;
      for (size_t i = 0; i < n && !dropped; ++i)
        if (cross(p[idx[(i + n - 1) % n]], p[idx[i]], p[idx[(i + 1) % n]]) == 0.0f) {
          idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
          dropped = true;
        }
      if (!dropped) return {};
    }
  }
  if (idx.size() == 3 && cross(p[idx[0]], p[idx[1]], p[idx[2]]) > 0.0f)
    tris.push_back({p[idx[0]], p[idx[1]], p[idx[2]]});
  return tris;
}

std::vector<Vec2> dropNearDuplicates(const std::vector<Vec2>& pts, float weld, bool loop) {
  std::vector<Vec2> out;
  // Measured from the last kept point, so small steps add up until one is kept.
  for (const Vec2& p : pts)
    if (out.empty() || glm::dot(p - out.back(), p - out.back()) >= weld * weld) out.push_back(p);
  if (loop)
    while (out.size() > 1 && glm::dot(out.front() - out.back(), out.front() - out.back()) < weld * weld) out.pop_back();
  return out;
}

std::uint64_t chainKey(const Transform* t, const Transform* stop) {
  std::uint64_t h = 0x51ED270B27E5A9C3ull;
  // Each step folds in the hash so far, so order counts. A null t gives the bare seed, and a stop
  // that is not an ancestor lets the walk run to the root. Addresses go in, so keys hold only
  // within one run.
  for (; t && t != stop; t = t->parent()) {
    h = hashMix(h, reinterpret_cast<std::uintptr_t>(t));
    h = hashMix(h, t->version());
  }
  return h;
}

}  // namespace qb::phys
