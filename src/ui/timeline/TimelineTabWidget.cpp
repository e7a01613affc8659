/*
 * Keeps a column of checkable buttons and a stack of pages in step: button i of m_buttons belongs
 * to page i of the stack. A click is turned into an index by onButtonClicked and switches the
 * stack, whose currentChanged is passed on. A click on a close button is only reported through
 * tabCloseRequested; the tab stays until removeTab is called. The closable flag and the shared
 * menu are read in addTab, so both must be set before the tabs are added.
 */
#include "ui/timeline/TimelineTabWidget.h"

#include "ui/widgets/TovaFakeSplitterHandle.h"
#include "ui/widgets/TovaIconTable.h"
#include "ui/widgets/TovaPushButton.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The close button of a tab. It watches its tab button, so the whole height of the tab at its columns
// closes the tab instead of switching to it.
class TabCloseButton : public QPushButton
{
public:
    explicit TabCloseButton(QAbstractButton* tab) : QPushButton(tab)
    {
        setObjectName(QStringLiteral("TabLikeButtonCloseButton"));
        setFixedSize(9, 9);
        // The style sheet draws its cross from the compiled-in pictures.
        TovaIconTable::registerResource();
        tab->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QWidget* const tab = parentWidget();
        if (watched != tab)
            return false;
        int const w = width();
        int const h = height();
        if (event->type() == QEvent::Resize) {
            // On a tab 100 wide and 25 high the 9 by 9 button goes to x = 100 - 9 - 3 = 88 and y =
            // (25 - 9) / 2 = 8.
            move(tab->width() - w - 3, (tab->height() - h) / 2);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            QPoint const at = static_cast<QMouseEvent*>(event)->localPos().toPoint();
            // QRect's two-point form includes both corners: on a tab 100 wide this is columns 88
            // to 96, the button's own, from top to bottom.
            QRect const target(QPoint(tab->width() - w - 3, 0), QPoint(tab->width() - 4, tab->height() - 1));
            if (target.contains(at)) {
                emit clicked();
                // Swallowed, so that the tab button does not count the release as a click and
                // switch to its page.
                return true;
            }
        }
        return false;
    }
};

} // namespace

TimelineTabWidget::TimelineTabWidget(QWidget* parent)
    : QWidget(parent), m_buttonLayout(new QVBoxLayout), m_buttonColumn(new QVBoxLayout),
      m_group(new QButtonGroup(this)), m_stack(new QStackedWidget), m_scroll(new QScrollArea),
      m_layout(new QHBoxLayout(this))
{
    connect(m_stack, &QStackedWidget::currentChanged, this, &TimelineTabWidget::currentChanged);
    connect(m_group, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &TimelineTabWidget::onButtonClicked);
    m_buttonLayout->setSpacing(0);
    m_buttonLayout->setContentsMargins(0, 0, 0, 0);
    m_buttonColumn->setContentsMargins(0, 0, 0, 0);
    m_buttonColumn->addLayout(m_buttonLayout);
    m_buttonColumn->addStretch(1);
    // Many sequences in a short panel scroll; squeezed into it, the tabs would lie over each other.
    auto* const column = new QWidget;
    column->setLayout(m_buttonColumn);
    m_scroll->setWidget(column);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_scroll->installEventFilter(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_scroll);
    m_layout->addWidget(new TovaFakeSplitterHandle(Qt::Vertical));
    m_layout->addWidget(m_stack);
}

void TimelineTabWidget::relayout()
{
    // From the inside out: the tab column settles first, then the scroll area's width is taken
    // from the tabs, and the outer layout shares out the rest.
    m_buttonLayout->activate();
    m_buttonColumn->activate();
    fitColumnWidth();
    m_layout->activate();
    adjustSize();
}

void TimelineTabWidget::fitColumnWidth()
{
    // As wide as the widest tab, and the scroll bar beside it when the tabs are taller than the room. Taken
    // from the tabs themselves: tabs added to a shown bar are shown only later, and till then the column's
    // layout leaves them out.
    int width = 0;
    int height = 0;
    for (QAbstractButton const* const button : std::as_const(m_buttons)) {
        QSize const hint = button->sizeHint();
        width = std::max(width, hint.width());
        height += hint.height();
    }
    if (height > m_scroll->height())
        width += m_scroll->verticalScrollBar()->sizeHint().width();
    // setFixedWidth resizes the scroll area and so brings the event filter back here; the
    // comparison ends that round.
    if (m_scroll->width() != width || m_scroll->minimumWidth() != width)
        m_scroll->setFixedWidth(width);
}

bool TimelineTabWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll && event->type() == QEvent::Resize)
        fitColumnWidth();
    return QWidget::eventFilter(watched, event);
}

void TimelineTabWidget::checkCurrentButton()
{
    int const current = m_stack->currentIndex();
    if (current >= 0 && current < m_buttons.size()) {
        m_buttons.at(current)->setChecked(true);
        m_scroll->ensureWidgetVisible(m_buttons.at(current), 0, 0);
    }
}

int TimelineTabWidget::addTab(QWidget* page, QString const& text)
{
    TovaPushButton* const button = new TovaPushButton(text);
    button->setObjectName(QStringLiteral("TabLikeButton"));
    button->setStyleSheet(QStringLiteral(
        "QAbstractButton { padding: 5px; padding-right: 15px; border-left:none; border-right: none; }"));
    button->setFocusPolicy(Qt::NoFocus);
    button->setCheckable(true);
    if (m_closable) {
        TabCloseButton* const close = new TabCloseButton(button);
        connect(close, &QPushButton::clicked, this, &TimelineTabWidget::onCloseClicked);
    }
    m_group->addButton(button);
    m_buttons.append(button);
    m_buttonLayout->addWidget(button);
    relayout();
    if (m_menu != nullptr) {
        button->setContextMenu(m_menu);
        button->setContextMenuData(int(m_buttons.size() - 1));
    }
    // The button is listed before its page is added: the first page becomes current at once, and
    // listeners to currentChanged can then find its tab.
    m_stack->addWidget(page);
    checkCurrentButton();
    // This is the index of the page shown, not of the new tab: a third tab added while the first
    // is shown returns 0.
    return m_stack->currentIndex();
}

void TimelineTabWidget::removeTab(int index)
{
    if (index < 0 || index >= m_buttons.size())
        return;
    // The button leaves the list before its page leaves the stack: removing the shown page makes
    // the stack choose another and emit currentChanged, whose index then fits both.
    QAbstractButton* const button = m_buttons.takeAt(index);
    m_buttonLayout->removeWidget(button);
    m_group->removeButton(button);
    relayout();
    // Deferred, because removeTab may run inside the click of this tab's own close button.
    button->deleteLater();
    QWidget* const page = m_stack->widget(index);
    m_stack->removeWidget(page);
    page->deleteLater();
    // The menu data holds the tab's index: with tab 1 of four removed, the former tabs 2 and 3
    // become 1 and 2.
    for (int i = index; i < m_buttons.size(); ++i)
        if (TovaPushButton* const tab = qobject_cast<TovaPushButton*>(m_buttons.at(i)))
            tab->setContextMenuData(i);
    checkCurrentButton();
}

void TimelineTabWidget::setTabText(int index, QString const& text)
{
    if (index < 0 || index >= m_buttons.size())
        return;
    m_buttons.at(index)->setText(text);
    fitColumnWidth();
}

int TimelineTabWidget::count() const
{
    return m_stack->count();
}

int TimelineTabWidget::currentIndex() const
{
    return m_stack->currentIndex();
}

QWidget* TimelineTabWidget::widget(int index) const
{
    return m_stack->widget(index);
}

void TimelineTabWidget::setCurrentIndex(int index)
{
    if (index < 0 || index >= m_buttons.size())
        return;
    // setChecked raises no buttonClicked, so the stack has to be switched here as well.
    m_buttons.at(index)->setChecked(true);
    m_stack->setCurrentIndex(index);
    m_scroll->ensureWidgetVisible(m_buttons.at(index), 0, 0);
}

void TimelineTabWidget::onButtonClicked(QAbstractButton* button)
{
    m_stack->setCurrentIndex(int(m_buttons.indexOf(button)));
}

void TimelineTabWidget::onCloseClicked()
{
    // sender() is the close button, whose parent is its tab; looking the tab up at the click gives
    // the right index even after earlier removals. Called outside a signal, the slot does nothing.
    QObject* const source = sender();
    if (source == nullptr)
        return;
    QAbstractButton* const tab = qobject_cast<QAbstractButton*>(source->parent());
    if (tab == nullptr)
        return;
    emit tabCloseRequested(int(m_buttons.indexOf(tab)));
}
