#include "ui/prefs/ZarnTovaPreferencesDialog.h"

#include "prefs/ZarnTovaPreferences.h"
#include "ui/prefs/ZarnTovaPreferencesAutoUpdatesPage.h"
#include "ui/prefs/ZarnTovaPreferencesCachePage.h"
#include "ui/prefs/ZarnTovaPreferencesColorSciencePage.h"
#include "ui/prefs/ZarnTovaPreferencesExportPage.h"
#include "ui/prefs/ZarnTovaPreferencesGeneralPage.h"
#include "ui/prefs/ZarnTovaPreferencesIPSPage.h"
#include "ui/prefs/ZarnTovaPreferencesImportPage.h"
#include "ui/prefs/ZarnTovaPreferencesInputDevicesPage.h"
#include "ui/prefs/ZarnTovaPreferencesSDIPage.h"
#include "ui/prefs/ZarnTovaPreferencesSnapshotPage.h"
#include "ui/prefs/ZarnTovaPreferencesTimelinePage.h"
#include "ui/prefs/ZarnTovaPreferencesTranscodePage.h"
#include "ui/widgets/ScreenFit.h"
#include "ui/widgets/TovaNoFocusItemDelegate.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The size the dialog opens at on a fresh home: room for the widest pages side by side with the page list.
constexpr QSize kOwnSize(900, 640);
// Room left on the screen for a window manager's frame that is not known before the dialog shows.
constexpr QMargins kFrameRoom(8, 40, 8, 12);

bool takesTab(QWidget const* widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
}

// The widget's descendants that take Tab, container by container, each container's children in reading order:
// rows from the top, left to right within a row.
void appendInScreenOrder(QWidget* parent, QList<QWidget*>& chain)
{
    QList<QWidget*> children;
    for (QObject* const child : parent->children())
        if (auto* const widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow() && !widget->isHidden())
            children << widget;
    std::stable_sort(children.begin(), children.end(),
                     [](QWidget const* a, QWidget const* b) { return a->geometry().top() < b->geometry().top(); });
    for (int rowStart = 0; rowStart < children.size();) {
        int const rowBottom = children[rowStart]->geometry().bottom();
        int rowEnd = rowStart + 1;
        while (rowEnd < children.size() && children[rowEnd]->geometry().center().y() <= rowBottom)
            ++rowEnd;
        std::stable_sort(children.begin() + rowStart, children.begin() + rowEnd,
                         [](QWidget const* a, QWidget const* b) { return a->geometry().left() < b->geometry().left(); });
        rowStart = rowEnd;
    }
    for (QWidget* const child : children) {
        if (takesTab(child))
            chain << child;
        appendInScreenOrder(child, chain);
    }
}

} // namespace

ZarnTovaPreferencesDialog::ZarnTovaPreferencesDialog(boost::shared_ptr<PluginManager> const& pluginManager,
                                                     boost::shared_ptr<ZarnWebSiteHandler> const& webSiteHandler,
                                                     QWidget* parent, int feedType)
    : QDialog(parent), mPluginManager(pluginManager), mWebSiteHandler(webSiteHandler)
{
    setWindowTitle(tr("Preferences"));
    mPages = {new ZarnTovaPreferencesGeneralPage(MainApplication),
              new ZarnTovaPreferencesColorSciencePage,
              new ZarnTovaPreferencesSDIPage,
              new ZarnTovaPreferencesIPSPage,
              new ZarnTovaPreferencesSnapshotPage(MainApplication),
              new ZarnTovaPreferencesTimelinePage,
              new ZarnTovaPreferencesImportPage,
              new ZarnTovaPreferencesExportPage,
              new ZarnTovaPreferencesTranscodePage,
              new ZarnTovaPreferencesCachePage,
              &mKeyboardPage,
              new ZarnTovaPreferencesInputDevicesPage};
    if (feedType != ZarnVersion::NoUpdater)
        mPages.append(new ZarnTovaPreferencesAutoUpdatesPage);

    mStack = createTabWidget();
    mTabList = createTabList();

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(mTabList);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    row->addWidget(line);
    // Every page keeps the dialog's size: one taller or wider than the room scrolls.
    mPageArea = new QScrollArea(this);
    mPageArea->setFrameShape(QFrame::NoFrame);
    mPageArea->setWidgetResizable(true);
    mPageArea->setFocusPolicy(Qt::NoFocus);
    mPageArea->setWidget(mStack);
    row->addWidget(mPageArea, 1);

    auto* container = new QWidget(this);
    auto* inner = new QVBoxLayout(container);
    inner->setContentsMargins(20, 10, 20, 10);
    inner->addLayout(row);
    inner->addSpacing(10);
    mButtons = TovaWidgetFactory::newOkCancelConnectedButtonBox(this, nullptr);
    inner->addWidget(mButtons);

    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addSpacing(6);
    outer->addWidget(container);
    ScreenFit::install(this);
}

// The stack owns every page but the keyboard page, which leaves the stack as it is destroyed first.
ZarnTovaPreferencesDialog::~ZarnTovaPreferencesDialog() = default;

QStackedWidget* ZarnTovaPreferencesDialog::createTabWidget()
{
    auto* stack = new QStackedWidget(this);
    for (ZarnTovaPreferencesPage* page : mPages)
        stack->addWidget(page->getWidget());
    return stack;
}

QListWidget* ZarnTovaPreferencesDialog::createTabList()
{
    auto* list = new QListWidget(this);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAlternatingRowColors(true);
    list->setItemDelegate(new TovaNoFocusItemDelegate(list));
    list->setObjectName(QStringLiteral("PreferencesPageList"));
    // The items draw no focus rectangle, so the list's frame shows where the keys go.
    list->setStyleSheet(QStringLiteral("QListWidget#PreferencesPageList { border: 1px solid palette(mid); }"
                                       "QListWidget#PreferencesPageList:focus { border-color: palette(bright-text); }"));
    for (ZarnTovaPreferencesPage* page : mPages)
        list->addItem(page->getName());
    // One line a name, each whole: as wide as the longest in the list's own polished font and frame.
    list->ensurePolished();
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFixedWidth(std::max(110, list->sizeHintForColumn(0) + 2 * list->frameWidth() + 4));
    // Every name in sight, whatever the page beside it: the list is the way to the other pages.
    int rows = 0;
    for (int row = 0; row < list->count(); ++row)
        rows += list->sizeHintForRow(row);
    list->setMinimumHeight(rows + 2 * list->frameWidth());
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(list, &QListWidget::currentRowChanged, this, &ZarnTovaPreferencesDialog::onTabChanged);
    list->setCurrentRow(0);
    return list;
}

void ZarnTovaPreferencesDialog::setupWidgets(ZarnTovaPreferences* preferences)
{
    mPreferences = preferences;
    if (!mPreferences)
        return;
    if (!mPages.first()->areWidgetsCreated())
        mPages.first()->createWidgets();
    for (ZarnTovaPreferencesPage* page : mPages)
        if (page->areWidgetsCreated())
            page->setupWidgets(*mPreferences);
    takeSize();
}

void ZarnTovaPreferencesDialog::onTabChanged(int index)
{
    if (!mPreferences)
        return;
    if (index >= 0 && index < mPages.size() && !mPages[index]->areWidgetsCreated()) {
        mPages[index]->createWidgets();
        mPages[index]->setupWidgets(*mPreferences);
    }
    mStack->setCurrentIndex(index);
    // Only the page shown asks for room, so the scrolled area is as large as this page and no other; the page
    // is laid out at the size it asks for, and scrolls where the room is less, rather than squeezed.
    for (int i = 0; i < mStack->count(); ++i) {
        QSizePolicy::Policy const policy =
            i == mStack->currentIndex() ? QSizePolicy::Minimum : QSizePolicy::Ignored;
        mStack->widget(i)->setSizePolicy(policy, policy);
    }
    mStack->updateGeometry();
    mPageArea->ensureVisible(0, 0);
}

void ZarnTovaPreferencesDialog::setUserSize(QSize const& size)
{
    mUserSize = size;
    takeSize();
}

QSize ZarnTovaPreferencesDialog::userSize() const
{
    return mUserSize;
}

void ZarnTovaPreferencesDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Before it shows, and at the size it gave itself, the size is not the user's doing.
    if (isVisible() && event->size() != mOwnSize)
        mUserSize = event->size();
}

void ZarnTovaPreferencesDialog::takeSize()
{
    if (isVisible())
        return;
    QSize target = mUserSize.isValid() ? mUserSize : kOwnSize;
    QRect const area = ScreenFit::availableArea(this);
    if (area.isValid())
        target = target.boundedTo(area.marginsRemoved(kFrameRoom).size());
    target = target.expandedTo(minimumSizeHint());
    mOwnSize = target;
    resize(target);
}

QList<QWidget*> ZarnTovaPreferencesDialog::tabChain() const
{
    QList<QWidget*> chain{mTabList};
    if (QWidget* const page = mStack->currentWidget())
        appendInScreenOrder(page, chain);
    QList<QAbstractButton*> buttons = mButtons->buttons();
    std::sort(buttons.begin(), buttons.end(),
              [](QAbstractButton const* a, QAbstractButton const* b) { return a->x() < b->x(); });
    for (QAbstractButton* const button : buttons)
        chain << button;
    chain.erase(std::remove_if(chain.begin(), chain.end(),
                               [](QWidget* widget) { return !widget->isVisible() || !widget->isEnabled(); }),
                chain.end());
    return chain;
}

bool ZarnTovaPreferencesDialog::focusNextPrevChild(bool next)
{
    QList<QWidget*> const chain = tabChain();
    QWidget* const focused = focusWidget();
    // The focused widget, or the nearest control of the chain that holds it.
    int at = chain.indexOf(focused);
    for (QWidget* holder = focused; at < 0 && holder && holder != this; holder = holder->parentWidget())
        at = chain.indexOf(holder);
    if (chain.isEmpty() || at < 0)
        return QDialog::focusNextPrevChild(next);
    int const step = next ? 1 : -1;
    QWidget* const target = chain[(at + step + chain.size()) % chain.size()];
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // A control below the page's room scrolls into sight as it takes the keys.
    if (mStack->isAncestorOf(target))
        mPageArea->ensureWidgetVisible(target);
    return true;
}

void ZarnTovaPreferencesDialog::setTab(int index)
{
    if (mPreferences)
        mTabList->setCurrentRow(index);
}

void ZarnTovaPreferencesDialog::apply(ZarnTovaPreferences& preferences)
{
    for (ZarnTovaPreferencesPage* page : mPages)
        if (page->areWidgetsCreated())
            page->apply(preferences);
}

void ZarnTovaPreferencesDialog::reject()
{
    mKeyboardPage.cancelChanges();
    QDialog::reject();
}
