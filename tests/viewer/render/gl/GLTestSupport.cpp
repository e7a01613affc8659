/*
 * A global GoogleTest environment is registered during static initialisation, so the private
 * display and the application exist before the first case runs, and linking this code is enough to
 * get them. When the display does not start, the application pointer stays null, and application()
 * passes that null on as the sign to skip. processUntil() is the shared way to wait on the GUI
 * thread while events are still delivered.
 */
#include "GLTestSupport.h"

#include "core/ZarnResources.h"
#include "support/XvfbDisplay.h"

#include <QElapsedTimer>
#include <QThread>

#include <cstdlib>
#include <memory>

namespace gltest {

namespace {

class XvfbEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_xvfb = std::make_unique<pellix::test::XvfbDisplay>("1280x800x24");
        if (!m_xvfb->running())
            return;
        ::setenv("DISPLAY", m_xvfb->display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        // QGuiApplication keeps references to argc and argv, so both have to outlive this call.
        static int argc = 1;
        static char name[] = "test_viewer_render_gl";
        static char* argv[] = {name, nullptr};
        s_application = std::make_unique<QGuiApplication>(argc, argv);
        ZarnResourcesInit();
    }

    void TearDown() override
    {
        // The application is destroyed first, while the X server it is connected to still exists.
        s_application.reset();
        m_xvfb.reset();
    }

    static std::unique_ptr<QGuiApplication> s_application;

private:
    std::unique_ptr<pellix::test::XvfbDisplay> m_xvfb;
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
