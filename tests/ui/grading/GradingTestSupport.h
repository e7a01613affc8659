#pragma once

#include "clip/kinds/ClipBase.h"
#include "core/TovaSettings.h"
#include "core/WidgetApplication.h"
#include "look/K7QClipLookSettings.h"
#include "look/grading/ColorCorrection.h"
#include "support/UndoGroupApplication.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QWidget>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <memory>

// The signals' own types, for the spies.
Q_DECLARE_METATYPE(ClipLookTypes::CurveType)

namespace gradingtest {

// Widgets plus a real undo group with one active stack, as in the program.
class GradingTestApplication : public QApplication, public UndoGroupApplication
{
    Q_OBJECT
public:
    GradingTestApplication(int& argc, char** argv) : QApplication(argc, argv)
    {
        getUndoGroup()->addStack(&m_stack);
        getUndoGroup()->setActiveStack(&m_stack);
        qRegisterMetaType<ClipLookTypes::CurveType>("ClipLookTypes::CurveType");
        qRegisterMetaType<ClipLookTypes::CurveFamily>("ClipLookTypes::CurveFamily");
    }
    QUndoStack& stack() { return m_stack; }

private:
    QUndoStack m_stack;
};

inline GradingTestApplication* app(char const* program)
{
    return testapplication::shared<GradingTestApplication>(program);
}

// First member of a fixture whose other members are widgets.
struct WithApplication
{
    explicit WithApplication(char const* program) { app(program); }
};

// A clip with a raw-clip look and no file behind it.
class GradingTestClip : public TOVA::ClipBase
{
public:
    GradingTestClip()
        : ClipBase(QStringLiteral("/nonexistent/grading.clip")),
          look(boost::make_shared<K7QClipLookSettings>(nullptr)),
          meta(boost::make_shared<K7QClipLookSettings>(nullptr))
    {
    }
    ClipLookSettingsPtr getLookSettings() const override { return look; }
    ClipLookSettingsPtr getMetaLookSettings() const override { return meta; }
    ClipLookSettings& raw() const { return *look; }

    ClipLookSettingsPtr look;
    ClipLookSettingsPtr meta;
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
