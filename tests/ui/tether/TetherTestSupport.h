#pragma once
// A QApplication for the tether tests and an event loop that runs until a condition holds.
#include "core/CapturedLog.h"
#include "tools/camera-sim/CameraSimulator.h"
#include "ui/tether/CameraControl.h"
#include "ui/tether/CameraController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <string>

inline void ensureApplication()
{
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "test_camera_tether";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's thread storage is gone by the time statics are.
    new QApplication(argc, argv);
    qRegisterMetaType<K7QStreamValueMap>("K7QStreamValueMap");
    qRegisterMetaType<std::string>("std::string");
}

template <typename Done> bool spin(Done done, int ms = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// How long a test waits for a connection: a failed attempt costs the session up to 10 s (two 4.5 s waits
// and a pause) before it tries again, and a loaded machine may need the second try.
constexpr int kConnectWaitMs = 30000;

// A camera ready for tethering on the fixed control port the controller's session uses.
inline CameraSimScenario cameraOnControlPort(const std::string& address = "127.0.0.2")
{
    CameraSimScenario s;
    s.address = address;
    s.port = 1111;
    s.values.emplace("TETHERING_SUPPORTED", "1");
    s.values.emplace("TETHERING_SUPPORTED_ON_THIS_INTERFACE", "1");
    return s;
}

// The session's log at its most detailed, written out when the test has failed: a connection that did not
// come up says why.
class SessionLogOnFailure
{
public:
    SessionLogOnFailure() { Logger::Instance().setLogLevel(Logger::LevelVerbose); }
    ~SessionLogOnFailure()
    {
        if (::testing::Test::HasFailure())
            std::fprintf(stderr, "The session's log:\n%s", m_log.text().c_str());
    }

private:
    CapturedLog m_log;
};
