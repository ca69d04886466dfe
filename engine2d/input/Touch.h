#pragma once

#include "engine2d/base/Geometry.h"
#include "engine2d/base/Ref.h"

namespace engine2d {

// One finger on the screen, in design coordinates.
class Touch : public Ref {
public:
    static Touch* create(int id, const Vec2& location) {
        return autoreleased(new Touch(id, location), true);
    }

    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }

    // A new position of the same finger.
    void moveTo(const Vec2& location) {
        previous_ = location_;
        location_ = location;
    }

private:
    Touch(int id, const Vec2& location)
        : id_(id), location_(location), previous_(location), start_(location) {}

    int id_;
    Vec2 location_;
    Vec2 previous_;
    Vec2 start_;
};

}  // namespace engine2d
