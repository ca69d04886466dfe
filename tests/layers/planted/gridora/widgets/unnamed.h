#pragma once

// A folder the order does not name.
#include "gridora/ui/zt_layer.h"
