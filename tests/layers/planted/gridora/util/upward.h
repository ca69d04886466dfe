#pragma once

// A utility that reaches up into ui.
#include "gridora/ui/zt_layer.h"
