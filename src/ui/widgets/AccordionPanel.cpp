#include "ui/widgets/AccordionPanel.h"

#include "ui/widgets/FoldingResizeHandle.h"
#include "ui/widgets/TovaPushButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

AccordionPanel::AccordionPanel(QWidget* parent) : FoldingPanel(parent)
{
    setTitleBar(new AccordionTitleBar(this));
}

FoldingPanelResizeWidget* AccordionPanel::createResizeWidget()
{
    auto* grip = new FoldingPanelResizeWidget(this);
    grip->setParentWindow(this, true, false);
    return grip;
}

void AccordionPanel::setFixedInferiorOf(QWidget* widget, int size)
{
    widget->setFixedWidth(size);
}

void AccordionPanel::setMaximumInferiorOf(QWidget* widget, int size)
{
    widget->setMaximumWidth(size);
}

void AccordionPanel::moveWidgetTo(QWidget* widget, int superiorPosition, int inferiorPosition)
{
    widget->move(inferiorPosition, superiorPosition);
}

int AccordionPanel::inferiorOf(QWidget const* widget) const
{
    return widget->width();
}

int AccordionPanel::superiorOf(QWidget const* widget) const
{
    return widget->height();
}

void AccordionPanel::setInferiorOf(QWidget* widget, int size)
{
    widget->resize(size, widget->height());
}

void AccordionPanel::setSuperiorOf(QWidget* widget, int size)
{
    widget->resize(widget->width(), size);
}

AccordionTitleBar::AccordionTitleBar(QWidget* parent)
    : FoldingTitleBar(parent), m_label(new QLabel), m_corner(new QHBoxLayout),
      m_column(new QVBoxLayout(this)), m_button(new TovaCollapseButton)
{
    m_button->setChecked(false);
    setFixedHeight(m_height);
    connect(m_button, &QAbstractButton::clicked, this, &FoldingTitleBar::clicked);
    connect(m_button, &QAbstractButton::toggled, this, &AccordionTitleBar::toggled);
    m_corner->setContentsMargins(0, 0, 0, 0);
    m_corner->addWidget(m_button);
    m_corner->addWidget(m_label);
    m_corner->addStretch(1);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->addStretch(1);
    m_column->addLayout(m_corner);
    m_column->addStretch(1);
}

void AccordionTitleBar::setTitleText(QString const& text)
{
    m_label->setText(text);
}

QString AccordionTitleBar::titleText() const
{
    return m_label->text();
}

void AccordionTitleBar::updateLayout()
{
    setUpdatesEnabled(false);
    m_corner->activate();
    setUpdatesEnabled(true);
}

void AccordionTitleBar::addWidgetToCorner(QWidget* widget)
{
    m_corner->addWidget(widget);
    updateLayout();
}

void AccordionTitleBar::addSpacingToCorner(int size)
{
    m_corner->addSpacing(size);
    updateLayout();
}

void AccordionTitleBar::insertWidget(int index, QWidget* widget)
{
    m_corner->insertWidget(index, widget);
    updateLayout();
}

void AccordionTitleBar::insertSpacing(int index, int size)
{
    m_corner->insertSpacing(index, size);
    updateLayout();
}

void AccordionTitleBar::setCollapseButtonVisible(bool visible)
{
    m_button->setVisible(visible);
}

void AccordionTitleBar::setCollapseButtonDarker()
{
    m_button->setObjectName(QStringLiteral("collapseButtonDarker"));
}

void AccordionTitleBar::setSuperior(int size)
{
    m_height = size;
    setFixedHeight(size);
}

void AccordionTitleBar::setInferiorMargin(int margin)
{
    m_column->setContentsMargins(margin, 0, 0, 0);
    m_column->activate();
}

void AccordionTitleBar::onCollapsed(bool collapsed)
{
    m_button->setChecked(collapsed);
}

void AccordionTitleBar::setChecked(bool checked)
{
    m_button->setChecked(checked);
}
