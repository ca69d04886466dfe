#pragma once

#include <vector>

// A board engine that reaches into the engine layer.
#include "engine2d/base/Ref.h"
