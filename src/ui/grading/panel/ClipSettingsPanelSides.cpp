/*
 * Decides whether each settings panel sits left, right or bottom in a given mode, remembers that
 * choice per mode and moves the widgets to match. The side field of each panel is the shared
 * state: loadSides fills it from stored settings or defaults, and saveSides writes it back. For
 * the current mode, loading goes on to moveToSides, which shifts panels between the side
 * containers once these exist, while setInitialSides empties and refills them. Both rebuild
 * leftPanels, rightPanels and bottomPanels and end in finishPlacement, which shows active panels
 * and saves the sides.
 */
#include "ui/grading/panel/ClipSettingsPanel.h"

#include "core/TovaSettings.h"
#include "ui/grading/panel/WholePanel.h"
#include "ui/widgets/PanelStateTracker.h"
#include "ui/widgets/TovaWidgetFactory.h"

namespace {

// The fallback for a panel with no stored side. Names must match exactly, and a name not listed
// goes right, so a new panel lands there until it gets a line here.
AccordionSidePanel::PanelSide defaultSide(QString const& name, ModeSettings mode)
{
    if (name == QLatin1String("timeline") || name == QLatin1String("marker_thumbnails") ||
        name == QLatin1String("audio_sync_tool"))
        return AccordionSidePanel::Bottom;
    if (name == QLatin1String("filebrowser"))
        return AccordionSidePanel::Left;
    // The two mode tests form one condition, as ?: binds more loosely than ||: ModeMotion gives
    // Left, ModeTranscode gives Bottom.
    if (name == QLatin1String("binbrowser"))
        return mode == ModeMotion || mode == ModeMotionExport ? AccordionSidePanel::Left : AccordionSidePanel::Bottom;
    if (name == QLatin1String("export_status")) {
        // Three outcomes for export_status: ModeStillsExport gives Left, ModeTranscode gives
        // Right, and the remaining modes, ModeMotionExport among them, give Bottom.
        if (mode == ModeStillsExport)
            return AccordionSidePanel::Left;
        return mode == ModeTranscode ? AccordionSidePanel::Right : AccordionSidePanel::Bottom;
    }
    return AccordionSidePanel::Right;
}

// A snapshot with its own lists over the shared records: changing a panel's side later does not
// regroup it here.
struct BySide
{
    QList<ClipSettingsPanel::PanelInfoPtr> left;
    QList<ClipSettingsPanel::PanelInfoPtr> right;
    QList<ClipSettingsPanel::PanelInfoPtr> bottom;
};

// The records in list order, by their panels' sides; a panel on no side is left out.
BySide splitBySide(QList<ClipSettingsPanel::PanelInfoPtr> const& infos)
{
    BySide sides;
    for (ClipSettingsPanel::PanelInfoPtr const& info : infos) {
        if (info->panel->side == AccordionSidePanel::Left)
            sides.left << info;
        else if (info->panel->side == AccordionSidePanel::Right)
            sides.right << info;
        else if (info->panel->side == AccordionSidePanel::Bottom)
            sides.bottom << info;
    }
    return sides;
}

} // namespace

// The result becomes part of a settings group name, so changing a string cuts off the layouts
// stored under the old one. A value outside the listed modes gives a null string, which leaves the
// bare prefix as the group.
QString ClipSettingsPanel::getPanelName(ModeSettings const& mode)
{
    switch (mode) {
    case ModeMotion:
        return QStringLiteral("motion");
    case ModeMotionExport:
        return QStringLiteral("motionExport");
    case ModeStillsImport:
        return QStringLiteral("stillsImport");
    case ModeStillsColor:
        return QStringLiteral("stillsColor");
    case ModeStillsExport:
        return QStringLiteral("stillsExport");
    case ModeTranscode:
        return QStringLiteral("transcode");
    }
    return QString();
}

// Filters on the side fields as they stand, so call it after they are set. The result keeps the
// order of panelInfos, which stretchPanelFullHeight relies on to tell which panel is last.
QList<AccordionSidePanel*> ClipSettingsPanel::getUserPanels(PanelSide side) const
{
    QList<AccordionSidePanel*> panels;
    for (PanelInfoPtr const& info : panelInfos) {
        if (info->panel->side == side && !info->excludedFromUserLayout)
            panels << info->panel;
    }
    return panels;
}

QList<ClipSettingsPanel::PanelInfoPtr> ClipSettingsPanel::getAllUserCombinedPanelInfo() const
{
    QList<PanelInfoPtr> infos;
    for (PanelInfoPtr const& info : panelInfos) {
        if (!info->excludedFromUserLayout)
            infos << info;
    }
    return infos;
}

void ClipSettingsPanel::saveSides()
{
    saveSides(modeSettings);
}

// Stores the side fields as they are now under the given mode, whichever mode they were loaded
// for. To save a mode that is not on screen, load its sides first, as resetPanelsAllModes does.
void ClipSettingsPanel::saveSides(ModeSettings const& mode)
{
    boost::shared_ptr<TovaSettings> const settings = TovaWidgetFactory::newSettings(nullptr);
    settings->beginGroup(QStringLiteral("side_panels_") + getPanelName(mode));
    for (PanelInfoPtr const& info : std::as_const(panelInfos)) {
        // Keys nest like side_panels_motion/timeline/sideBottom. Without the matching endGroup the
        // next panel's group would open inside this one.
        settings->beginGroup(info->panel->symbolicName());
        switch (info->panel->side) {
        // The other two keys must go, because loadSides tests left, bottom and right in that
        // order. If a panel moved from left to right kept sideLeft, the next load would put it
        // back on the left.
        case AccordionSidePanel::Left:
            settings->remove(QStringLiteral("sideRight"));
            settings->remove(QStringLiteral("sideBottom"));
            settings->setValue(QStringLiteral("sideLeft"), true);
            break;
        case AccordionSidePanel::Right:
            settings->remove(QStringLiteral("sideLeft"));
            settings->remove(QStringLiteral("sideBottom"));
            settings->setValue(QStringLiteral("sideRight"), true);
            break;
        case AccordionSidePanel::Bottom:
            settings->remove(QStringLiteral("sideLeft"));
            settings->remove(QStringLiteral("sideRight"));
            settings->setValue(QStringLiteral("sideBottom"), true);
            break;
        // A panel on no side writes nothing, so keys stored for it earlier stay as they were.
        default:
            break;
        }
        settings->endGroup();
    }
    settings->endGroup();
}

void ClipSettingsPanel::loadSides(bool useDefaults)
{
    loadSides(modeSettings, useDefaults);
}

void ClipSettingsPanel::loadSides(ModeSettings const& mode, bool useDefaults)
{
    boost::shared_ptr<TovaSettings> const settings = TovaWidgetFactory::newSettings(nullptr);
    settings->beginGroup(QStringLiteral("side_panels_") + getPanelName(mode));
    for (PanelInfoPtr const& info : std::as_const(panelInfos)) {
        AccordionSidePanel* panel = info->panel;
        settings->beginGroup(panel->symbolicName());
        // A missing key reads as false, so a panel never saved for this mode falls through to
        // defaultSide. With useDefaults every panel does, and the stored keys are neither read nor
        // removed here.
        if (!useDefaults && settings->value(QStringLiteral("sideLeft"), false).toBool())
            panel->side = AccordionSidePanel::Left;
        else if (!useDefaults && settings->value(QStringLiteral("sideBottom"), false).toBool())
            panel->side = AccordionSidePanel::Bottom;
        else if (!useDefaults && settings->value(QStringLiteral("sideRight"), false).toBool())
            panel->side = AccordionSidePanel::Right;
        else
            panel->side = defaultSide(panel->symbolicName(), mode);
        settings->endGroup();
    }
    settings->endGroup();
    // For another mode only the side fields change while the widgets stay put, so the caller has
    // to load the current mode again afterwards. For the current mode the move also saves through
    // finishPlacement, so loading defaults replaces the stored sides.
    if (mode == modeSettings)
        moveToSides();
}

void ClipSettingsPanel::setInitialSides()
{
    BySide const sides = splitBySide(panelInfos);
    setInitialSides(sides.left, sides.right, sides.bottom);
}

void ClipSettingsPanel::setInitialSides(QList<PanelInfoPtr> const& left, QList<PanelInfoPtr> const& right,
                                        QList<PanelInfoPtr> const& bottom)
{
    auto place = [this](QList<PanelInfoPtr> const& infos, PanelSide side, void (ClipSettingsPanel::*handler)()) {
        for (PanelInfoPtr const& info : infos) {
            // The null receiver and slot drop every connection of this signal, whoever made it.
            // Otherwise a panel placed twice would answer one right click with two handlers,
            // perhaps one for its former side.
            disconnect(info->panel->titleBar(), &FoldingTitleBar::rightClicked, nullptr, nullptr);
            connect(info->panel->titleBar(), &FoldingTitleBar::rightClicked, this, handler);
            info->panel->side = side;
        }
    };
    place(left, AccordionSidePanel::Left, &ClipSettingsPanel::onLeftPanelRightClicked);
    place(right, AccordionSidePanel::Right, &ClipSettingsPanel::onRightPanelRightClicked);
    place(bottom, AccordionSidePanel::Bottom, &ClipSettingsPanel::onBottomPanelRightClicked);

    // Has to follow the three place calls, since getUserPanels filters on the side fields they
    // set.
    rightPanels = getUserPanels(AccordionSidePanel::Right);
    leftPanels = getUserPanels(AccordionSidePanel::Left);
    bottomPanels = getUserPanels(AccordionSidePanel::Bottom);

    QList<QWidget*> onLeft;
    QList<QWidget*> onRight;
    QList<QWidget*> onBottom;
    // Collected from panelInfos, not from the arguments, so the order in the panes follows that
    // list even if a caller passes another order. Panels excluded from the user layout are
    // included, though the three lists above omit them.
    for (PanelInfoPtr const& info : std::as_const(panelInfos)) {
        if (info->panel->side == AccordionSidePanel::Left)
            onLeft << info->panel;
        else if (info->panel->side == AccordionSidePanel::Right)
            onRight << info->panel;
        else if (info->panel->side == AccordionSidePanel::Bottom)
            onBottom << info->panel;
    }
    // All three panes are emptied before the first is filled; clearing a pane later would take out
    // panels just added to it.
    for (WholePanel* side : {rightWholePanel, leftWholePanel, bottomWholePanel})
        side->scrollPane()->removeAllWidgets(true);
    rightWholePanel->scrollPane()->addWidgets(onRight, true);
    leftWholePanel->scrollPane()->addWidgets(onLeft, true);
    bottomWholePanel->scrollPane()->addWidgets(onBottom, true);

    finishPlacement();
}

void ClipSettingsPanel::moveToSides()
{
    BySide const sides = splitBySide(panelInfos);
    moveToSides(sides.left, sides.right, sides.bottom);
}

void ClipSettingsPanel::moveToSides(QList<PanelInfoPtr> const& left, QList<PanelInfoPtr> const& right,
                                    QList<PanelInfoPtr> const& bottom)
{
    // Before the side containers exist (the first load at construction) only the side fields change.
    if (!rightWholePanel || !leftWholePanel || !bottomWholePanel)
        return;

    QList<QWidget*> toLeft;
    QList<QWidget*> toRight;
    QList<QWidget*> toBottom;
    // Detaches each panel from both other sides because its former side is no longer known:
    // loadSides has already overwritten the side field by the time it calls moveToSides.
    auto take = [this](QList<PanelInfoPtr> const& infos, PanelSide side, WholePanel* fromA, WholePanel* fromB,
                       void (ClipSettingsPanel::*handler)(), QList<QWidget*>& collected) {
        for (PanelInfoPtr const& info : infos) {
            fromA->scrollPane()->removeWidget(info->panel, false);
            fromB->scrollPane()->removeWidget(info->panel, false);
            // The old handler has to go before the new one is connected, or a right click would
            // still open the menu for the side the panel left.
            disconnect(info->panel->titleBar(), &FoldingTitleBar::rightClicked, nullptr, nullptr);
            connect(info->panel->titleBar(), &FoldingTitleBar::rightClicked, this, handler);
            info->panel->side = side;
            collected << info->panel;
        }
    };
    take(left, AccordionSidePanel::Left, rightWholePanel, bottomWholePanel,
         &ClipSettingsPanel::onLeftPanelRightClicked, toLeft);
    take(right, AccordionSidePanel::Right, leftWholePanel, bottomWholePanel,
         &ClipSettingsPanel::onRightPanelRightClicked, toRight);
    take(bottom, AccordionSidePanel::Bottom, leftWholePanel, rightWholePanel,
         &ClipSettingsPanel::onBottomPanelRightClicked, toBottom);

    // These lists feed the height stretching, so they are rebuilt with each move; a stale list
    // would count a panel on the side it has left.
    rightPanels = getUserPanels(AccordionSidePanel::Right);
    leftPanels = getUserPanels(AccordionSidePanel::Left);
    bottomPanels = getUserPanels(AccordionSidePanel::Bottom);

    rightWholePanel->scrollPane()->addWidgets(toRight, false);
    leftWholePanel->scrollPane()->addWidgets(toLeft, false);
    bottomWholePanel->scrollPane()->addWidgets(toBottom, false);
    // Sorting comes after all panels are added, so the order in a pane follows the natural_index
    // property and not the order of the moves.
    for (WholePanel* side : {rightWholePanel, leftWholePanel, bottomWholePanel})
        side->scrollPane()->sortWidgetsByProperty(QStringLiteral("natural_index"));

    finishPlacement();
}

// The common last step of both placement paths. Inactive panels keep the visibility they have;
// only active ones are shown.
void ClipSettingsPanel::finishPlacement()
{
    for (PanelInfoPtr const& info : std::as_const(panelInfos)) {
        if (info->panel->isActive())
            info->panel->setVisible(true);
    }
    tracker->refreshPanels();
    // Emitted before the sides are stored, so a directly connected slot that reads the settings
    // still finds the earlier ones.
    emit visibilityOfPanelsChanged();
    saveSides(modeSettings);
}

// The side menus and the gathering moves.

void ClipSettingsPanel::onRightPanelRightClicked()
{
    // The slots take no argument, so the side is carried by which of the three is connected to the
    // title bar. That is why each change of side has to reconnect the signal.
    runSideMenu(AccordionSidePanel::Right);
}

void ClipSettingsPanel::onLeftPanelRightClicked()
{
    runSideMenu(AccordionSidePanel::Left);
}

void ClipSettingsPanel::onBottomPanelRightClicked()
{
    runSideMenu(AccordionSidePanel::Bottom);
}

void ClipSettingsPanel::runSideMenu(PanelSide) {}

void ClipSettingsPanel::moveAllRight() {}

void ClipSettingsPanel::moveAllLeft() {}

void ClipSettingsPanel::moveAllBottom() {}

void ClipSettingsPanel::addPanelToRightSide() {}

void ClipSettingsPanel::addPanelToLeftSide() {}

void ClipSettingsPanel::addPanelToBottomSide() {}
