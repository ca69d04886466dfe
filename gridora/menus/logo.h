#pragma once

#include <cstdint>

#include "gridora/ui/zt_layer.h"

namespace engine2d {
class Scene;
}  // namespace engine2d

namespace gridora {

// The maker's logo for about three seconds, while the door to the game-data server opens; then
// the title, or now and then the more-games page.
class Logo : public ZtLayer {
public:
    static constexpr float kTickSeconds = 1.0F;
    // The tick (counted from 0) on which the logo moves on.
    static constexpr int32_t kLeaveTick = 2;
    static constexpr float kLeaveSeconds = 0.5F;

    // A new engine scene holding a new Logo, registered as the main layer.
    static engine2d::Scene* scene();
    static Logo* create();
    ~Logo() override;
    Logo(const Logo&) = delete;
    Logo& operator=(const Logo&) = delete;

    void timer(float dt);
    int32_t getTicks() const { return m_ticks; }

protected:
    Logo();
    bool init() override;

private:
    void leave();

    int32_t m_ticks = 0;
};

}  // namespace gridora
