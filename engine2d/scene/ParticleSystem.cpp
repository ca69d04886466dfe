#include "engine2d/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine2d/media/Texture.h"
#include "engine2d/platform/FileUtils.h"
#include "engine2d/render/Renderer.h"

namespace engine2d {

namespace {

// No real effect needs more; bounds what an edited list can ask for.
constexpr int kMaxParticles = 10000;

float number(const ValueMap& map, const char* key, float fallback = 0) {
    auto it = map.find(key);
    if (it == map.end()) {
        return fallback;
    }
    float v = it->second.asFloat();
    return std::isfinite(v) ? v : fallback;
}

float radians(float degrees) {
    return degrees * std::numbers::pi_v<float> / 180.0f;
}

// Successive systems start from different seeds, so that effects shown together differ.
unsigned int nextSeed() {
    static unsigned int seed = 1;
    return seed++;
}

}  // namespace

ParticleSystem::ParticleSystem() : random_(nextSeed()) {}

ParticleSystem::~ParticleSystem() = default;

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    std::string path = FileUtils::getInstance()->fullPathForFilename(plistFile);
    if (path.empty()) {
        return nullptr;
    }
    return createWithDictionary(FileUtils::getInstance()->getValueMapFromFile(path),
                                path.substr(0, path.rfind('/') + 1));
}

ParticleSystem* ParticleSystem::createWithDictionary(const ValueMap& dictionary,
                                                     const std::string& folder) {
    auto* system = new ParticleSystem();
    return autoreleased(system, system->initWithDictionary(dictionary, folder));
}

bool ParticleSystem::initWithDictionary(const ValueMap& d, const std::string& folder) {
    if (d.find("maxParticles") == d.end()) {
        return false;
    }
    maxParticles_ = std::clamp(static_cast<int>(number(d, "maxParticles")), 0, kMaxParticles);
    duration_ = number(d, "duration", -1);
    life_ = {std::max(0.0f, number(d, "particleLifespan")), number(d, "particleLifespanVariance")};
    angle_ = {number(d, "angle"), number(d, "angleVariance")};
    speed_ = {number(d, "speed"), number(d, "speedVariance")};
    positionVariance_ =
        Vec2(number(d, "sourcePositionVariancex"), number(d, "sourcePositionVariancey"));
    radialMode_ = static_cast<int>(number(d, "emitterType")) == 1;
    gravity_ = Vec2(number(d, "gravityx"), number(d, "gravityy"));
    radialAccel_ = {number(d, "radialAcceleration"), number(d, "radialAccelVariance")};
    tangentialAccel_ = {number(d, "tangentialAcceleration"), number(d, "tangentialAccelVariance")};
    maxRadius_ = {number(d, "maxRadius"), number(d, "maxRadiusVariance")};
    minRadius_ = number(d, "minRadius");
    rotatePerSecond_ = {number(d, "rotatePerSecond"), number(d, "rotatePerSecondVariance")};
    startSize_ = {number(d, "startParticleSize"), number(d, "startParticleSizeVariance")};
    finishSize_ = {number(d, "finishParticleSize", -1), number(d, "finishParticleSizeVariance")};
    startSpin_ = {number(d, "rotationStart"), number(d, "rotationStartVariance")};
    finishSpin_ = {number(d, "rotationEnd"), number(d, "rotationEndVariance")};
    auto colour = [&d](const std::string& prefix, const std::string& variance) {
        auto range = [&](const char* channel) {
            return Range{number(d, (prefix + channel).c_str()),
                         number(d, (variance + channel).c_str())};
        };
        return ColorRange{range("Red"), range("Green"), range("Blue"), range("Alpha")};
    };
    startColor_ = colour("startColor", "startColorVariance");
    finishColor_ = colour("finishColor", "finishColorVariance");
    float rate = number(d, "emissionRate", 0);
    emissionRate_ = rate > 0         ? rate
                    : life_.base > 0 ? static_cast<float>(maxParticles_) / life_.base
                                     : 0;

    if (auto it = d.find("textureFileName"); it != d.end() && !it->second.asString().empty()) {
        const std::string name = it->second.asString();
        TextureCache* cache = TextureCache::getInstance();
        Texture* texture = name.find("..") == std::string::npos && !FileUtils::isAbsolutePath(name)
                               ? cache->addImage(folder + name)
                               : nullptr;
        texture_ = texture != nullptr ? texture : cache->addImage(name);
    }
    particles_.reserve(static_cast<size_t>(maxParticles_));
    scheduleUpdate();
    return true;
}

float ParticleSystem::vary(const Range& range) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    return range.base + range.variance * unit(random_);
}

void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0;
}

void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    particles_.clear();
    markDrawnStateChanged();
}

void ParticleSystem::emit() {
    Particle p{};
    p.timeToLive = std::max(0.0f, vary(life_));
    if (p.timeToLive <= 0) {
        return;
    }
    p.position = Vec2(positionVariance_.x * std::uniform_real_distribution<float>(-1, 1)(random_),
                      positionVariance_.y * std::uniform_real_distribution<float>(-1, 1)(random_));
    const float startColor[4] = {vary(startColor_.r), vary(startColor_.g), vary(startColor_.b),
                                 vary(startColor_.a)};
    const float endColor[4] = {vary(finishColor_.r), vary(finishColor_.g), vary(finishColor_.b),
                               vary(finishColor_.a)};
    for (int i = 0; i < 4; ++i) {
        p.color[i] = std::clamp(startColor[i], 0.0f, 1.0f);
        p.deltaColor[i] = (std::clamp(endColor[i], 0.0f, 1.0f) - p.color[i]) / p.timeToLive;
    }
    p.size = std::max(0.0f, vary(startSize_));
    float endSize = finishSize_.base < 0 ? p.size : std::max(0.0f, vary(finishSize_));
    p.deltaSize = (endSize - p.size) / p.timeToLive;
    p.rotation = vary(startSpin_);
    p.deltaRotation = (vary(finishSpin_) - p.rotation) / p.timeToLive;
    float direction = radians(vary(angle_));
    if (radialMode_) {
        p.radius = vary(maxRadius_);
        p.deltaRadius = (minRadius_ - p.radius) / p.timeToLive;
        p.angle = direction;
        p.degreesPerSecond = radians(vary(rotatePerSecond_));
    } else {
        float speed = vary(speed_);
        p.velocity = Vec2(std::cos(direction), std::sin(direction)) * speed;
        p.radialAccel = vary(radialAccel_);
        p.tangentialAccel = vary(tangentialAccel_);
    }
    particles_.push_back(p);
}

void ParticleSystem::step(Particle& p, float dt) const {
    if (radialMode_) {
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        p.position = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
    } else {
        Vec2 radial;
        if (p.position.x != 0 || p.position.y != 0) {
            radial = p.position / p.position.length();
        }
        Vec2 tangential(-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel);
        p.velocity += (radial * p.radialAccel + tangential + gravity_) * dt;
        p.position += p.velocity * dt;
    }
    for (int i = 0; i < 4; ++i) {
        p.color[i] = std::clamp(p.color[i] + p.deltaColor[i] * dt, 0.0f, 1.0f);
    }
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

void ParticleSystem::update(float dt) {
    // Living particles move, fade and die with every step.
    if (!particles_.empty()) {
        markDrawnStateChanged();
    }
    if (active_ && emissionRate_ > 0) {
        const float interval = 1.0f / emissionRate_;
        emitCounter_ += dt;
        while (static_cast<int>(particles_.size()) < maxParticles_ && emitCounter_ > interval) {
            emit();
            emitCounter_ -= interval;
        }
        if (static_cast<int>(particles_.size()) >= maxParticles_) {
            emitCounter_ = std::min(emitCounter_, interval);
        }
        elapsed_ += dt;
        if (duration_ >= 0 && elapsed_ >= duration_) {
            stopSystem();
        }
    }
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        step(p, dt);
        ++i;
    }
    if (!particles_.empty()) {
        markDrawnStateChanged();
    }
    if (!active_ && particles_.empty() && autoRemoveOnFinish_ && getParent() != nullptr) {
        removeFromParentAndCleanup(true);  // the frame update holds this node until it returns
    }
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (particles_.empty()) {
        return;
    }
    Texture::collectReleased(renderer);
    QuadCommand quad;
    if (texture_) {
        quad.texture = texture_->handleFor(renderer);
        if (!quad.texture) {
            return;
        }
        quad.source = Rect(0, 0, static_cast<float>(texture_->getPixelsWide()),
                           static_cast<float>(texture_->getPixelsHigh()));
    }
    const float opacity = getDisplayedOpacity() / 255.0f;
    for (const Particle& p : particles_) {
        if (p.size <= 0) {
            continue;
        }
        quad.local = Rect(-p.size / 2, -p.size / 2, p.size, p.size);
        quad.transform = nodeToWorld * AffineTransform::translation(p.position.x, p.position.y);
        if (p.rotation != 0) {
            quad.transform = quad.transform * AffineTransform::rotation(p.rotation);
        }
        quad.color =
            Color4B(static_cast<uint8_t>(p.color[0] * 255), static_cast<uint8_t>(p.color[1] * 255),
                    static_cast<uint8_t>(p.color[2] * 255),
                    static_cast<uint8_t>(p.color[3] * opacity * 255));
        renderer.drawQuad(quad);
    }
}

}  // namespace engine2d
