#pragma once
// One application and one private home for the suite: the token editor keeps its recent tags in the
// preferences file, which must never be the user's own.

#include "core/TovaSettings.h"
#include "core/WidgetApplication.h"
#include "core/ZarnApplication.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace exportuitest {

inline pellix::test::TempDir& home()
{
    static pellix::test::TempDir* const dir = [] {
        auto* made = new pellix::test::TempDir;
        made->redirectHome();
        return made;
    }();
    return *dir;
}

inline QApplication* app()
{
    home();
    QApplication* const application = testapplication::shared<QApplication>("test_ui_export");
    if (TovaSettings::App_Preferences_Path.isEmpty()) {
        QDir().mkpath(ZarnApplication::appPreferencesDir());
        TovaSettings::App_Preferences_Path = ZarnApplication::appPreferencesPath();
    }
    return application;
}

class ExportUiTest : public ::testing::Test
{
protected:
    ExportUiTest() { app(); }
    void SetUp() override
    {
        QSettings(TovaSettings::App_Preferences_Path, QSettings::IniFormat).clear();
    }
};

} // namespace exportuitest
