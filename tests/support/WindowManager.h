#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace pellix::test {

// openbox on a private display, for the tests that need windows framed, placed and made fullscreen as on
// a desktop. The destructor ends it.
class WindowManager
{
public:
    WindowManager() = default;
    ~WindowManager();
    WindowManager(WindowManager const&) = delete;
    WindowManager& operator=(WindowManager const&) = delete;

    // openbox and xprop, which tells when it has taken the screen, are installed.
    static bool available();
    // Starts it on the environment's DISPLAY, one that is never reset (XvfbDisplay), and waits until it
    // answers for the root window. Empty once it does; otherwise why not, with what it printed if it ended.
    // A loaded machine can take many seconds.
    QString start(QProcessEnvironment const& environment, int milliseconds = 120000);

private:
    QProcess m_process;
};

} // namespace pellix::test
