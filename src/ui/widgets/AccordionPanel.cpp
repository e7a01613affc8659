/*
 * Maps the folding panel's two abstract directions onto a vertical stack: superior is height and
 * y, inferior is width and x. The title bar reports its button's clicks and state changes as
 * signals, and takes a collapsed state back through onCollapsed. The scroll pane forwards its
 * calls to one inner panel, whose totalHeightChanged signal returns to setPanelFixedHeight, so the
 * pane scrolls over the full content height. The window and the tab reuse the same title bar, one
 * movable, the other without folding.
 */
#include "ui/widgets/AccordionPanel.h"

#include "ui/widgets/DisplayName.h"
#include "ui/widgets/FoldingResizeHandle.h"
#include "ui/widgets/TovaPushButton.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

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
    // QWidget::move takes x first, so the two positions swap: superior 40 and inferior 15 put the
    // widget at x 15, y 40.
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
    // Set before the connections below, so the starting state is not announced through toggled.
    m_button->setChecked(false);
    setFixedHeight(m_height);
    // QAbstractButton emits clicked for a user's click but not for setChecked, while toggled
    // follows either kind of change.
    connect(m_button, &QAbstractButton::clicked, this, &FoldingTitleBar::clicked);
    connect(m_button, &QAbstractButton::toggled, this, &AccordionTitleBar::toggled);
    m_corner->setContentsMargins(0, 0, 0, 0);
    // The row starts as button 0, title 1, stretch 2, and the insert methods count these indexes.
    // Whatever addWidgetToCorner appends comes after the stretch and so sits at the right end.
    m_corner->addWidget(m_button);
    m_corner->addWidget(m_label);
    m_corner->addStretch(1);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->addStretch(1);
    // The column is installed on the bar, so adding the row to it makes the bar the parent and
    // owner of the button and label. The equal stretches around the row centre it vertically.
    m_column->addLayout(m_corner);
    m_column->addStretch(1);
}

void AccordionTitleBar::setTitleText(QString const& text)
{
    // A title named after a folder or clip may hold a newline or a right-to-left override: the bar has
    // one line, so the name is shown as spelled, whole, on it.
    QString const shown = DisplayName::oneLine(text);
    m_label->setText(shown);
    // The original spelling is offered only where the shown one differs; the empty string clears a
    // tooltip left by an earlier title.
    m_label->setToolTip(shown == text ? QString() : text);
}

QString AccordionTitleBar::titleText() const
{
    // Gives the one-line form, which may differ from the text passed to setTitleText.
    return m_label->text();
}

void AccordionTitleBar::updateLayout()
{
    setUpdatesEnabled(false);
    // Activating lays the row out at once instead of at the next layout request; with updates off,
    // no half-arranged bar is painted.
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
    // Spacers count in the index as well as widgets: 0 is before the collapse button, and a
    // negative index appends.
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
    // Kept because getSuperior answers from this field, not from the widget.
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
    // Checked means collapsed. Setting the state emits toggled only on a real change and never
    // clicked, so reporting a state here does not count as a new click.
    m_button->setChecked(collapsed);
}

void AccordionTitleBar::setChecked(bool checked)
{
    m_button->setChecked(checked);
}

QWidget* AccordionPanel::getFixedWidthWidget(QWidget* widget, int minimumWidth)
{
    // The wrapper has no parent, so the caller must place or delete it; it takes over the widget.
    auto* wrapper = new QWidget;
    auto* row = new QHBoxLayout(wrapper);
    row->setContentsMargins(0, 0, 0, 0);
    auto* column = new RightPanelVLayout(minimumWidth);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(widget);
    row->addLayout(column);
    row->addStretch(1);
    return wrapper;
}

QSize RightPanelVLayout::sizeHint() const
{
    QSize hint = QVBoxLayout::sizeHint();
    // Only the width is raised: with a minimum of 200, a content width of 150 gives 200 and one of
    // 500 stays 500. With 0, a content width of 150 gives 374.
    hint.setWidth(std::max(hint.width(), m_minimumWidthHint == 0 ? 374 : m_minimumWidthHint));
    return hint;
}

AccordionScrollPane::AccordionScrollPane(QWidget* parent) : QScrollArea(parent), m_panel(new AccordionPanel)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    // The panel follows the viewport's width, while the fixed height from setPanelFixedHeight
    // keeps it from being squeezed to the viewport's height.
    setWidgetResizable(true);
    m_panel->setTitleBarEnabled(false);
    m_panel->setWidgetAlignment(Qt::AlignLeft);
    // The panel was created without a parent; the scroll area owns it from here on.
    setWidget(m_panel);
    connect(m_panel, &FoldingPanel::totalHeightChanged, this, &AccordionScrollPane::setPanelFixedHeight);
}

void AccordionScrollPane::addWidget(QWidget* widget, bool relayout)
{
    m_panel->addWidget(widget, relayout);
}

void AccordionScrollPane::addWidgets(QList<QWidget*> const& widgets, bool relayout)
{
    m_panel->addWidgets(widgets, relayout);
}

void AccordionScrollPane::insertWidget(int index, QWidget* widget, bool relayout)
{
    m_panel->insertWidget(index, widget, relayout);
    // removeWidgets hides what it takes out, so a widget put back here has to be shown again.
    widget->show();
}

void AccordionScrollPane::removeWidget(QWidget* widget, bool relayout)
{
    removeWidgets({widget}, relayout);
}

void AccordionScrollPane::removeWidgets(QList<QWidget*> const& widgets, bool relayout)
{
    for (QWidget* widget : widgets) {
        // Each pointer is used directly, so the list must hold no null. removeAllWidgets does no
        // such hiding here.
        widget->hide();
    }
    m_panel->removeWidgets(widgets, relayout);
}

void AccordionScrollPane::removeAllWidgets(bool relayout)
{
    m_panel->removeAllWidgets(relayout);
}

void AccordionScrollPane::sortWidgetsByProperty(QString const& property)
{
    m_panel->sortWidgetsByProperty(property);
}

QList<QWidget*> AccordionScrollPane::getWidgets() const
{
    return m_panel->getWidgets();
}

void AccordionScrollPane::setIndentation(int indentation)
{
    // Only stores the margin; nothing is laid out again by this call.
    m_panel->setLeftMargin(indentation);
}

void AccordionScrollPane::fitPanel()
{
    m_panel->adjustSize();
}

void AccordionScrollPane::setScrollsAcross(bool on)
{
    m_scrollsAcross = on;
    // If the panels need 320 and the viewport has 200, the panel stays 320 wide and the horizontal
    // bar appears. The width is a snapshot, taken again whenever the panel's height is set.
    m_panel->setMinimumWidth(on ? m_panel->requiredInferior() : 0);
}

void AccordionScrollPane::setPanelFixedHeight(int height)
{
    m_panel->setFixedHeight(height);
    // Where the pane is narrower than its panels need, it scrolls across rather than cut them.
    if (m_scrollsAcross)
        m_panel->setMinimumWidth(m_panel->requiredInferior());
}

void AccordionScrollPane::resizeEvent(QResizeEvent* event)
{
    // Emitted first, so directly connected slots run before the scroll area fits the panel to the
    // new size.
    emit scrollPaneResized();
    QScrollArea::resizeEvent(event);
}

AccordionWindow::AccordionWindow(QWidget* parent) : AccordionPanel(parent)
{
    setWindowFlags(FoldingPanelWindowUtilities::getWindowFlags());
    FoldingPanelWindowUtilities::setAttributes(this);
    titleBar()->setMovable(true);
    titleBar()->setSuperior(25);
    // Index 0 is before the collapse button, so the whole row moves 15 pixels right.
    titleBar()->insertSpacing(0, 15);
}

void AccordionWindow::addCloseButton()
{
    FoldingPanelWindowUtilities::addCloseButton(this);
}

void AccordionWindow::closeEvent(QCloseEvent* event)
{
    FoldingPanelWindowUtilities::handleCloseEvent(this, event);
}

AccordionTab::AccordionTab(QString const& title, QWidget* content, QWidget* parent)
    : QWidget(parent), m_titleBar(new AccordionTitleBar)
{
    m_titleBar->setCollapseButtonVisible(false);
    m_titleBar->setClickToCollapseEnabled(false);
    m_titleBar->setTitleText(title);
    // The layout makes the tab the parent of both the bar and the content, which are then deleted
    // with it. The bar's height is fixed, so extra height goes to the content.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    layout->addWidget(content);
}

void AccordionTab::setTitleText(QString const& title)
{
    m_titleBar->setTitleText(title);
}
