#include "ui/grading/hotkeys/HKeyWindowLauncher.h"

#include "ui/grading/hotkeys/HKeyWindow.h"

HKeyWindowLauncher::HKeyWindowLauncher(QObject* parent) : QObject(parent)
{
}

HKeyWindowLauncher::~HKeyWindowLauncher()
{
    // The window has no parent, so nothing else ends it.
    delete m_window.data();
}

void HKeyWindowLauncher::launch()
{
    // Made once: shortcuts changed after the first opening show only after a restart.
    if (m_window.isNull()) {
        m_window = new HKeyWindow(m_actions, nullptr);
        connect(m_window.data(), &QDialog::accepted, this, &HKeyWindowLauncher::savePrevPos);
    }
    if (m_prevX != -1 && m_prevY != -1)
        m_window->move(m_prevX, m_prevY);
    m_window->setFocus(Qt::OtherFocusReason);
    m_window->exec();
}

void HKeyWindowLauncher::savePrevPos()
{
    if (m_window.isNull())
        return;
    m_prevX = m_window->x();
    m_prevY = m_window->y();
}
