#pragma once

namespace pellix::bench {

// The viewer's side of the gestures bench, in the child process the bench starts on its display.
int runGesturesChild(int argc, char** argv);

} // namespace pellix::bench
