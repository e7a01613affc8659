#pragma once

#include "grading/CurveFamily.h"
#include "tests/grading/GradingTestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// The signals' own types, for the spies.
Q_DECLARE_METATYPE(ClipLookTypes::CurveType)

namespace gradingtest {

// The grading suites' application, with one active undo stack that commands are pushed on.
inline GradingApplication* app(char const* program)
{
    auto* const application = testapplication::shared<GradingApplication>(program);
    if (application && !application->getUndoGroup()->activeStack()) {
        auto* const stack = new QUndoStack(application);
        application->getUndoGroup()->addStack(stack);
        application->getUndoGroup()->setActiveStack(stack);
        qRegisterMetaType<ClipLookTypes::CurveType>("ClipLookTypes::CurveType");
        qRegisterMetaType<ClipLookTypes::CurveFamily>("ClipLookTypes::CurveFamily");
    }
    return application;
}

inline QUndoStack& stack()
{
    return *app("")->getUndoGroup()->activeStack();
}

// First member of a fixture whose other members are widgets.
struct WithApplication
{
    explicit WithApplication(char const* program) { app(program); }
};

// A mouse event with explicit buttons, so a move carries the pressed button as a real drag does.
inline void sendMouse(QWidget* widget, QEvent::Type type, QPoint const& at, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    Qt::MouseButton const button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

// A preferences file of the test's own for everything that opens the settings store.
struct TemporaryPreferences
{
    TemporaryPreferences() { TovaSettings::App_Preferences_Path = folder.filePath("preferences.ini"); }
    ~TemporaryPreferences() { TovaSettings::App_Preferences_Path.clear(); }
    QString path() const { return folder.filePath("preferences.ini"); }
    QTemporaryDir folder;
};

} // namespace gradingtest
