/*
 * Sets the heights of the resizable panel bodies, makes the last visible panel on a side fill the
 * rest of its pane, and resets layouts to their defaults. Stretching works from leftPanels,
 * rightPanels and bottomPanels, which the placement code must have filled, and finds each body
 * through resizableBodyOf. When a pane is too short, makeRoomForLastPanel first shrinks the bodies
 * above. Two flags steer this: changingMode suppresses stretching, and resizingByHandle keeps it
 * from undoing a height the user is dragging. The resets put panels on their default sides before
 * applying default sizes.
 */
#include "ui/grading/panel/ClipSettingsPanel.h"

#include "ui/grading/panel/SettingsPanelPresetWidget.h"
#include "ui/grading/panel/WholePanel.h"
#include "ui/tools/markers/MarkerControlWidget.h"
#include "ui/widgets/FoldingResizeHandle.h"
#include "ui/widgets/PanelStateTracker.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaProgressDialog.h"

#include <QScopedValueRollback>

#include <algorithm>

namespace {

// Each resize in this code passes this width, so only the heights vary.
constexpr int kBodyWidth = 375;
// The side pane's own margin, and the title bar of every visible panel above the stretched one.
constexpr int kSideMargin = 13;
// Taken off once for each visible panel, the stretched one included, and used as the title height
// when the timeline has no title bar to ask.
constexpr int kTitleBarHeight = 18;
// Added to the marker control's height wherever the markers panel is measured. The stretching and
// makeRoomForLastPanel must both count it, or they would disagree on the room left.
constexpr int kMarkerControlExtra = 17;

// resetPanelsAllModes casts 0 to 5 to ModeSettings, so the modes must be numbered without gaps
// from 0. A new mode needs a higher count here and a name in getPanelName.
constexpr int kModeCount = 6;

void sizeBody(ClipSettingsPanel::ResizableWidget const& body, int height, int minimumHeight)
{
    if (!body.widget)
        return;
    // Qt bounds a resize by the minimum already in force, and raising the minimum afterwards
    // enlarges a widget that is shorter. The larger of the two heights therefore wins.
    body.widget->resize(kBodyWidth, height);
    body.widget->setMinimumHeight(minimumHeight);
}

} // namespace

// Returns a pointer to a member of this object, not to be deleted, or null for an unknown name or
// a body with no widget. Callers may use widget without a check, but handle can still be null.
ClipSettingsPanel::ResizableWidget const* ClipSettingsPanel::resizableBodyOf(QString const& symbolicName) const
{
    struct Row
    {
        char const* name;
        ResizableWidget const* body;
    };
    Row const rows[] = {
        {"timeline", &timelineResizable},
        {"filebrowser", &fileBrowserResizable},
        {"binbrowser", &projectResizable},
        {"cchistory", &commandHistoryResizable},
        {"lookpresets", &lookPresetsResizable},
        {"lookmanager", &lookManagerResizable},
        {"markers", &markersResizable},
        {"marker_thumbnails", &markerThumbnailsResizable},
        {"framingpresets", &framingPresetsResizable},
        {"audio_sync_tool", &audioSyncToolResizable},
        {"pixelmasking", &pixelMaskingResizable},
        {"export", &exportPresetsResizable},
        {"export_status", &exportStatusResizable},
        {"stills_export", &stillsExportResizable},
    };
    for (Row const& row : rows) {
        if (symbolicName == QLatin1String(row.name))
            return row.body->widget ? row.body : nullptr;
    }
    return nullptr;
}

void ClipSettingsPanel::setDefaultPanelSizes()
{
    struct Row
    {
        ResizableWidget const* body;
        int height;
        int minimumHeight;
    };
    // Each default height is at least its minimum, so the second loop does not alter a height the
    // first has set.
    Row const rows[] = {
        {&timelineResizable, 250, 160},        {&fileBrowserResizable, 400, 160},
        {&projectResizable, 398, 160},         {&commandHistoryResizable, 200, 160},
        {&lookPresetsResizable, 200, 160},     {&lookManagerResizable, 200, 160},
        {&markersResizable, 200, 160},         {&markerThumbnailsResizable, 250, 160},
        {&framingPresetsResizable, 200, 160},  {&audioSyncToolResizable, 250, 160},
        {&pixelMaskingResizable, 400, 240},
    };
    for (Row const& row : rows) {
        if (row.body->widget)
            row.body->widget->resize(kBodyWidth, row.height);
    }
    for (Row const& row : rows) {
        if (row.body->widget)
            row.body->widget->setMinimumHeight(row.minimumHeight);
    }
    sizeBody(exportPresetsResizable, 600, 160);
    sizeBody(exportStatusResizable, 250, 160);
    // Kept as the layout files expect: the minimum is larger than the default. The form's rows, wrapped to
    // fit the side's width, may need more; a body shorter than they need squeezes their texts.
    int const stillsMinimum =
        stillsExportResizable.widget ? std::max(760, stillsExportResizable.widget->minimumSizeHint().height()) : 760;
    // With a size hint of 700 the minimum is 760, and Qt lifts the 680 body to 760. With a hint of
    // 900 both become 900.
    sizeBody(stillsExportResizable, 680, stillsMinimum);
}

void ClipSettingsPanel::onPanelResized()
{
    // Restores the earlier value on leaving the function. While it is set, stretching neither
    // shrinks the panels above nor forces the last body down to its minimum, either of which would
    // fight the drag.
    QScopedValueRollback<bool> const dragging(resizingByHandle, true);
    if (!changingMode) {
        stretchPanelFullHeightLeft();
        // Read again before each side, so a mode change that begins during one pass stops the
        // remaining ones.
        if (!changingMode)
            stretchPanelFullHeightRight();
        if (!changingMode)
            stretchPanelFullHeightBottom();
    }
    // Emitted even when changingMode skipped the stretching, and while resizingByHandle is still
    // set.
    emit savePanelSizes();
}

// This and its two counterparts read the pane's height through the side container, so call them
// only once the containers exist.
void ClipSettingsPanel::stretchPanelFullHeightLeft()
{
    if (!changingMode)
        stretchPanelFullHeight(AccordionSidePanel::Left, leftWholePanel->scrollPane()->height());
}

void ClipSettingsPanel::stretchPanelFullHeightRight()
{
    if (!changingMode)
        stretchPanelFullHeight(AccordionSidePanel::Right, rightWholePanel->scrollPane()->height());
}

void ClipSettingsPanel::stretchPanelFullHeightBottom()
{
    if (!changingMode)
        stretchPanelFullHeight(AccordionSidePanel::Bottom, bottomWholePanel->scrollPane()->height());
}

// For a pane of 600 with three visible panels, 600 - 13 - 3 * 18 leaves 533 for the bodies. If the
// upper two are 200 and 160 high, the last gets 173. A value that is none of the three sides
// leaves the list empty, and only the tracker is refreshed.
void ClipSettingsPanel::stretchPanelFullHeight(AccordionSidePanel::PanelSide panelSide, int newHeight)
{
    QList<AccordionSidePanel*> panels;
    if (panelSide == AccordionSidePanel::Left)
        panels = leftPanels;
    else if (panelSide == AccordionSidePanel::Right)
        panels = rightPanels;
    else if (panelSide == AccordionSidePanel::Bottom)
        panels = bottomPanels;

    int available = newHeight - kSideMargin;
    int count = 0;
    int minimumHeight = 0;
    for (AccordionSidePanel* panel : std::as_const(panels)) {
        if (!panel->isPanelVisible())
            continue;
        QList<QWidget*> const widgets = panel->getWidgets();
        // Overwritten at each visible panel that has widgets, so the lowest of these decides the
        // value after the loop.
        if (!widgets.isEmpty())
            minimumHeight = widgets.last()->minimumHeight();
        available -= kTitleBarHeight;
        ++count;
    }

    // A pane grown short (the window made smaller) would push the last panel below its view, out of sight:
    // the panels above give up height for it, each down to its least height. Not while the user drags a
    // body taller on purpose.
    if (!resizingByHandle)
        makeRoomForLastPanel(panels, available, count, minimumHeight);

    int position = 0;
    int const last = count - 1;
    for (AccordionSidePanel* panel : std::as_const(panels)) {
        if (!panel->isPanelVisible())
            continue;
        ResizableWidget const* body = resizableBodyOf(panel->symbolicName());
        // A panel without a resizable body does not advance position, though count includes it.
        // With three visible panels, one of them such, position is tested only at 0 and 1, never
        // matches last at 2, and no body is stretched.
        if (!body)
            continue;
        // Done before the test for the last panel, so the control's space is also kept free when
        // the markers panel is the one to stretch.
        if (panel == markersPanel && markerControlWidget)
            available -= markerControlWidget->height() + kMarkerControlExtra;
        if (position == last) {
            if (minimumHeight <= available) {
                // The pane now dictates this height, so the handle is hidden; it returns when the
                // body is no longer last or no longer fits.
                body->widget->resize(kBodyWidth, available);
                if (body->handle)
                    body->handle->hide();
            } else {
                // Short of room the body takes its least height, not a greater one it had before, unless
                // the user drags it taller: the foot of the last panel (the timeline's toolbar) stays in the
                // pane wherever the pane allows.
                if (!resizingByHandle)
                    body->widget->resize(kBodyWidth, minimumHeight);
                if (body->handle)
                    body->handle->show();
            }
        } else {
            if (body->handle)
                body->handle->show();
            available -= body->widget->height();
        }
        ++position;
    }
    tracker->refreshPanels();
}

// Expects available with the side margin and title bars already taken off. Changes heights only,
// never minimums, and may leave part of the shortfall if the upper bodies cannot give enough.
void ClipSettingsPanel::makeRoomForLastPanel(QList<AccordionSidePanel*> const& panels, int available,
                                             int count, int lastMinimum)
{
    QList<QWidget*> bodies;
    int used = 0;
    for (AccordionSidePanel* panel : panels) {
        if (!panel->isPanelVisible())
            continue;
        ResizableWidget const* body = resizableBodyOf(panel->symbolicName());
        // Without this body's height the total is unknown, so nothing is resized at all.
        if (!body)
            return;
        if (panel == markersPanel && markerControlWidget)
            used += markerControlWidget->height() + kMarkerControlExtra;
        bodies.append(body->widget);
    }
    // With fewer than two bodies there is none above the last to take height from.
    if (bodies.size() != count || bodies.size() < 2)
        return;
    for (int i = 0; i < bodies.size() - 1; ++i)
        used += bodies[i]->height();
    // Say the upper bodies are 300 and 200, the last needs 160 and 533 is available: the shortfall
    // is 500 + 160 - 533 = 127. With minimums of 160, the lower body gives 40 and the upper one
    // 87, ending at 160 and 213.
    int shortfall = used + lastMinimum - available;
    // Starts just above the last panel and works upwards, so the topmost panels are the last to
    // lose height.
    for (int i = bodies.size() - 2; i >= 0 && shortfall > 0; --i) {
        int const give = std::min(shortfall, bodies[i]->height() - bodies[i]->minimumHeight());
        // A body already at its minimum is skipped, not a reason to stop, as one higher up may
        // still have height to give.
        if (give <= 0)
            continue;
        bodies[i]->resize(kBodyWidth, bodies[i]->height() - give);
        shortfall -= give;
    }
}

// Counts the preset strip, the title and the timeline body's minimum, not any other panel on the
// bottom side. Parts not yet created are tolerated: with no strip or title bar and a body minimum
// of 160 the result is 18 + 160 = 178.
int ClipSettingsPanel::bottomSideLeastHeight() const
{
    int const body = timelineResizable.widget ? timelineResizable.widget->minimumHeight() : 0;
    FoldingTitleBar const* const title = timelinePanel ? timelinePanel->titleBar() : nullptr;
    SettingsPanelPresetWidget const* const strip =
        bottomWholePanel ? bottomWholePanel->presetWidget() : nullptr;
    // isHidden is false for a strip whose window has merely not been shown yet, so its height
    // counts from the start; isVisible would leave it out until then.
    int const stripHeight = strip && !strip->isHidden() ? strip->sizeHint().height() : 0;
    return stripHeight + (title ? title->getSuperior() : kTitleBarHeight) + body;
}

void ClipSettingsPanel::resetPanelsCurrentMode()
{
    TovaYesNoMessageBox question(tr("Reset all panel layouts in current view?"),
                                 QStringLiteral("Reset current panel layout"));
    // Any other way of closing the question leaves sides, presets and sizes untouched.
    if (question.exec() != QDialog::Accepted)
        return;

    TovaProgressDialog progress(tr("Resetting current panel..."), QString(), 0, 6);
    progress.setWindowTitle(QStringLiteral("Reset panel"));
    progress.show();
    progress.setValue(1);
    // Puts the panels on their default sides first, so the preset widgets' resets that follow act
    // on the final arrangement.
    loadSides(modeSettings, true);
    progress.setValue(2);
    rightWholePanel->presetWidget()->resetPanelsCurrentMode();
    progress.setValue(3);
    leftWholePanel->presetWidget()->resetPanelsCurrentMode();
    progress.setValue(4);
    bottomWholePanel->presetWidget()->resetPanelsCurrentMode();
    progress.setValue(5);
    // Stored again after the three preset resets, so the settings hold the sides as they stand at
    // this point.
    saveSides(modeSettings);
    progress.setValue(6);
    setDefaultPanelSizes();
    progress.close();
}

void ClipSettingsPanel::resetPanelsAllModes()
{
    TovaYesNoMessageBox question(tr("Reset all panel layouts in all views?"),
                                 QStringLiteral("Reset all panel layout"));
    if (question.exec() != QDialog::Accepted)
        return;

    TovaProgressDialog progress(tr("Resetting Panels..."), QString(), 0, 9);
    progress.setWindowTitle(QStringLiteral("Reset panels"));
    progress.show();
    for (int mode = 0; mode < kModeCount; ++mode) {
        // The current mode is left for last. Each pass overwrites the side fields, which all modes
        // share, and saves them under its own mode without moving a widget.
        if (mode == modeSettings)
            continue;
        progress.setValue(mode);
        loadSides(static_cast<ModeSettings>(mode), true);
        saveSides(static_cast<ModeSettings>(mode));
    }
    // Brings the side fields back to the mode on screen after the loop has used them for the
    // others, and moves the panels to match.
    loadSides(modeSettings, true);
    // Steps on from the loop's last value, which is 5, or 4 when the current mode is 5. Three
    // steps reach 8 at most, so the maximum of 9 is left for the end.
    progress.setValue(progress.value() + 1);
    rightWholePanel->presetWidget()->resetPanelsAllModes();
    progress.setValue(progress.value() + 1);
    leftWholePanel->presetWidget()->resetPanelsAllModes();
    progress.setValue(progress.value() + 1);
    bottomWholePanel->presetWidget()->resetPanelsAllModes();
    saveSides(modeSettings);
    progress.setValue(progress.maximum());
    // Sizes come last, so the default heights replace whatever the moves and preset resets left
    // behind.
    setDefaultPanelSizes();
    progress.close();
}
