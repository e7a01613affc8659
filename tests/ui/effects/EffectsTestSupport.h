// What the effects panel suites share: an application object with a real undo group and one active stack
// per test, a main window stand-in that shows a clip, and effects made by the effect factory.
#pragma once

#include "core/Application.h"
#include "effects/ZarnImageEffectFactory.h"
#include "effects/ZarnImageEffectStack.h"
#include "support/UndoGroupApplication.h"
#include "tests/core/WidgetApplication.h"
#include "ui/widgets/ViewerClipSource.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QUndoGroup>
#include <QUndoStack>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <ostream>

inline void PrintTo(QString const& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

class EffectsTestApplication : public QApplication, public UndoGroupApplication
{
    Q_OBJECT
public:
    EffectsTestApplication(int& argc, char** argv) : QApplication(argc, argv) {}
};

inline EffectsTestApplication* effectsApplication()
{
    return testapplication::shared<EffectsTestApplication>("test_ui_effects");
}

// The main window as the effect views see it: the clip its viewer shows.
class FakeMainWindow : public QMainWindow, public ViewerClipSource
{
    Q_OBJECT
public:
    boost::shared_ptr<TOVA::Clip> getViewerCurrentClip() const override { return clip; }
    boost::shared_ptr<TOVA::Clip> clip;
};

// What the sqlite3 shell reads from a store: our own reader is not the judge of our own writer.
inline QString sqliteShell(QString const& path, QString const& sql)
{
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), path, sql});
    EXPECT_TRUE(process.waitForFinished(600000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// A user's double-click on a row: press, release, then the double-click and its release.
inline void doubleClick(QAbstractItemView& view, QModelIndex const& index)
{
    QPoint const at = view.visualRect(index).center();
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// A user's drag along a slider strip at y 5: press at from, moves to each point, release at the last.
// Moves go straight to the slider: the test library moves the desktop cursor instead, which can land
// on another test's window.
inline void dragAlong(QWidget* slider, int from, std::initializer_list<int> through,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mousePress(slider, Qt::LeftButton, modifiers, QPoint(from, 5));
    int last = from;
    for (int x : through) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 5), slider->mapToGlobal(QPoint(x, 5)), Qt::NoButton,
                         Qt::LeftButton, modifiers);
        QApplication::sendEvent(slider, &move);
        last = x;
    }
    QTest::mouseRelease(slider, Qt::LeftButton, modifiers, QPoint(last, 5));
}

// What a user does in a number field: select all, type, press Return, wait for the delayed delta.
inline void typeInto(QWidget* field, QString const& text)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    QTest::qWait(650);
}

class EffectsTest : public ::testing::Test
{
protected:
    EffectsTest() { effectsApplication(); }

    void SetUp() override
    {
        m_stack = std::make_unique<QUndoStack>();
        effectsApplication()->getUndoGroup()->addStack(m_stack.get());
        effectsApplication()->getUndoGroup()->setActiveStack(m_stack.get());
    }
    void TearDown() override { m_stack.reset(); }

    QUndoStack& undo() { return *m_stack; }

    static ZarnImageEffectPtr effect(char const* classId)
    {
        return ZarnImageEffectFactory::createImageEffect(QString::fromLatin1(classId));
    }
    static ZarnImageEffectPtr levels() { return effect("com.zarn.effect.levels.v1"); }
    static ZarnImageEffectPtr cdl() { return effect("com.zarn.effect.cdl"); }
    static ZarnImageEffectPtr saturation() { return effect("com.zarn.effect.saturation"); }
    static ZarnImageEffectPtr filmLook() { return effect("com.zarn.effect.filmlook.v1"); }

    static ZarnImageEffectStackPtr stackOf(std::initializer_list<ZarnImageEffectPtr> effects)
    {
        auto stack = boost::make_shared<ZarnImageEffectStack>();
        for (ZarnImageEffectPtr const& e : effects)
            stack->addEffect(e);
        return stack;
    }

    std::unique_ptr<QUndoStack> m_stack;
};
