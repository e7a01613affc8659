/*
 * Lays out two buttons in one row and passes their clicks on as the toolbar's own signals, so the
 * owner connects to the toolbar and supplies the behaviour.
 */
#include "ui/app/StatusPanelToolbar.h"

#include "ui/widgets/TovaWidgetFactory.h"

#include <QHBoxLayout>
#include <QPushButton>

StatusPanelToolbar::StatusPanelToolbar(QWidget* parent)
    : QWidget(parent), m_showLogFile(TovaWidgetFactory::newPushButton("Show Log File...", this)),
      m_clear(TovaWidgetFactory::newPushButton("Clear", this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    TovaWidgetFactory::setFixedSizeFittingText(m_showLogFile, QSize(100, 25));
    TovaWidgetFactory::setFixedSizeFittingText(m_clear, QSize(50, 25));
    layout->addWidget(m_showLogFile);
    // The stretch takes all spare width, which holds the first button at the left edge and the
    // second at the right.
    layout->addStretch();
    layout->addWidget(m_clear);
    connect(m_showLogFile, &QPushButton::clicked, this, &StatusPanelToolbar::showLogFile);
    connect(m_clear, &QPushButton::clicked, this, &StatusPanelToolbar::clearClicked);
}
