#pragma once

// Every include here is allowed: its own layer, lower layers, engine2d, the standard library.
#include <string>

#include "engine2d/scene/Node.h"
#include "gridora/host/host_calls.h"
#include "gridora/ui/zt_layer.h"
#include "gridora/util/ztutils.h"
