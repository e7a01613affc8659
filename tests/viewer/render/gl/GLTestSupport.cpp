#include "GLTestSupport.h"

#include "core/ZarnResources.h"

#include <QElapsedTimer>
#include <QThread>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace gltest {

namespace {

class XvfbEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (std::system("command -v Xvfb > /dev/null 2>&1") != 0)
            return;
        int fds[2];
        if (pipe(fds) != 0)
            return;
        std::string const fd = std::to_string(fds[1]);
        char const* args[] = {"Xvfb",        "-displayfd", fd.c_str(), "-screen", "0",
                              "1280x800x24", "-nolisten",  "tcp",      nullptr};
        if (posix_spawnp(&m_xvfb, "Xvfb", nullptr, nullptr, const_cast<char**>(args), environ) != 0) {
            close(fds[0]);
            close(fds[1]);
            m_xvfb = 0;
            return;
        }
        close(fds[1]);
        char number[32] = {};
        ssize_t const got = read(fds[0], number, sizeof number - 1);
        close(fds[0]);
        if (got <= 0)
            return;
        std::string const display = ":" + std::string(number, std::strcspn(number, "\n"));
        ::setenv("DISPLAY", display.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        static int argc = 1;
        static char name[] = "test_viewer_render_gl";
        static char* argv[] = {name, nullptr};
        s_application = std::make_unique<QGuiApplication>(argc, argv);
        ZarnResourcesInit();
    }

    void TearDown() override
    {
        s_application.reset();
        if (m_xvfb > 0) {
            kill(m_xvfb, SIGTERM);
            waitpid(m_xvfb, nullptr, 0);
        }
    }

    static std::unique_ptr<QGuiApplication> s_application;

private:
    pid_t m_xvfb = 0;
};

std::unique_ptr<QGuiApplication> XvfbEnvironment::s_application;

::testing::Environment* const s_environment = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

} // namespace

QGuiApplication* application()
{
    return XvfbEnvironment::s_application.get();
}

bool processUntil(std::function<bool()> const& condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

} // namespace gltest
