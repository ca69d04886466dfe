#pragma once

// The test driver in the library itself.
#include "engine2d/testing/Driver.h"
