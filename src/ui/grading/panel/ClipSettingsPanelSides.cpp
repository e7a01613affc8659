#include "ui/grading/panel/ClipSettingsPanel.h"

#include "core/TovaSettings.h"
#include "ui/grading/panel/WholePanel.h"
#include "ui/widgets/PanelStateTracker.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCursor>
#include <QLabel>
#include <QSet>
#include <QWidgetAction>

namespace {

QString const SideLeftKey = QStringLiteral("sideLeft");
QString const SideRightKey = QStringLiteral("sideRight");
QString const SideBottomKey = QStringLiteral("sideBottom");
QByteArray const NaturalIndex = QByteArrayLiteral("natural_index");

// Panels whose tools do nothing while transcoding.
QSet<QString> const& transcodeDisabledPanels()
{
    static QSet<QString> const names{"timeline",
                                     "look_histogram",
                                     "lookmanager",
                                     "lookmemories",
                                     "hdr",
                                     "demosaic",
                                     "imagenoisereduction",
                                     "colorcorrection",
                                     "tonecurve",
                                     "tonecurvesettings",
                                     "curve",
                                     "lgg",
                                     "cdl",
                                     "outputtransform",
                                     "effects",
                                     "framingpresets",
                                     "framingcontrol",
                                     "audio_sync_tool",
                                     "stills_export",
                                     "stereo3d",
                                     "glencode_metadata_presets",
                                     "glencode_metadata"};
    return names;
}

bool storedTrue(QSettings const& settings, QString const& key)
{
    return settings.contains(key) && settings.value(key).toBool();
}

} // namespace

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

AccordionSidePanel::PanelSide ClipSettingsPanel::defaultSide(QString const& name, ModeSettings const& mode)
{
    if (name == QLatin1String("timeline") || name == QLatin1String("marker_thumbnails") ||
        name == QLatin1String("audio_sync_tool")) {
        return AccordionSidePanel::Bottom;
    }
    if (name == QLatin1String("filebrowser")) {
        return AccordionSidePanel::Left;
    }
    if (name == QLatin1String("binbrowser")) {
        return mode == ModeMotion || mode == ModeMotionExport ? AccordionSidePanel::Left
                                                              : AccordionSidePanel::Bottom;
    }
    if (name == QLatin1String("export_status")) {
        if (mode == ModeStillsExport) {
            return AccordionSidePanel::Left;
        }
        return mode == ModeTranscode ? AccordionSidePanel::Right : AccordionSidePanel::Bottom;
    }
    return AccordionSidePanel::Right;
}

QList<AccordionSidePanel*> ClipSettingsPanel::getUserPanels(PanelSide side) const
{
    QList<AccordionSidePanel*> panels;
    for (PanelInfoPtr const& info : panelInfos) {
        if (!info->excludedFromUserLayout && info->panel->side == side) {
            panels.append(info->panel);
        }
    }
    return panels;
}

QList<ClipSettingsPanel::PanelInfoPtr> ClipSettingsPanel::getAllUserCombinedPanelInfo() const
{
    QList<PanelInfoPtr> infos;
    for (PanelInfoPtr const& info : panelInfos) {
        if (!info->excludedFromUserLayout) {
            infos.append(info);
        }
    }
    return infos;
}

void ClipSettingsPanel::connectRightClick(AccordionSidePanel* panel, PanelSide side)
{
    FoldingTitleBar* bar = panel->titleBar();
    if (!bar) {
        return;
    }
    disconnect(bar, &FoldingTitleBar::rightClicked, nullptr, nullptr);
    switch (side) {
    case AccordionSidePanel::Left:
        connect(bar, &FoldingTitleBar::rightClicked, this, &ClipSettingsPanel::onLeftPanelRightClicked);
        break;
    case AccordionSidePanel::Right:
        connect(bar, &FoldingTitleBar::rightClicked, this, &ClipSettingsPanel::onRightPanelRightClicked);
        break;
    case AccordionSidePanel::Bottom:
        connect(bar, &FoldingTitleBar::rightClicked, this, &ClipSettingsPanel::onBottomPanelRightClicked);
        break;
    case AccordionSidePanel::AnySide:
        break;
    }
}

void ClipSettingsPanel::onRightPanelRightClicked()
{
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

void ClipSettingsPanel::runSideMenu(PanelSide own)
{
    TovaMenu* menu = TovaWidgetFactory::newMenu(nullptr);
    struct Side
    {
        PanelSide side;
        char const* name;
        char const* none;
        QList<AccordionSidePanel*> const& panels;
    };
    Side const sides[] = {
        {AccordionSidePanel::Left, QT_TR_NOOP("Left Panels"), QT_TR_NOOP("Left Panels - None"), leftPanels},
        {AccordionSidePanel::Right, QT_TR_NOOP("Right Panels"), QT_TR_NOOP("Right Panels - None"),
         rightPanels},
        {AccordionSidePanel::Bottom, QT_TR_NOOP("Bottom Panels"), QT_TR_NOOP("Bottom Panels - None"),
         bottomPanels},
    };
    // The slots read the moved panel's name from the sending entry.
    void (ClipSettingsPanel::*const addSlots[])() = {&ClipSettingsPanel::addPanelToLeftSide,
                                                     &ClipSettingsPanel::addPanelToRightSide,
                                                     &ClipSettingsPanel::addPanelToBottomSide};
    void (ClipSettingsPanel::*const stretchSlots[])() = {&ClipSettingsPanel::stretchPanelFullHeightLeft,
                                                         &ClipSettingsPanel::stretchPanelFullHeightRight,
                                                         &ClipSettingsPanel::stretchPanelFullHeightBottom};
    for (Side const& side : sides) {
        QString const name = tr(side.panels.isEmpty() ? side.none : side.name);
        auto* heading = new QWidgetAction(menu);
        auto* label =
            new QLabel(side.side == own ? QStringLiteral("<b><u>* ") + name + QStringLiteral(" *</u></b>")
                                        : QStringLiteral("<u>") + name + QStringLiteral("</u>"));
        label->setAlignment(Qt::AlignLeft);
        label->setTextFormat(Qt::RichText);
        heading->setDefaultWidget(label);
        menu->addAction(heading);
        for (AccordionSidePanel* panel : side.panels) {
            QAction* entry = menu->addAction(panel->windowTitle());
            entry->setData(panel->symbolicName());
            if (side.side == own) {
                entry->setCheckable(true);
                entry->setChecked(panel->isActive());
                connect(entry, &QAction::triggered, panel, &FoldingPanel::setActive);
                connect(entry, &QAction::triggered, this, &ClipSettingsPanel::visibilityOfPanelsChanged);
                connect(entry, &QAction::triggered, this, stretchSlots[own]);
            } else {
                connect(entry, &QAction::triggered, this, addSlots[own]);
            }
        }
    }
    menu->addSeparator();
    WholePanel* container = wholePanel(own);
    QAction* expand = menu->addAction(QStringLiteral("Expand All"));
    QAction* collapse = menu->addAction(QStringLiteral("Collapse All"));
    if (container) {
        connect(expand, &QAction::triggered, container, &WholePanel::expandAll);
        connect(collapse, &QAction::triggered, container, &WholePanel::collapseAll);
    }
    if (modeSettings == ModeTranscode) {
        disableTranscodePanelOptions(menu);
    }
    menu->exec(QCursor::pos());
    delete menu;
}

void ClipSettingsPanel::disableTranscodePanelOptions(QMenu const* menu)
{
    if (!menu) {
        return;
    }
    for (QAction* action : menu->actions()) {
        if (action->data().isValid() && transcodeDisabledPanels().contains(action->data().toString())) {
            action->setEnabled(false);
        }
    }
}

void ClipSettingsPanel::addPanelToRightSide()
{
    addPanelToSide(AccordionSidePanel::Right);
}

void ClipSettingsPanel::addPanelToLeftSide()
{
    addPanelToSide(AccordionSidePanel::Left);
}

void ClipSettingsPanel::addPanelToBottomSide()
{
    addPanelToSide(AccordionSidePanel::Bottom);
}

void ClipSettingsPanel::addPanelToSide(PanelSide side)
{
    auto const* action = qobject_cast<QAction const*>(sender());
    if (!action) {
        return;
    }
    QString const name = action->data().toString();
    for (PanelInfoPtr const& info : getAllUserCombinedPanelInfo()) {
        if (info->panel->symbolicName() != name) {
            continue;
        }
        info->panel->setActive(false);
        QList<PanelInfoPtr> const moved{info};
        moveToSides(side == AccordionSidePanel::Left ? moved : QList<PanelInfoPtr>(),
                    side == AccordionSidePanel::Right ? moved : QList<PanelInfoPtr>(),
                    side == AccordionSidePanel::Bottom ? moved : QList<PanelInfoPtr>());
        info->panel->setActive(true);
        emit visibilityOfPanelsChanged();
        for (PanelSide each :
             {AccordionSidePanel::Left, AccordionSidePanel::Right, AccordionSidePanel::Bottom}) {
            if (!changingMode && wholePanel(each)) {
                stretchPanelFullHeight(each, wholePanel(each)->scrollPane()->height());
            }
        }
        return;
    }
}

void ClipSettingsPanel::moveToSides(QList<PanelInfoPtr> const& left, QList<PanelInfoPtr> const& right,
                                    QList<PanelInfoPtr> const& bottom)
{
    // Before the side containers exist (the first load at construction) only the side fields change.
    if (!rightWholePanel || !leftWholePanel || !bottomWholePanel) {
        return;
    }
    struct Move
    {
        PanelSide side;
        QList<PanelInfoPtr> const& infos;
        QList<QWidget*> panels;
    };
    Move moves[] = {{AccordionSidePanel::Left, left, {}},
                    {AccordionSidePanel::Right, right, {}},
                    {AccordionSidePanel::Bottom, bottom, {}}};
    for (Move& move : moves) {
        for (PanelInfoPtr const& info : move.infos) {
            for (PanelSide other :
                 {AccordionSidePanel::Left, AccordionSidePanel::Right, AccordionSidePanel::Bottom}) {
                if (other != move.side && wholePanel(other)) {
                    wholePanel(other)->scrollPane()->removeWidget(info->panel, false);
                }
            }
            connectRightClick(info->panel, move.side);
            info->panel->side = move.side;
            move.panels.append(info->panel);
        }
    }
    rightPanels = getUserPanels(AccordionSidePanel::Right);
    leftPanels = getUserPanels(AccordionSidePanel::Left);
    bottomPanels = getUserPanels(AccordionSidePanel::Bottom);

    // Right, left, bottom: the order the panes are filled in.
    for (int index : {1, 0, 2}) {
        if (WholePanel* container = wholePanel(moves[index].side)) {
            container->scrollPane()->addWidgets(moves[index].panels, false);
        }
    }
    for (int index : {1, 0, 2}) {
        if (WholePanel* container = wholePanel(moves[index].side)) {
            container->scrollPane()->sortWidgetsByProperty(QString::fromLatin1(NaturalIndex));
        }
    }
    for (PanelInfoPtr const& info : panelInfos) {
        if (info->panel->isActive()) {
            info->panel->setVisible(true);
        }
    }
    tracker->refreshPanels();
    emit visibilityOfPanelsChanged();
    saveSides(modeSettings);
}

void ClipSettingsPanel::moveToSides()
{
    QList<PanelInfoPtr> left, right, bottom;
    for (PanelInfoPtr const& info : panelInfos) {
        switch (info->panel->side) {
        case AccordionSidePanel::Left:
            left.append(info);
            break;
        case AccordionSidePanel::Right:
            right.append(info);
            break;
        case AccordionSidePanel::Bottom:
            bottom.append(info);
            break;
        case AccordionSidePanel::AnySide:
            break;
        }
    }
    moveToSides(left, right, bottom);
}

void ClipSettingsPanel::setInitialSides()
{
    QList<PanelInfoPtr> left;
    QList<PanelInfoPtr> right;
    QList<PanelInfoPtr> bottom;
    for (PanelInfoPtr const& info : std::as_const(panelInfos)) {
        if (info->panel->side == AccordionSidePanel::Left)
            left << info;
        else if (info->panel->side == AccordionSidePanel::Right)
            right << info;
        else if (info->panel->side == AccordionSidePanel::Bottom)
            bottom << info;
    }
    setInitialSides(left, right, bottom);
}

void ClipSettingsPanel::setInitialSides(QList<PanelInfoPtr> const& left, QList<PanelInfoPtr> const& right,
                                        QList<PanelInfoPtr> const& bottom)
{
    QList<PanelInfoPtr> const* lists[] = {&left, &right, &bottom};
    for (PanelSide side : {AccordionSidePanel::Left, AccordionSidePanel::Right, AccordionSidePanel::Bottom}) {
        for (PanelInfoPtr const& info : *lists[side]) {
            connectRightClick(info->panel, side);
            info->panel->side = side;
        }
    }
    rightPanels = getUserPanels(AccordionSidePanel::Right);
    leftPanels = getUserPanels(AccordionSidePanel::Left);
    bottomPanels = getUserPanels(AccordionSidePanel::Bottom);

    QList<QWidget*> bySide[3];
    for (PanelInfoPtr const& info : panelInfos) {
        if (info->panel->side != AccordionSidePanel::AnySide) {
            bySide[info->panel->side].append(info->panel);
        }
    }
    for (PanelSide side : {AccordionSidePanel::Right, AccordionSidePanel::Left, AccordionSidePanel::Bottom}) {
        if (WholePanel* container = wholePanel(side)) {
            container->scrollPane()->removeAllWidgets(true);
        }
    }
    for (PanelSide side : {AccordionSidePanel::Right, AccordionSidePanel::Left, AccordionSidePanel::Bottom}) {
        if (WholePanel* container = wholePanel(side)) {
            container->scrollPane()->addWidgets(bySide[side], true);
        }
    }
    for (PanelInfoPtr const& info : panelInfos) {
        if (info->panel->isActive()) {
            info->panel->setVisible(true);
        }
    }
    tracker->refreshPanels();
    emit visibilityOfPanelsChanged();
    saveSides(modeSettings);
}

void ClipSettingsPanel::moveAllRight()
{
    moveAllTo(AccordionSidePanel::Right);
}

void ClipSettingsPanel::moveAllLeft()
{
    moveAllTo(AccordionSidePanel::Left);
}

void ClipSettingsPanel::moveAllBottom()
{
    moveAllTo(AccordionSidePanel::Bottom);
}

void ClipSettingsPanel::moveAllTo(PanelSide target)
{
    QList<PanelInfoPtr> gathered;
    for (PanelInfoPtr const& info : panelInfos) {
        PanelSide const side = info->panel->side;
        if (side != target && side != AccordionSidePanel::AnySide) {
            gathered.append(info);
        }
        info->panel->setCollapsedWithoutAnimation(true);
        info->panel->setActive(true);
    }
    moveToSides(target == AccordionSidePanel::Left ? gathered : QList<PanelInfoPtr>(),
                target == AccordionSidePanel::Right ? gathered : QList<PanelInfoPtr>(),
                target == AccordionSidePanel::Bottom ? gathered : QList<PanelInfoPtr>());
    // While they stood on the bottom, activating one bottom panel hid the others; off the bottom
    // every panel is shown.
    if (target != AccordionSidePanel::Bottom) {
        for (PanelInfoPtr const& info : panelInfos) {
            info->panel->setActive(true);
        }
        emit visibilityOfPanelsChanged();
    }
}

void ClipSettingsPanel::saveSides()
{
    saveSides(modeSettings);
}

void ClipSettingsPanel::saveSides(ModeSettings const& mode)
{
    boost::shared_ptr<TovaSettings> settings = TovaWidgetFactory::newSettings(nullptr);
    settings->beginGroup(QStringLiteral("side_panels_") + getPanelName(mode));
    for (PanelInfoPtr const& info : panelInfos) {
        settings->beginGroup(info->panel->symbolicName());
        switch (info->panel->side) {
        case AccordionSidePanel::Left:
            settings->remove(SideRightKey);
            settings->remove(SideBottomKey);
            settings->setValue(SideLeftKey, true);
            break;
        case AccordionSidePanel::Right:
            settings->remove(SideLeftKey);
            settings->remove(SideBottomKey);
            settings->setValue(SideRightKey, true);
            break;
        case AccordionSidePanel::Bottom:
            settings->remove(SideLeftKey);
            settings->remove(SideRightKey);
            settings->setValue(SideBottomKey, true);
            break;
        case AccordionSidePanel::AnySide:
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
    {
        boost::shared_ptr<TovaSettings> settings = TovaWidgetFactory::newSettings(nullptr);
        settings->beginGroup(QStringLiteral("side_panels_") + getPanelName(mode));
        for (PanelInfoPtr const& info : panelInfos) {
            QString const name = info->panel->symbolicName();
            settings->beginGroup(name);
            PanelSide side = defaultSide(name, mode);
            if (!useDefaults) {
                if (storedTrue(*settings, SideLeftKey)) {
                    side = AccordionSidePanel::Left;
                } else if (storedTrue(*settings, SideBottomKey)) {
                    side = AccordionSidePanel::Bottom;
                } else if (storedTrue(*settings, SideRightKey)) {
                    side = AccordionSidePanel::Right;
                }
            }
            info->panel->side = side;
            settings->endGroup();
        }
        settings->endGroup();
    }
    if (mode == modeSettings) {
        moveToSides();
    }
}
