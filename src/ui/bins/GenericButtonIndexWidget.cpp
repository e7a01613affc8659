/*
 * Builds the button and a zero-margin layout whose stretch takes up the spare width; with no focus
 * policy, a click leaves keyboard focus where it was.
 */
#include "ui/bins/GenericButtonIndexWidget.h"

#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QHBoxLayout>

GenericButtonIndexWidget::GenericButtonIndexWidget(QWidget* parent)
    : QWidget(parent), m_button(TovaWidgetFactory::newPushButton(this))
{
    m_button->setObjectName(QStringLiteral("GenericButtonIndexWidget"));
    m_button->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(m_button);
}
