#pragma once

// A scene reaching up to the launch layer, which is gridora/app/game_application.*.
#include "gridora/app/game_application.h"
