// The main window over a preferences file edited by hand: a value that cannot be what its key means is
// taken as the key's default, so the window comes up as it does with no file at all.
#include "MainWindowFixture.h"

#include "core/CapturedLog.h"

#include <QFile>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace mainwindowtest;

namespace {

// Every widget that shows, by its place in the window's tree; scroll bars come and go with what a list holds
// and are left out.
QStringList shownWidgets(QWidget* root)
{
    QStringList out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible() || qobject_cast<QScrollBar*>(w) || w->objectName().endsWith("container"))
            continue;
        QString path;
        for (QObject* o = w; o && o != root; o = o->parent())
            path.prepend(QString("/%1(%2)").arg(o->metaObject()->className(), o->objectName()));
        out << path;
    }
    out.sort();
    out.removeDuplicates();
    return out;
}

QStringList missingFrom(QStringList const& these, QStringList const& others)
{
    QStringList out;
    for (QString const& s : these)
        if (!others.contains(s))
            out << s;
    return out;
}

using MainWindowPreferencesTest = MainWindowTest;

} // namespace

TEST_F(MainWindowPreferencesTest, EveryValueSetToAHugeNegativeNumberLeavesTheWindowAsItsDefaultsMakeIt)
{
    // The window as its defaults make it, and the file its layout writes.
    QStringList before;
    {
        WiredWindow w;
        w.start();
        QTest::qWait(100);
        before = shownWidgets(w.window.get());
        w->deinit();
    }
    QString const path = ZarnApplication::appPreferencesPath();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    ASSERT_TRUE(text.contains("left_collapsed=false")) << text.toStdString();
    // Every value of every group, as a user's editor left it.
    text.replace(QRegularExpression("^([^\\[=\\n]+)=.*$", QRegularExpression::MultilineOption),
                 "\\1=-99999999999999999999");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();

    CapturedLog log;
    WiredWindow w;
    w.start();
    QTest::qWait(100);
    QStringList const after = shownWidgets(w.window.get());
    // The side panels (the media browser and the project on the left) stay; no bar comes that was not there.
    EXPECT_EQ(missingFrom(before, after), QStringList()) << "panels gone";
    EXPECT_EQ(missingFrom(after, before), QStringList()) << "widgets added";
    EXPECT_TRUE(log.contains(
        "The layout of workspace motion_workspace in the preferences is damaged; its defaults are used"));
    EXPECT_TRUE(log.contains("Preference application_workspace/workspace holds \"-99999999999999999999\""));
}
