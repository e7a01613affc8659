#pragma once
// One application and one private home for the suite: the token editor keeps its recent tags in the
// preferences file, which must never be the user's own.

#include "core/TovaSettings.h"
#include "core/WidgetApplication.h"
#include "core/ZarnApplication.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDomDocument>
#include <QDir>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace exportuitest {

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
    QApplication* const application = testapplication::shared<QApplication>("test_ui_export");
    if (TovaSettings::App_Preferences_Path.isEmpty()) {
        QDir().mkpath(ZarnApplication::appPreferencesDir());
        TovaSettings::App_Preferences_Path = ZarnApplication::appPreferencesPath();
    }
    return application;
}

using Properties = std::vector<std::pair<QString, QString>>;

// The root name and the "value" properties of a stored exporter-data text, in document order, read with
// the DOM directly rather than through the class that wrote them.
inline std::pair<QString, Properties> readBack(QString const& text)
{
    QDomDocument document;
    if (!document.setContent(text))
        return {};
    Properties properties;
    QDomElement const root = document.documentElement();
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        properties.emplace_back(e.tagName(), e.attribute(QStringLiteral("value")));
    return {root.tagName(), properties};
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
