#pragma once

#include <random>
#include <string>
#include <vector>

#include "engine2d/base/RefPtr.h"
#include "engine2d/base/Value.h"
#include "engine2d/scene/Node.h"

namespace engine2d {

class Texture;

// Particles emitted from the node's origin, read from a property list with the keys of the
// common particle-designer format:
//   maxParticles, duration (-1: for ever), emissionRate (default maxParticles / particleLifespan),
//   particleLifespan(Variance), angle(Variance) in degrees (0 right, 90 up), speed(Variance),
//   sourcePositionVariancex/y, emitterType (0 gravity, 1 radial),
//   gravity mode: gravityx/y, radialAcceleration, radialAccelVariance, tangentialAcceleration,
//     tangentialAccelVariance;
//   radial mode: maxRadius(Variance), minRadius, rotatePerSecond(Variance);
//   startParticleSize(Variance), finishParticleSize(Variance) (-1: the start size),
//   rotationStart(Variance), rotationEnd(Variance) in degrees clockwise,
//   start/finishColor{Red,Green,Blue,Alpha} and start/finishColorVariance{...} from 0 to 1,
//   textureFileName (next to the list, else along the search paths).
// Particles move with the node; blending is the renderer's alpha blending whatever the list's
// blend functions say, and embedded texture data is not read. When its duration is over the
// system stops emitting, and once its last particle has died it removes itself from its parent
// (unless auto-remove is switched off).
class ParticleSystem : public Node {
public:
    // Null when the list is missing or not a particle list.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithDictionary(const ValueMap& dictionary,
                                                const std::string& folder = {});
    ~ParticleSystem() override;

    void stopSystem();
    void resetSystem();
    bool isActive() const { return active_; }
    int getParticleCount() const { return static_cast<int>(particles_.size()); }
    int getTotalParticles() const { return maxParticles_; }
    float getDuration() const { return duration_; }
    float getEmissionRate() const { return emissionRate_; }
    void setAutoRemoveOnFinish(bool remove) { autoRemoveOnFinish_ = remove; }
    Texture* getTexture() const { return texture_.get(); }

    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    struct Range {
        float base = 0;
        float variance = 0;
    };
    struct ColorRange {
        Range r, g, b, a;
    };
    struct Particle {
        Vec2 position;
        Vec2 velocity;
        float radialAccel, tangentialAccel;
        float angle, degreesPerSecond, radius, deltaRadius;  // radial mode
        float color[4], deltaColor[4];
        float size, deltaSize;
        float rotation, deltaRotation;
        float timeToLive;
    };

    ParticleSystem();
    bool initWithDictionary(const ValueMap& dictionary, const std::string& folder);
    float vary(const Range& range);
    void emit();
    void step(Particle& p, float dt) const;

    int maxParticles_ = 0;
    float duration_ = -1;
    float emissionRate_ = 0;
    Range life_, angle_, speed_, startSize_, finishSize_, startSpin_, finishSpin_;
    Range radialAccel_, tangentialAccel_, maxRadius_, rotatePerSecond_;
    float minRadius_ = 0;
    Vec2 positionVariance_;
    Vec2 gravity_;
    bool radialMode_ = false;
    ColorRange startColor_, finishColor_;
    RefPtr<Texture> texture_;

    std::vector<Particle> particles_;
    std::minstd_rand random_;
    float emitCounter_ = 0;
    float elapsed_ = 0;
    bool active_ = true;
    bool autoRemoveOnFinish_ = true;
};

}  // namespace engine2d
