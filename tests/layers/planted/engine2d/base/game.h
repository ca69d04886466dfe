#pragma once

// The engine reaching into the game.
#include "gridora/util/ztutils.h"
