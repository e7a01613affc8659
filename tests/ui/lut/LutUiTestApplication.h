/*
 * Provides one shared QApplication for the tests, in which executeCommand() pushes each command on
 * a single undo stack; constructing a WithLutUiApplication empties that stack, so a test does not
 * see the commands of an earlier one.
 */
#pragma once

#include "core/Application.h"
#include "tests/core/WidgetApplication.h"

#include <QApplication>
#include <QUndoGroup>
#include <QUndoStack>

// The test program's application: widgets plus one active undo stack that commands are pushed on.
class LutUiTestApplication : public QApplication, public Application
{
    Q_OBJECT
public:
    LutUiTestApplication(int& argc, char** argv) : QApplication(argc, argv)
    {
        m_group.addStack(&m_stack);
        m_group.setActiveStack(&m_stack);
    }

    void executeCommand(QUndoCommand* command) override { m_stack.push(command); }
    QUndoGroup* getUndoGroup() const override { return &m_group; }
    QUndoStack& stack() { return m_stack; }

private:
    // Mutable because the const getUndoGroup() hands out a non-const pointer to it.
    mutable QUndoGroup m_group;
    QUndoStack m_stack;
};

inline LutUiTestApplication* lutUiApplication()
{
    return testapplication::shared<LutUiTestApplication>("test_lut_ui");
}

struct WithLutUiApplication
{
    WithLutUiApplication() { lutUiApplication()->stack().clear(); }
};
