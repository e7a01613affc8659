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
#include "ui/widgets/TovaNoFocusItemDelegate.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QScreen>
#include <QShowEvent>
#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>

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
    row->addWidget(mStack);

    auto* container = new QWidget(this);
    auto* inner = new QVBoxLayout(container);
    inner->setContentsMargins(20, 10, 20, 10);
    inner->addLayout(row);
    inner->addSpacing(10);
    inner->addWidget(TovaWidgetFactory::newOkCancelConnectedButtonBox(this, nullptr));

    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addSpacing(6);
    outer->addWidget(container);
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
    list->setWordWrap(true);
    list->setFixedWidth(110);
    list->setItemDelegate(new TovaNoFocusItemDelegate(list));
    for (ZarnTovaPreferencesPage* page : mPages)
        list->addItem(page->getName());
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
    if (isVisible())
        fitShownPage();
}

void ZarnTovaPreferencesDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    fitShownPage();
}

void ZarnTovaPreferencesDialog::fitShownPage()
{
    // Grows to the page's room within the screen; never shrinks a size the user chose.
    QSize room = sizeHint();
    if (QScreen const* const shownOn = screen())
        room = room.boundedTo(shownOn->availableGeometry().size());
    QSize const wanted = size().expandedTo(room);
    if (wanted != size())
        resize(wanted);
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
