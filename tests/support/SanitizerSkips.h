#pragma once
// The whole main window drawn on an X display takes minutes under AddressSanitizer, past a case's time
// limit: such cases are left to the normal pass, like the OpenGL suites on Xvfb. The window's offscreen
// cases still run under the sanitizers.

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#define PELLIX_SKIP_WINDOW_ON_DISPLAY() GTEST_SKIP() << "the whole window is drawn too slowly under the sanitizers"
#else
#define PELLIX_SKIP_WINDOW_ON_DISPLAY() static_cast<void>(0)
#endif
