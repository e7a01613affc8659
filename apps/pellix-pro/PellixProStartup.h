#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <sys/resource.h>

class Application;
class TovaMainWindow;

struct PellixProHooks
{
    // Makes the main window; a plain TovaMainWindow when empty.
    std::function<TovaMainWindow*()> createMainWindow;
};

// Start-up, event loop and shut-down of PellixPro; answers the exit status.
int pellixProMain(int argc, char** argv, PellixProHooks const& hooks = {});

// The file named last on the command line (arguments after the program that do not begin with "--");
// an option whose third character is "q" switches repeat collapsing off.
QString scanCommandLine(QStringList const& arguments, Application* application);

// The soft open-file limit: at most 10240 and never above the hard limit.
rlim_t openFileSoftLimit(rlim_t hardLimit);

// The full-screen window flag; nothing to set on this platform.
void setLionFullscreen(TovaMainWindow* window);

// Terminate handler: reports, logs and ends the process with status 255.
[[noreturn]] void convertUnexpected();

// At exit: runs the leak checker on this process when RUN_LEAKS_ON_EXIT is exactly "1" and the checker
// exists.
void runLeaks();
