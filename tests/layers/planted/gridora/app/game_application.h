#pragma once

// Launch sits above play and app: both are below it.
#include "gridora/app/app_manager.h"
#include "gridora/play/play3_scene.h"
