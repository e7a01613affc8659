#pragma once

#include <sys/resource.h>

// What the start installs before any window: the look-preset sidecar, without which holding the viewer's
// reset button cannot keep the clip's look to bring it back.
void installPlayerHooks();

// Start-up, event loop and shut-down of ZarnPlayer; answers the exit status.
int zarnPlayerMain(int argc, char** argv);

// The soft open-file limit to set: 10240 when the current one is lower and the hard limit allows it,
// else the current one (a higher limit is never lowered).
rlim_t playerOpenFileLimit(rlim_t current, rlim_t hardLimit);
