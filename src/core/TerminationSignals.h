// SIGINT and SIGTERM as a quit of the application's event loop: a program without a window to close
// (the offscreen platform, a terminal's Ctrl+C, a service manager) still runs its whole shut-down and
// writes its whole log. A second signal while that shut-down runs ends the process the default way.
#pragma once

#include <memory>

class TerminationSignals
{
public:
    // Installs the handlers; the quit happens once the event loop runs. Only one object at a time.
    TerminationSignals();
    // Puts the handlers back that were there before.
    ~TerminationSignals();
    TerminationSignals(TerminationSignals const&) = delete;
    TerminationSignals& operator=(TerminationSignals const&) = delete;

    // The signal that asked for the quit, 0 while none did.
    int received() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};
