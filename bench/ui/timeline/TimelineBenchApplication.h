// The application the timeline benchmarks run in: offscreen, with preferences of its own, and an undo stack
// for edits as in the program.
#pragma once

#include "tests/support/UndoGroupApplication.h"

#include "core/ZarnResources.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

class TimelineBenchApplication : public QApplication, public UndoGroupApplication
{
public:
    TimelineBenchApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    // The one application of the process, made on first use under the program name given then.
    static TimelineBenchApplication& instance(char const* programName)
    {
        static QTemporaryDir home;
        static std::unique_ptr<TimelineBenchApplication> app = [programName] {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
            ::setenv("HOME", home.path().toLocal8Bit().constData(), 1);
            ::setenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit().constData(), 1);
            ::setenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit().constData(), 1);
            static int argc = 1;
            static char* argv[] = {const_cast<char*>(programName), nullptr};
            auto result = std::make_unique<TimelineBenchApplication>(argc, argv);
            ZarnResourcesInit();
            return result;
        }();
        return *app;
    }
};
