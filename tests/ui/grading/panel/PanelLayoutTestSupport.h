// What the layout-tab and side suites share: one application, a home and preferences file of the test's
// own, a captured log, and answers for the dialogs and menus a user goes through.
#pragma once

#include "core/Logger.h"
#include "core/TovaSettings.h"
#include "core/WidgetApplication.h"
#include "core/ZarnApplication.h"
#include "support/ModalScript.h"
#include "support/TempDir.h"
#include "support/CapturingLogSink.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <functional>

namespace panellayouttest {

inline QApplication* app()
{
    return testapplication::shared<QApplication>("test_ui_grading_panel_layouts");
}

class PanelLayoutTest : public ::testing::Test
{
protected:
    PanelLayoutTest() { app(); }

    void SetUp() override
    {
        home.redirectHome();
        TovaSettings::App_Preferences_Path = QString::fromStdString(home.file("preferences.ini"));
        log = boost::make_shared<pellix::test::CapturingSink>();
        Logger::Instance().setLogLevel(11);
        Logger::Instance().addSink(log);
    }
    void TearDown() override
    {
        Logger::Instance().removeAllSinks();
        TovaSettings::App_Preferences_Path.clear();
    }

    QString preferencesPath() const { return QString::fromStdString(home.file("preferences.ini")); }
    static QString layoutFolder(QString const& folderName)
    {
        return ZarnApplication::appSettingsPath() + "/Presets/PanelLayoutPresets/" + folderName;
    }

    pellix::test::TempDir home;
    boost::shared_ptr<pellix::test::CapturingSink> log;
};

// A text dialog: the text is typed into its field and accepted, or the dialog cancelled when null.
inline pellix::test::ModalScript::Step typeText(QString const& title, QString const& text,
                                                QString* shown = nullptr)
{
    return [title, text, shown](QWidget* widget) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (!dialog || dialog->windowTitle() != title)
            return false;
        auto* edit = dialog->findChild<QLineEdit*>();
        if (!edit)
            return false;
        if (shown)
            *shown = edit->text();
        if (text.isNull()) {
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        } else {
            edit->setText(text);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        }
        return true;
    };
}

// Looks at the next popup menu, then chooses the entry with this text (or closes the menu when empty),
// the way a user does with the keyboard.
inline void answerMenu(std::function<void(QMenu*)> look, QString const& entry)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, look, entry] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        if (look)
            look(menu);
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (!entry.isEmpty() && action->text() == entry)
                chosen = action;
        }
        if (!chosen) {
            menu->close();
            return;
        }
        menu->setActiveAction(chosen);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    timer->start();
}

// Runs a Python snippet on a file and gives back what it printed.
inline QString python(QString const& script, QString const& path)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("python3", {"-c", script, path});
    if (!process.waitForFinished(600000))
        return "python3 did not finish";
    return QString::fromUtf8(process.readAll()).trimmed();
}

} // namespace panellayouttest
