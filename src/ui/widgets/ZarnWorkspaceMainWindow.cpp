/*
 * Builds the main window's frame and keeps its layout across workspaces and runs. Nested splitters
 * hold the docks and the centre, and a tab row above them shows just the tabs of the current
 * workspace. Dragged handles, side docks moved to or from a corner and the docks' done signal lead
 * to saveSettingsTop, while saveSettings does the writing. On loading, the corner flags come
 * first, since they decide which splitter holds each side dock, then the splitter states, then the
 * window's place; collapsed docks wait for loadAfterShowSettings. Sizes set after a change of mode
 * need the posted layout requests delivered first.
 */
#include "ui/widgets/ZarnWorkspaceMainWindow.h"

#include "core/Logger.h"
#include "prefs/reader/PreferenceReader.h"
#include "ui/widgets/ScreenFit.h"

#include "ui/widgets/DockPanel.h"
#include "ui/widgets/TovaApplicationStyle.h"
#include "ui/widgets/TovaFakeSplitterHandle.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaPushButton.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace ZarnWorkspace {

namespace {

// One mode tab: its first caption and its fixed width in pixels.
struct ModeTab
{
    char const* text;
    int width;
};

// The position here is the tab's index everywhere else: in ExportTabs, in firstShowPending and in
// the lists the setWorkspace slots pass. A row added or moved means changing those, and
// ModeTabCount for a new number of rows.
ModeTab const ModeTabs[] = {{"EDIT", 80},  {"EXPORT", 120}, {"IMPORT", 80},
                            {"COLOR", 80}, {"EXPORT", 120}, {"TRANSCODE", 120}};
int const ModeTabCount = 6;
int const ExportTabs[] = {1, 4};

// Leaves out space the desktop reserves, such as a task bar; a window without a screen uses the
// primary one.
QRect availableArea(QWidget const* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen->availableGeometry();
}

// The available area of the screen under a point, or the window's when no screen holds the point.
QRect areaAt(QPoint const& point, QWidget const* window)
{
    // Null in a gap between screens, or for a place stored while a since removed monitor was
    // attached.
    QScreen* const screen = QGuiApplication::screenAt(point);
    return screen != nullptr ? screen->availableGeometry() : availableArea(window);
}

// A size or point the store holds as such; anything else (a number, text, a size of 0 or less) is damage
// and takes the default, not the window's minimum.
QSize storedSize(QSettings const& settings, QString const& key, QSize const& fallback)
{
    QVariant const value = settings.value(key);
    // A key never stored is normal, as on a first start, and takes the fallback without a log
    // entry.
    if (!value.isValid())
        return fallback;
    QSize const size = value.toSize();
    // Both tests count: a type toSize cannot convert gives -1 by -1, while a stored size of 0 by
    // 600 has the right type and fails on its width.
    if (value.userType() == QMetaType::QSize && size.width() > 0 && size.height() > 0)
        return size;
    Logger::Instance().log(Logger::LevelCaution, "The stored window size %s is damaged; the default is used.",
                           key.toUtf8().constData());
    return fallback;
}

QPoint storedPoint(QSettings const& settings, QString const& key, QPoint const& fallback)
{
    QVariant const value = settings.value(key);
    if (!value.isValid())
        return fallback;
    // Negative coordinates pass too: a screen to the left of the primary one or above it has them.
    if (value.userType() == QMetaType::QPoint)
        return value.toPoint();
    Logger::Instance().log(Logger::LevelCaution,
                           "The stored window position %s is damaged; the default is used.",
                           key.toUtf8().constData());
    return fallback;
}

// Application-wide event filter that counts layout requests without holding any back, so that
// deliverPostedLayouts can tell when none are left.
class LayoutRequestCounter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++delivered;
        return false;
    }
    int delivered = 0;
};

// A control shown or hidden deep in a panel changes the least sizes above it one layout level per delivery
// of the posted layout requests: all of them delivered, the splitters see the least sizes the panels keep.
void deliverPostedLayouts()
{
    LayoutRequestCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    // A pass may make layouts further up post new requests, so passes go on until one delivers
    // nothing: a change that climbs three levels may take three passes and an empty fourth. The
    // limit of 64 ends the loop even if layouts keep asking.
    for (int pass = 0; pass < 64; ++pass) {
        counter.delivered = 0;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (counter.delivered == 0)
            break;
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
}

// Paired by index with the docks arrays in saveSettings and loadAfterShowSettings, so all three
// must keep the order left, right, top, bottom.
QString const DockKeys[] = {QStringLiteral("left_collapsed"), QStringLiteral("right_collapsed"),
                            QStringLiteral("top_collapsed"), QStringLiteral("bottom_collapsed")};

} // namespace

// Index 1 gives 120 by 23 whatever its caption, so EXPORT(12) does not widen the tab. Index 6, the
// temporary tab of redrawTabs, lies past the table and takes QTabBar's own hint.
QSize ModeTabBar::tabSizeHint(int index) const
{
    if (!isTabEnabled(index)) {
        return {0, 0};
    }
    if (index >= 0 && index < ModeTabCount) {
        return {ModeTabs[index].width, 23};
    }
    return QTabBar::tabSizeHint(index);
}

void ModeTabBar::redrawTabs()
{
    // A tab folded to no size still paints its caption beside its neighbours: the other modes' tabs hide.
    for (int i = 0; i < count(); ++i) {
        setTabVisible(i, isTabEnabled(i));
    }
    // Adding and removing an empty tab makes QTabBar work out its layout anew from tabSizeHint.
    // The tab is appended, so the indices of the real ones stay as they are.
    int const added = addTab(QString());
    removeTab(added);
}

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), m_topStack(new QStackedWidget), m_leftStack(new QStackedWidget),
      m_rightStack(new QStackedWidget), m_bottomStack(new QStackedWidget), m_centerStack(new QStackedWidget)
{
    TovaApplicationStyle::ensureApplied();
    m_topDock = new DockPanel(DockPanel::Top, m_topStack);
    m_leftDock = new DockPanel(DockPanel::Left, m_leftStack);
    m_rightDock = new DockPanel(DockPanel::Right, m_rightStack);
    m_bottomDock = new DockPanel(DockPanel::Bottom, m_bottomStack);
    m_centerSplitter = new Splitter(Qt::Vertical);
    m_leftToRightSplitter = new Splitter(Qt::Horizontal);
    m_topBottomSplitter = new Splitter(Qt::Vertical);
    m_mainSplitter = new Splitter(Qt::Horizontal);

    for (DockPanel* dock : {m_topDock, m_leftDock, m_rightDock, m_bottomDock}) {
        connect(dock, &DockPanel::doneClickedDockBar, this, &MainWindow::saveSettingsTop);
    }
    struct Composition
    {
        Splitter* splitter;
        QList<QWidget*> widgets;
    };
    // Inner splitters come before those that hold them. By default the side docks stand beside the
    // top dock and the centre, the bottom dock runs under them all, and the main splitter has a
    // single child until a side dock becomes a corner.
    Composition const compositions[] = {
        {m_centerSplitter, {m_topDock, m_centerStack}},
        {m_leftToRightSplitter, {m_leftDock, m_centerSplitter, m_rightDock}},
        {m_topBottomSplitter, {m_leftToRightSplitter, m_bottomDock}},
        {m_mainSplitter, {m_topBottomSplitter}},
    };
    for (Composition const& composition : compositions) {
        composition.splitter->setChildrenCollapsible(false);
        composition.splitter->setObjectName(QStringLiteral("MainWindowSplitter"));
        for (QWidget* widget : composition.widgets) {
            composition.splitter->addWidget(widget);
        }
        connect(composition.splitter, &QSplitter::splitterMoved, this, &MainWindow::splitterMovedSlot);
    }

    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(0, 8, 0, 0);

    m_modeTabBar = new ModeTabBar;
    m_modeTabBar->setDrawBase(false);
    m_modeTabBar->setObjectName(QStringLiteral("ModeTabs"));
    for (int i = 0; i < ModeTabCount; ++i) {
        m_modeTabBar->addTab(QString::fromLatin1(ModeTabs[i].text));
        firstShowPending.insert(i, true);
    }
    // Hidden until showTabs picks a workspace; up to then all six tabs are enabled.
    m_modeTabBar->hide();
    tabRow->addStretch(1);
    tabRow->addWidget(m_modeTabBar);
    tabRow->addStretch(1);

    m_statusButton = new TovaStatusButton;
    auto* menu = new TovaMenu(m_statusButton);
    // A QWidgetAction lets the menu show a whole widget; parts added to the end of m_statusLayout
    // later appear below the heading.
    auto* action = new QWidgetAction(menu);
    auto* statusWidget = new QWidget;
    m_statusLayout = new QVBoxLayout(statusWidget);
    auto* heading = new QHBoxLayout;
    heading->addWidget(new QLabel(QStringLiteral("Status Panel")));
    heading->addStretch(1);
    m_statusLayout->addLayout(heading);
    action->setDefaultWidget(statusWidget);
    menu->addAction(action);
    m_statusButton->setMenu(menu);
    tabRow->addWidget(m_statusButton);
    tabRow->addSpacing(10);

    auto shortcut = [this](Qt::Key key, void (MainWindow::*slot)()) {
        connect(new QShortcut(QKeySequence(key), this, nullptr, nullptr, Qt::WindowShortcut),
                &QShortcut::activated, this, slot);
    };
    shortcut(Qt::Key_F1, &MainWindow::activateImportTab);
    shortcut(Qt::Key_F2, &MainWindow::activateMotionTab);
    shortcut(Qt::Key_F3, &MainWindow::activateStillsTab);

    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(2);
    column->addLayout(tabRow);
    column->addSpacing(4);
    column->addWidget(new TovaFakeSplitterHandle(Qt::Horizontal));
    auto* lighter = new TovaFakeSplitterHandle(Qt::Horizontal);
    lighter->setPen(QPen(QColor(57, 57, 57)));
    column->addWidget(lighter);
    column->addWidget(m_mainSplitter);
    setCentralWidget(central);
}

namespace {

// The left and right docks' own widths, and the viewer's least width with the splitter handles and the
// window's border.
constexpr int SidesWidth = 396 + 390;
// With the sides, the whole needs 786 + 632 = 1418 pixels, more than a 1280-pixel screen has, so
// the side widths must be able to shrink.
constexpr int CentreWidth = 620 + 12;

} // namespace

int MainWindow::sideWidth(int wanted)
{
    return ScreenFit::sideWidthOnScreen(wanted, SidesWidth, CentreWidth, true);
}

int MainWindow::paneWidth(int wanted)
{
    return ScreenFit::sideWidthOnScreen(wanted, SidesWidth, CentreWidth, false);
}

// The sizes are worked out for the primary screen's available area, not the window's own extent;
// QSplitter spreads any difference over its widgets.
void MainWindow::setInitialSizes(int left, int right, int top, int bottom)
{
    // Given against the previous mode's least sizes, the docks would be squeezed now and widen later, once
    // the panels settle.
    deliverPostedLayouts();
    QRect const area = QGuiApplication::primaryScreen()->availableGeometry();
    int const W = area.width();
    int const H = area.height();
    // The heights are a 1080-line screen's: a shorter one gives the top and bottom docks their share of it,
    // or the viewer between them keeps only its controls.
    constexpr int DeskHeight = 1080;
    if (H < DeskHeight) {
        // Multiplied before dividing, as 720 / 1080 in whole numbers is 0: on a 720-line area a
        // top of 300 becomes 300 * 720 / 1080 = 200.
        top = top * H / DeskHeight;
        bottom = bottom * H / DeskHeight;
    }
    m_centerSplitter->setSizes({top, H - top - bottom});
    m_centerSplitter->setMinimumHeight(366);
    m_topBottomSplitter->setSizes({H - bottom, bottom});
    m_topBottomSplitter->setMinimumHeight(m_leftToRightSplitter->minimumHeight() +
                                          m_bottomDock->minimumHeight());
    m_leftToRightSplitter->setMinimumHeight(m_centerSplitter->minimumHeight());
    // The corner flags tell which splitter holds each side dock, and each list must match that
    // splitter's children in order. For W 1920, left 396 and right 390 the middle gets 1134 in
    // each case. With only the right dock as corner, the main splitter takes {1530, 390} and the
    // inner one divides the 1530 into {396, 1134}.
    if (m_bottomLeftAsCorner && m_bottomRightAsCorner) {
        m_mainSplitter->setSizes({left, W - left - right, right});
    } else if (m_bottomRightAsCorner) {
        m_mainSplitter->setSizes({W - right, right});
        m_leftToRightSplitter->setSizes({left, W - right - left});
    } else if (m_bottomLeftAsCorner) {
        m_mainSplitter->setSizes({left, W - left});
        m_leftToRightSplitter->setSizes({W - right - left, right});
    } else {
        m_leftToRightSplitter->setSizes({left, W - left - right, right});
    }
}

void MainWindow::setBottomLeftAsCorner(bool corner)
{
    moveSideDock(true, corner);
}

void MainWindow::setBottomRightAsCorner(bool corner)
{
    moveSideDock(false, corner);
}

// An unchanged flag returns early, so nothing is laid out again and no save is asked for.
void MainWindow::moveSideDock(bool left, bool corner)
{
    bool& asCorner = left ? m_bottomLeftAsCorner : m_bottomRightAsCorner;
    if (asCorner == corner) {
        return;
    }
    // Measured before the dock changes parent, as the move may give it another width.
    int const W = width();
    int const L = m_leftDock->width();
    int const R = m_rightDock->width();
    // Painting is off and the splitters are hidden during the move, so no half-moved layout shows;
    // both are undone below.
    setUpdatesEnabled(false);
    m_mainSplitter->hide();
    asCorner = corner;
    Splitter* target = corner ? m_mainSplitter : m_leftToRightSplitter;
    // Inserting the dock also takes it out of its old splitter, since a widget has one parent.
    // First place for the left dock and last for the right keep the order left, middle, right.
    if (left) {
        target->insertWidget(0, m_leftDock);
    } else {
        target->addWidget(m_rightDock);
    }
    // Two children mean the other side dock is in the other splitter. For W 1600, L 400 and R 300,
    // making the left dock a corner gives the main splitter {400, 1200}; the right dock following
    // makes three children and {400, 900, 300}. Moving the left one back then gives the inner
    // splitter {400, 900}, as the right dock's 300 lies outside it.
    if (target->count() == 2) {
        int const side = left ? L : R;
        int const rest = corner ? W - side : W - L - R;
        target->setSizes(left ? QList<int>{side, rest} : QList<int>{rest, side});
    } else {
        target->setSizes({L, W - L - R, R});
    }
    m_mainSplitter->show();
    setUpdatesEnabled(true);
    emit saveSettingsTop();
}

// The dock is looked for in both splitters, as its corner flag decides which one holds it.
void MainWindow::setLeftPanelWidth(int width)
{
    Splitter* splitter = m_leftToRightSplitter;
    int index = splitter->indexOf(m_leftDock);
    if (index < 0) {
        splitter = m_mainSplitter;
        index = splitter->indexOf(m_leftDock);
    }
    if (index < 0) {
        return;
    }
    // Handle i lies before widget i, so the dock's right edge is handle index + 1. The dock starts
    // at 0, which makes the handle's position its width. The move emits splitterMoved and so asks
    // for a save.
    splitter->moveHandleTo(width, index + 1);
}

void MainWindow::maximizeLeftPanel()
{
    // Far past any legal position, so the handle stops where the neighbours' least sizes allow.
    setLeftPanelWidth(16777215);
}

void MainWindow::showTabs(int current, QList<int> const& enabled)
{
    // The workspace's own tabs show before the others hide: hiding the current tab would move it.
    for (int i : enabled) {
        m_modeTabBar->setTabEnabled(i, true);
        m_modeTabBar->setTabVisible(i, true);
    }
    m_modeTabBar->setCurrentIndex(current);
    // From motion to transcode, tab 5 is already enabled and current when 0 to 4 are disabled
    // here; redrawTabs then hides them. The current tab must therefore be in the enabled list.
    for (int i = 0; i < ModeTabCount; ++i) {
        m_modeTabBar->setTabEnabled(i, enabled.contains(i));
    }
    m_modeTabBar->redrawTabs();
    m_modeTabBar->show();
}

void MainWindow::setWorkspaceMotion()
{
    showTabs(0, {0, 1});
}

void MainWindow::setWorkspaceStills()
{
    showTabs(2, {2, 3, 4});
}

void MainWindow::setWorkspaceTranscode()
{
    showTabs(5, {5});
}

void MainWindow::splitterMovedSlot(int, int)
{
    emit saveSettingsTop();
}

// Both EXPORT tabs get the caption, whichever workspace is shown: 3 gives EXPORT(3), 0 or less the
// plain word.
void MainWindow::onExportCountChanged(int count)
{
    QString const text = count <= 0 ? QStringLiteral("EXPORT") : QStringLiteral("EXPORT(%1)").arg(count);
    for (int tab : ExportTabs) {
        m_modeTabBar->setTabText(tab, text);
    }
}

void MainWindow::loadSettings(QSettings& settings, QString const& group)
{
    settings.beginGroup(group);
    PreferenceReader const reader(settings);
    // The docks must be in their stored splitters before the states are restored, since a state
    // holds one size per child.
    setBottomLeftAsCorner(reader.readBool(QStringLiteral("bottom_left_as_corner"), false));
    setBottomRightAsCorner(reader.readBool(QStringLiteral("bottom_right_as_corner"), false));
    // Emitted even when the flags did not change, so that listeners can take over the loaded
    // values.
    emit bottomLeftAsCornerUpdated(m_bottomLeftAsCorner);
    emit bottomRightAsCornerUpdated(m_bottomRightAsCorner);
    restoreSplitterStates(settings);
    settings.endGroup();

    settings.beginGroup(QStringLiteral("window"));
    settings.beginGroup(QStringLiteral("mainwindow"));
    // A place stored by an older run, or from a larger screen, may reach past the edges: the window comes
    // back inside the screen it was on, or inside its own.
    QRect const area = availableArea(this);
    // The window's place is kept outside the workspace's group, so all workspaces share it. With
    // nothing stored, the window fills its screen's available area.
    QPoint const position = storedPoint(settings, QStringLiteral("main_pos"), area.topLeft());
    QSize const size = storedSize(settings, QStringLiteral("main_size"), area.size());
    QRect const placed = ScreenFit::fitted(QRect(position, size), areaAt(position, this));
    resize(placed.size());
    move(placed.topLeft());
    settings.endGroup();
    settings.endGroup();
}

void MainWindow::restoreSplitterStates(QSettings& settings)
{
    // A missing key gives an empty array, which restoreState refuses, leaving the splitter as it
    // is.
    m_centerSplitter->restoreState(settings.value(QStringLiteral("center_splitter")).toByteArray());
    m_leftToRightSplitter->restoreState(
        settings.value(QStringLiteral("left_to_right_splitter")).toByteArray());
    m_topBottomSplitter->restoreState(settings.value(QStringLiteral("top_bottom_splitter")).toByteArray());
    m_mainSplitter->restoreState(settings.value(QStringLiteral("main_splitter")).toByteArray());
}

// Repeats only the splitter part of loadSettings, so the corner flags must already be those stored
// in the group.
void MainWindow::restoreSplittersOnceLaidOut(QSettings& settings, QString const& group)
{
    // Until the panels have settled, a splitter given stored sizes would squeeze them to the old least
    // sizes and keep the squeezed ones.
    deliverPostedLayouts();
    settings.beginGroup(group);
    restoreSplitterStates(settings);
    settings.endGroup();
}

void MainWindow::saveSettings(QSettings& settings, QString const& group)
{
    settings.beginGroup(group);
    settings.setValue(QStringLiteral("bottom_left_as_corner"), m_bottomLeftAsCorner);
    settings.setValue(QStringLiteral("bottom_right_as_corner"), m_bottomRightAsCorner);
    settings.setValue(QStringLiteral("center_splitter"), m_centerSplitter->saveState());
    settings.setValue(QStringLiteral("left_to_right_splitter"), m_leftToRightSplitter->saveState());
    settings.setValue(QStringLiteral("top_bottom_splitter"), m_topBottomSplitter->saveState());
    settings.setValue(QStringLiteral("main_splitter"), m_mainSplitter->saveState());
    DockPanel* const docks[] = {m_leftDock, m_rightDock, m_topDock, m_bottomDock};
    for (int i = 0; i < 4; ++i) {
        settings.setValue(DockKeys[i], docks[i]->isCollapsed());
    }
    settings.endGroup();
    settings.beginGroup(QStringLiteral("window"));
    settings.beginGroup(QStringLiteral("mainwindow"));
    // What is saved fits the screen the window is on: a window manager may have left its frame over the
    // edges, and the next start puts the window where it was.
    QRect const frame = frameGeometry();
    QRect const placed = ScreenFit::fitted(frame, areaAt(frame.center(), this));
    // The stored size is without the frame, so it shrinks by what the frame lost: a frame 1940
    // wide fitted to 1920 turns an inner width of 1936 into 1916. The position is the frame's
    // corner, which is what move takes.
    settings.setValue(QStringLiteral("main_size"), size() - (frame.size() - placed.size()));
    settings.setValue(QStringLiteral("main_pos"), placed.topLeft());
    settings.endGroup();
    settings.endGroup();
}

void MainWindow::loadAfterShowSettings(QSettings& settings, QString const& group)
{
    settings.beginGroup(group);
    DockPanel* const docks[] = {m_leftDock, m_rightDock, m_topDock, m_bottomDock};
    for (int i = 0; i < 4; ++i) {
        // A dock without a stored flag is expanded, not left as it was.
        docks[i]->setCollapsed(PreferenceReader(settings).readBool(DockKeys[i], false));
    }
    settings.endGroup();
}

} // namespace ZarnWorkspace
