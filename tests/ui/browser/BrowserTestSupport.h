#pragma once
// One application and one private home for the whole program: the caches are process-wide singletons
// that settle their folder on first use.

#include "core/TovaSettings.h"
#include "core/WidgetApplication.h"
#include "core/ZarnApplication.h"
#include "decode/sdk/Sdk.h"
#include "support/TempDir.h"
#include "support/UndoGroupApplication.h"

#include <QApplication>

#include <QDir>

#include <cstdlib>

namespace browsertest {

// Commands of the bin and project edits go onto a real undo group, as in the program.
class BrowserApplication : public QApplication, public UndoGroupApplication
{
    Q_OBJECT
public:
    BrowserApplication(int& argc, char** argv) : QApplication(argc, argv) {}
};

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
    QApplication* const application = testapplication::shared<BrowserApplication>("test_ui_browser");
    if (TovaSettings::App_Preferences_Path.isEmpty()) {
        QDir().mkpath(ZarnApplication::appPreferencesDir());
        TovaSettings::App_Preferences_Path = ZarnApplication::appPreferencesPath();
        char const* folder = std::getenv("K7QSDKPATH");
        K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
    }
    return application;
}

} // namespace browsertest
