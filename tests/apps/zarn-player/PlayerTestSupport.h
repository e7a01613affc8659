#pragma once
// One application and one private home for the player's suites; the settings store is the player's own
// preferences file inside it.

#include "core/TovaSettings.h"
#include "core/WidgetApplication.h"
#include "decode/sdk/Sdk.h"
#include "frames/TimelineContext.h"
#include "support/FileOpenSink.h"
#include "support/TempDir.h"

#include <QDeadlineTimer>
#include <QDir>

#include <cstdlib>
#include <functional>

namespace playertest {

// The window starts the shared processing context; it is stopped before the statics go, as the player does.
class ContextShutdown : public ::testing::Environment
{
public:
    void TearDown() override { TimelineContext::shared()->shutdown(); }
};

inline ::testing::Environment* const contextShutdown = ::testing::AddGlobalTestEnvironment(new ContextShutdown);

inline pellix::test::TempDir& home()
{
    static pellix::test::TempDir* const dir = [] {
        auto* made = new pellix::test::TempDir;
        made->redirectHome();
        made->removeAtExit();
        return made;
    }();
    return *dir;
}

inline QApplication* app()
{
    home();
    QApplication* const application = testapplication::shared<QApplication>("test_zarn_player");
    if (TovaSettings::App_Preferences_Path.isEmpty()) {
        TovaSettings::App_Preferences_Path = QString::fromStdString(home().file("player-preferences.ini"));
        char const* folder = std::getenv("K7QSDKPATH");
        K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
    }
    return application;
}

using pellix::test::processUntil;

} // namespace playertest
