#pragma once

#include "apps/desktop/desktop_options.h"

namespace gridora::desktop {

// The whole desktop game with options: the engine's folders, the host and its toasts, the
// application, and then a window or a screenshot run. The exit status of the process.
int runDesktop(const DesktopOptions& options);

// What the game says when it cannot open a window.
extern const char* const kNoDisplayMessage;

}  // namespace gridora::desktop
