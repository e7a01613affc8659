// SIGINT and SIGTERM as a quit of the application's event loop: a program without a window to close
// (the offscreen platform, a terminal's Ctrl+C, a service manager) still runs its whole shut-down and
// writes its whole log. A second signal while that shut-down runs ends the process the default way.
// The quit ends every loop that runs when the signal comes, a box's or a dialog's too, and those started
// after it return at once; a box closed that way answers nothing, so callers ask requested().
#pragma once

#include <memory>

class TerminationSignals
{
public:
    // Installs the handlers. Only one object at a time.
    TerminationSignals();
    // Puts the handlers back that were there before.
    ~TerminationSignals();
    TerminationSignals(TerminationSignals const&) = delete;
    TerminationSignals& operator=(TerminationSignals const&) = delete;

    // The signal that asked for the quit, 0 while none did.
    int received() const;

    // Runs the application's event loop. A signal that came before it (while start-up showed a box, or
    // built the window) lets it run only to quit, so the shut-down that follows is the normal one.
    int exec() const;

    // Whether a signal has asked this process to end: an answer a box gave since is nobody's.
    static bool requested();

private:
    class Private;
    std::unique_ptr<Private> d;
};
