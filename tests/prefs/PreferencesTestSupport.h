#pragma once
// Each preferences test gets its own home and XDG folders, a preferences file of its own in them, and the
// process-wide state that loading the preferences sets (logger, sidecar switches) put back afterwards.
#include "clip/AutoSaveVmkManager.h"
#include "clip/Clip.h"
#include "core/ScopedLoggerState.h"
#include "core/TovaSettings.h"
#include "core/WidgetApplication.h"
#include "core/ZarnApplication.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

class PreferencesTest : public ::testing::Test
{
protected:
    PreferencesTest()
        : m_vmkAutosave(AutoSaveVmkManager::isEnabled()), m_vmkMaster(TOVA::Clip::MasterVMKPath())
    {
        testapplication::shared<QApplication>("test_prefs");
        m_home.redirectHome();
        m_previousPath = TovaSettings::App_Preferences_Path;
        QDir().mkpath(ZarnApplication::appPreferencesDir());
        TovaSettings::App_Preferences_Path = ZarnApplication::appPreferencesPath();
    }
    ~PreferencesTest() override
    {
        TovaSettings::App_Preferences_Path = m_previousPath;
        AutoSaveVmkManager::setEnabled(m_vmkAutosave);
        TOVA::Clip::SetMasterVMKPath(m_vmkMaster);
    }

    static QString path() { return TovaSettings::App_Preferences_Path; }

    // A store over the test's preferences file, as the model opens one.
    static std::unique_ptr<QSettings> store()
    {
        return std::make_unique<QSettings>(path(), QSettings::IniFormat);
    }

    using Values = std::vector<std::pair<char const*, QVariant>>;

    static void write(Values const& values)
    {
        auto const settings = store();
        for (auto const& [key, value] : values)
            settings->setValue(QString::fromLatin1(key), value);
    }

    static QVariant stored(char const* key) { return store()->value(QString::fromLatin1(key)); }
    static bool has(char const* key) { return store()->contains(QString::fromLatin1(key)); }

    static QByteArray fileBytes()
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    bool const m_vmkAutosave;
    QString const m_vmkMaster;
    ScopedLoggerState m_logger;
    pellix::test::TempDir m_home;
    QString m_previousPath;
};
