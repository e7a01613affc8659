// The application the timeline benchmarks run in: offscreen, with preferences of its own, and an undo stack
// for edits as in the program.
#pragma once

#include "tests/support/UndoGroupApplication.h"

#include "core/ZarnResources.h"

#include <QApplication>
#include <QEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>

class TimelineBenchApplication : public QApplication, public UndoGroupApplication
{
public:
    TimelineBenchApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    // The one application of the process, made on first use under the program name given then.
    static TimelineBenchApplication& instance(char const* programName)
    {
        static QTemporaryDir home;
        std::unique_ptr<TimelineBenchApplication>& app = held();
        if (!app) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
            ::setenv("HOME", home.path().toLocal8Bit().constData(), 1);
            ::setenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit().constData(), 1);
            ::setenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit().constData(), 1);
            static int argc = 1;
            static char* argv[] = {const_cast<char*>(programName), nullptr};
            app = std::make_unique<TimelineBenchApplication>(argc, argv);
            ZarnResourcesInit();
        }
        return *app;
    }

    // Ends the application while the main thread's storage still stands: a window with an OpenGL surface
    // asks for the current context as it goes, which crashed once the exit handlers had begun.
    static void release() { held().reset(); }

    // A benchmark program's main: runs the benchmarks asked for, lets `beforeRelease` end what they
    // kept, then ends the application before main returns.
    static int runBenchmarks(int argc, char** argv, std::function<void()> const& beforeRelease = {})
    {
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        if (QCoreApplication::instance()) {
            if (beforeRelease)
                beforeRelease();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        release();
        return 0;
    }

private:
    static std::unique_ptr<TimelineBenchApplication>& held()
    {
        static std::unique_ptr<TimelineBenchApplication> app;
        return app;
    }
};
