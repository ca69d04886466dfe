#pragma once

#include "engine2d/base/Ref.h"
#include "engine2d/render/Renderer.h"
// Media asking the director.
#include "engine2d/scene/Director.h"
