/*
 * Builds a row of controls for one bin browser at a time and keeps it in step with that browser.
 * setBrowser creates a new page, wires its buttons, menus and slider to the browser and then
 * discards the previous page, so the member pointers refer to the newest page. The workspace
 * number is kept here and carries over to the next page, while the zoom values are read again from
 * the settings. Slider moves go through sliderZoomed to the view whose button is checked, and
 * updateShowMark settles the text of the Show button.
 */
#include "ui/bins/BinBrowserToolBar.h"

#include "core/TovaSettings.h"
#include "ui/bins/BinBrowser.h"
#include "ui/bins/BinBrowserWidgetFilterMenu.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/bins/model/BinTreeSortModel.h"
#include "ui/viewer/ModeSettings.h"
#include "ui/widgets/TovaElidedLabel.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaSlider.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QString const zoomGroup = QStringLiteral("filebrowser");

} // namespace

// The list of names is kept as a bare pointer and handed to the type menu of each page built, so
// it has to outlive the toolbar.
BinBrowserToolBar::BinBrowserToolBar(QList<QString>* workspaceNames, QWidget* parent)
    : QWidget(parent), m_pages(new QStackedWidget(this)), m_workspaceNames(workspaceNames)
{
    setFixedHeight(32);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
    layout->addStretch();
    m_showMarkTimer.setSingleShot(true);
    // An interval of 0 fires when control returns to the event loop, after the model has finished
    // the change that started the timer.
    m_showMarkTimer.setInterval(0);
    connect(&m_showMarkTimer, &QTimer::timeout, this, &BinBrowserToolBar::updateShowMark);
}

void BinBrowserToolBar::setBrowser(BinBrowser* browser)
{
    auto* page = new QWidget;

    TovaPushButton* const iconButton = TovaWidgetFactory::newIconViewToolButton();
    TovaPushButton* const listButton = TovaWidgetFactory::newListViewToolButton();
    connect(iconButton, &QAbstractButton::clicked, browser, &BinBrowser::switchToIconView);
    connect(listButton, &QAbstractButton::clicked, browser, &BinBrowser::switchToListView);
    auto* views = new QButtonGroup(this);
    views->setExclusive(true);
    views->addButton(iconButton);
    views->addButton(listButton);
    // buttonClicked comes from clicks and not from setChecked, so checking the initial button
    // below does not reach toolButtonPressed.
    connect(views, qOverload<QAbstractButton*>(&QButtonGroup::buttonClicked), this,
            &BinBrowserToolBar::toolButtonPressed);
    QString const current = browser->getCurrentViewTypeName();
    iconButton->setChecked(current == QLatin1String("icon"));
    listButton->setChecked(current == QLatin1String("list"));
    m_iconViewButton = iconButton;
    m_listViewButton = listButton;

    // Set before the type menu loads its settings, because updateShowMark looks up the sort model
    // through this pointer.
    m_browser = browser;
    m_typeFilterMenu = new BinBrowserWidgetFilterMenu(m_workspaceNames, browser);
    m_showButton = TovaWidgetFactory::newPushButton(QStringLiteral("Show"));
    m_showButton->setFixedSize(60, 22);
    m_showButton->setToolTip(QStringLiteral("Show/hide bin items of a specified type"));
    m_showButton->setMenu(m_typeFilterMenu);
    connect(m_typeFilterMenu, &BinBrowserWidgetFilterMenu::filterFlagsChanged, browser, &BinBrowser::filter);
    connect(m_typeFilterMenu, &BinBrowserWidgetFilterMenu::showFilterAppliedSig, this,
            &BinBrowserToolBar::showFilterApplied);
    // What the shown bin holds decides the mark too: a sequence or a bin that comes in hidden marks it.
    for (QAbstractItemModel* const model : {static_cast<QAbstractItemModel*>(browser->getModel()),
                                            static_cast<QAbstractItemModel*>(browser->getSortModel())}) {
        if (!model)
            continue;
        // Starting a pending timer again just restarts it: 200 rows inserted in one go lead to a
        // single update of the mark.
        auto const later = [this] { m_showMarkTimer.start(); };
        // The page is the context object, so these connections end with it even if the project's
        // models live on.
        connect(model, &QAbstractItemModel::rowsInserted, page, later);
        connect(model, &QAbstractItemModel::rowsRemoved, page, later);
        connect(model, &QAbstractItemModel::modelReset, page, later);
        connect(model, &QAbstractItemModel::layoutChanged, page, later);
    }
    m_typeFilterMenu->loadSettings();
    // A page built later starts in the workspace shown, not in the first one; the menu is loaded first so
    // that leaving workspace 0 writes back what it read.
    if (m_workspace != 0)
        m_typeFilterMenu->setModeBinBrowserWidgetFilterMenu(ModeSettings(m_workspace));

    TovaPushButton* const tasks =
        TovaWidgetFactory::newContextMenuButton(browser->getPersistentContextMenu());
    tasks->setToolTip(QStringLiteral("Perform tasks with the selected items"));

    // In a narrow panel the count gives way to the buttons beside it ("1 of 3 sele" ran out of room): cut,
    // it ends in an ellipsis and its tip shows it whole.
    auto* const status = new TovaElidedLabel(QString());
    status->setObjectName(QStringLiteral("binStatus"));
    connect(browser, &BinBrowser::setStatusText, status, &TovaElidedLabel::setFullText);

    TovaSlider* const slider = TovaWidgetFactory::newShortSlider();
    // The slider clamps what it is given: a stored zoom of 90 would show, and be applied, as 75.
    slider->setRange(-50, 75);
    slider->setValue(0);
    connect(slider, &QAbstractSlider::valueChanged, this, &BinBrowserToolBar::sliderZoomed);
    // Written when the handle is let go, not at each of the many values passed during a drag.
    connect(slider, &QAbstractSlider::sliderReleased, this, &BinBrowserToolBar::saveSettings);
    connect(this, &BinBrowserToolBar::zoomIcon, browser, &BinBrowser::zoomIconView);
    connect(this, &BinBrowserToolBar::zoomList, browser, &BinBrowser::zoomTreeView);
    m_zoomSlider = slider;

    auto* metaMenu = new BinBrowserWidgetFilterMetaMenu(browser);
    m_filterButton = TovaWidgetFactory::newPushButton(QStringLiteral("Filter"));
    m_filterButton->setFixedSize(60, 22);
    m_filterButton->setToolTip(QStringLiteral("Filter clips by rating and label"));
    m_filterButton->setMenu(metaMenu);
    connect(metaMenu, &BinBrowserWidgetFilterMetaMenu::filterFlagsChanged, browser, &BinBrowser::filterMeta);
    connect(metaMenu, &BinBrowserWidgetFilterMetaMenu::showFilterAppliedSig, this,
            &BinBrowserToolBar::showFilterMetaApplied);
    metaMenu->loadSettings();

    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(0);
    row->addWidget(iconButton);
    row->addWidget(listButton);
    row->addSpacing(5);
    row->addWidget(m_showButton);
    row->addSpacing(3);
    row->addWidget(tasks);
    row->addSpacing(5);
    row->addWidget(slider);
    row->addSpacing(5);
    row->addWidget(status);
    row->addStretch();
    row->addWidget(m_filterButton);

    // Needs the slider connected and a view button checked. With a stored icon zoom of 20 the
    // slider moves from 0 to 20, sliderZoomed emits zoomIcon(20) and the new browser takes it
    // over; a stored 0 changes nothing and emits nothing.
    loadSettings();

    if (QWidget* const previous = m_pages->currentWidget()) {
        m_pages->removeWidget(previous);
        // Deleted later, since the call may come from a signal of a widget on that very page.
        previous->deleteLater();
    }
    m_pages->addWidget(page);
}

void BinBrowserToolBar::setModeBinBrowserToolbar(ModeSettings const& mode)
{
    // Kept even when there is no menu yet, so that setBrowser can apply it to the page it builds.
    m_workspace = int(mode);
    if (m_typeFilterMenu)
        m_typeFilterMenu->setModeBinBrowserWidgetFilterMenu(mode);
}

void BinBrowserToolBar::setShowButtonEnable(bool enable)
{
    if (m_showButton)
        m_showButton->setEnabled(enable);
}

void BinBrowserToolBar::setShowButtonVisible(bool visible)
{
    if (m_showButton)
        m_showButton->setVisible(visible);
}

void BinBrowserToolBar::loadSettings()
{
    boost::shared_ptr<TovaSettings> const settings = TovaWidgetFactory::newSettings();
    settings->beginGroup(zoomGroup);
    m_iconZoom = settings->value(QStringLiteral("bin_zoom"), 0).toInt();
    // The list view takes the icon zoom until it has a value of its own: with just bin_zoom stored
    // as 30, both start at 30.
    m_listZoom = m_iconZoom;
    if (settings->contains(QStringLiteral("bin_zoom_list")))
        m_listZoom = settings->value(QStringLiteral("bin_zoom_list")).toInt();
    settings->endGroup();
    if (!m_zoomSlider)
        return;
    if (m_iconViewButton && m_iconViewButton->isChecked())
        m_zoomSlider->setValue(m_iconZoom);
    else if (m_listViewButton && m_listViewButton->isChecked())
        m_zoomSlider->setValue(m_listZoom);
}

void BinBrowserToolBar::saveSettings()
{
    boost::shared_ptr<TovaSettings> const settings = TovaWidgetFactory::newSettings();
    settings->beginGroup(zoomGroup);
    settings->setValue(QStringLiteral("bin_zoom"), m_iconZoom);
    settings->setValue(QStringLiteral("bin_zoom_list"), m_listZoom);
    settings->endGroup();
}

void BinBrowserToolBar::showFilterApplied(bool hidingFiles)
{
    m_typeFilterMarked = hidingFiles;
    updateShowMark();
}

// Two independent reasons set the star: the menu's own report, kept in m_typeFilterMarked, and the
// sort model hiding something the bin holds. Either is enough, and both have to be gone before it
// disappears. Without a browser or a sort model the first decides alone.
void BinBrowserToolBar::updateShowMark()
{
    if (!m_showButton)
        return;
    BinTreeSortModel const* const sorted = m_browser ? m_browser->getSortModel() : nullptr;
    bool const hidesHeld = sorted && sorted->hidesEntriesOfKinds(BinBrowserWidgetFilterMenu::menuKinds());
    m_showButton->setText(m_typeFilterMarked || hidesHeld ? QStringLiteral("*Show") : QStringLiteral("Show"));
}

void BinBrowserToolBar::showFilterMetaApplied(bool hidingFiles)
{
    if (m_filterButton)
        m_filterButton->setText(hidingFiles ? QStringLiteral("*Filter") : QStringLiteral("Filter"));
}

// Stores the value for the view whose button is checked, and zooms that view alone, so the other
// keeps its setting.
void BinBrowserToolBar::sliderZoomed(int value)
{
    if (m_iconViewButton && m_iconViewButton->isChecked()) {
        m_iconZoom = value;
        emit zoomIcon(value);
    } else if (m_listViewButton && m_listViewButton->isChecked()) {
        m_listZoom = value;
        emit zoomList(value);
    }
}

// The exclusive group has already moved the check mark when this runs, so the slider change lands
// on the new view. With icons at 20 and the list at -10, a click on the list button moves the
// slider to -10, and sliderZoomed emits zoomList(-10). With equal values the slider stays put and
// nothing is emitted.
void BinBrowserToolBar::toolButtonPressed(QAbstractButton* button)
{
    if (!m_zoomSlider)
        return;
    if (button == m_iconViewButton)
        m_zoomSlider->setValue(m_iconZoom);
    else if (button == m_listViewButton)
        m_zoomSlider->setValue(m_listZoom);
}
