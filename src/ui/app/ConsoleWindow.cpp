/*
 * Builds the console window around a ConsoleWidget and ties log collection to its visibility: show
 * and hide events emit windowShown(), which switches the model on or off through the widget. A
 * PanelStateTracker keeps the window's state in an ini file under the preferences folder.
 */
#include "ui/app/ConsoleWindow.h"

#include "core/ZarnApplication.h"
#include "ui/app/ConsoleWidget.h"
#include "ui/widgets/PanelStateTracker.h"

#include <QVBoxLayout>

ConsoleWindow::ConsoleWindow(QWidget* parent)
    : QFrame(parent, Qt::Window), m_tracker(new PanelStateTracker("console", this)),
      m_widget(new ConsoleWidget)
{
    setWindowTitle(tr("Console"));
    resize(700, 500);
    auto* layout = new QVBoxLayout(this);
    auto* inner = new QWidget;
    inner->resize(700, 500);
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(10, 0, 10, 0);
    // The widget was made without a parent; the layout gives it one, which then deletes it.
    innerLayout->addWidget(m_widget);
    layout->addWidget(inner);
    connect(this, &ConsoleWindow::windowShown, m_widget, &ConsoleWidget::setLogEnabled);

    m_tracker->trackPosition("console", this);
    m_tracker->trackVisibility("console", this, false);
    m_tracker->setPath(ZarnApplication::appPreferencesDir() + "/Layout/ConsoleWindow.ini");
    m_tracker->setSaveOnExit(true);
}

void ConsoleWindow::loadPanelStateTracker(QPoint const& point)
{
    m_tracker->loadSettings();
    // Comes after loadSettings() so that the given point wins over a restored position.
    move(point);
}

void ConsoleWindow::showEvent(QShowEvent* event)
{
    emit windowShown(true);
    QFrame::showEvent(event);
}

void ConsoleWindow::hideEvent(QHideEvent* event)
{
    emit windowShown(false);
    QFrame::hideEvent(event);
}
