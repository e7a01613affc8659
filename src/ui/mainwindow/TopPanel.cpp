/*
 * Keeps the scopes in a stacked holder that fills the panel, and switches which of the two scopes
 * show. The holder may be moved to another parent for a while; reparentTab takes it back.
 */
#include "ui/mainwindow/TopPanel.h"

#include "ui/tools/scopes/HistogramWidget.h"
#include "ui/tools/scopes/ScopesTool.h"

#include <QHBoxLayout>
#include <QStackedWidget>

TopPanel::TopPanel(ScopesTool* scopes, QWidget* parent)
    : QWidget(parent), m_scopes(scopes), m_holder(new QStackedWidget), m_layout(new QHBoxLayout(this))
{
    if (scopes)
        m_holder->addWidget(scopes);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_holder);
}

void TopPanel::reparentTab()
{
    // Adding the holder to the layout makes it this panel's child again; Qt hides a widget when
    // its parent changes, hence the show.
    m_layout->addWidget(m_holder);
    m_holder->show();
}

void TopPanel::setVerticalOrientation(bool vertical)
{
    if (m_scopes)
        m_scopes->setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
}

void TopPanel::cycleScopes()
{
    if (!m_scopes || !m_scopes->isVisible())
        return;
    QWidget* const histogram = m_scopes->getHistogramWidget();
    QWidget* const waveform = m_scopes->getWaveform();
    if (!histogram || !waveform)
        return;
    bool const h = !histogram->isHidden();
    bool const w = !waveform->isHidden();
    // Both states were read before either changes. With h and w both true this gives false and
    // true, then true and false, then true and true.
    histogram->setVisible(h != w);
    waveform->setVisible(h);
}
