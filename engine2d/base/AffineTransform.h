#pragma once

#include "engine2d/base/Geometry.h"

namespace engine2d {

// A 2D affine map: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1;
    float tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static constexpr AffineTransform scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Clockwise by `degrees`, the engine's rotation sense.
    static AffineTransform rotation(float degrees);

    constexpr Vec2 apply(const Vec2& p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
    }
    // The rectangle that holds the transformed corners of `r`.
    Rect apply(const Rect& r) const;

    // (this * other)(p) == this(other(p)): `other` is applied first.
    constexpr AffineTransform operator*(const AffineTransform& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    // The inverse map. A degenerate transform (a node scaled to zero) maps every point to NaN,
    // which no rectangle contains, so nothing hits such a node.
    AffineTransform inverse() const;

    constexpr bool operator==(const AffineTransform&) const = default;
};

}  // namespace engine2d
