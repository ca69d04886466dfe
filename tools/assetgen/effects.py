"""raw/stone_finish.plist: the burst of sparks on each stone of a completed line.

The property list uses the usual particle-designer keys; these are all the keys it holds
(sizes in design units, times in seconds, angles in degrees, colours 0..1):

  emitterType                 0 = gravity mode (the only mode used)
  maxParticles                particles alive at most; emission rate = maxParticles / particleLifespan
  duration                    seconds the emitter emits (-1 would be endless); the system may
                              remove itself once the last particle has died
  particleLifespan, particleLifespanVariance
  angle, angleVariance        direction of the initial velocity (90 = up)
  speed, speedVariance        initial speed
  gravityx, gravityy          constant acceleration
  radialAcceleration, radialAccelVariance, tangentialAcceleration, tangentialAccelVariance
  sourcePositionx, sourcePositiony            emitter offset (the scene places the system)
  sourcePositionVariancex, sourcePositionVariancey
  startParticleSize, startParticleSizeVariance, finishParticleSize, finishParticleSizeVariance
  rotationStart, rotationStartVariance, rotationEnd, rotationEndVariance
  startColorRed/Green/Blue/Alpha, startColorVarianceRed/Green/Blue/Alpha
  finishColorRed/Green/Blue/Alpha, finishColorVarianceRed/Green/Blue/Alpha
  blendFuncSource, blendFuncDestination       GL blend factors: 770 (source alpha) and 1 (one),
                                              additive blending
  textureFileName             the particle picture, resolved through the resource search paths
                              like every other picture ("game/stone_spark.png" lives in
                              gfx/game/small)
"""

import os

from texts import write_plist

STONE_FINISH = [
    ("emitterType", 0),
    ("maxParticles", 48),
    ("duration", 0.35),
    ("particleLifespan", 0.7),
    ("particleLifespanVariance", 0.25),
    ("angle", 90.0),
    ("angleVariance", 180.0),
    ("speed", 110.0),
    ("speedVariance", 45.0),
    ("gravityx", 0.0),
    ("gravityy", -160.0),
    ("radialAcceleration", 0.0),
    ("radialAccelVariance", 0.0),
    ("tangentialAcceleration", 0.0),
    ("tangentialAccelVariance", 0.0),
    ("sourcePositionx", 0.0),
    ("sourcePositiony", 0.0),
    ("sourcePositionVariancex", 8.0),
    ("sourcePositionVariancey", 8.0),
    ("startParticleSize", 20.0),
    ("startParticleSizeVariance", 8.0),
    ("finishParticleSize", 4.0),
    ("finishParticleSizeVariance", 2.0),
    ("rotationStart", 0.0),
    ("rotationStartVariance", 0.0),
    ("rotationEnd", 0.0),
    ("rotationEndVariance", 0.0),
    ("startColorRed", 1.0),
    ("startColorGreen", 0.82),
    ("startColorBlue", 0.3),
    ("startColorAlpha", 1.0),
    ("startColorVarianceRed", 0.0),
    ("startColorVarianceGreen", 0.12),
    ("startColorVarianceBlue", 0.12),
    ("startColorVarianceAlpha", 0.0),
    ("finishColorRed", 1.0),
    ("finishColorGreen", 0.45),
    ("finishColorBlue", 0.35),
    ("finishColorAlpha", 0.0),
    ("finishColorVarianceRed", 0.0),
    ("finishColorVarianceGreen", 0.0),
    ("finishColorVarianceBlue", 0.0),
    ("finishColorVarianceAlpha", 0.0),
    ("blendFuncSource", 770),
    ("blendFuncDestination", 1),
    ("textureFileName", "game/stone_spark.png"),
]


def write(out):
    write_plist(os.path.join(out, "raw", "stone_finish.plist"), STONE_FINISH)
