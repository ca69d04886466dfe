#include "engine2d/base/Geometry.h"

#include <algorithm>
#include <cmath>

namespace engine2d {

float Vec2::length() const {
    return std::hypot(x, y);
}

Rect Rect::intersection(const Rect& o) const {
    const float minX = std::max(getMinX(), o.getMinX());
    const float minY = std::max(getMinY(), o.getMinY());
    const float maxX = std::min(getMaxX(), o.getMaxX());
    const float maxY = std::min(getMaxY(), o.getMaxY());
    if (maxX < minX || maxY < minY) {
        return {};
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

Rect Rect::unionWith(const Rect& o) const {
    const float minX = std::min(getMinX(), o.getMinX());
    const float minY = std::min(getMinY(), o.getMinY());
    const float maxX = std::max(getMaxX(), o.getMaxX());
    const float maxY = std::max(getMaxY(), o.getMaxY());
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace engine2d
