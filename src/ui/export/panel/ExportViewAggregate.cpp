/*
 * Builds the three export widgets and ties them to the rest of the application. The constructor
 * creates the widgets and fills the stills panel. connectTo then adds one exporter for each kind
 * of source, all sharing the same tool and job catcher, and addExportSources registers sources
 * with a dialog controller under target numbers. The modal stills dialog works on the same tool as
 * the panel, so the panel is reloaded when the dialog finishes.
 */
#include "ui/export/panel/ExportViewAggregate.h"

#include "prefs/ZarnTovaPreferences.h"
#include "ui/export/batch/BatchListToolWidget.h"
#include "ui/export/dialog/ExportDialogController.h"
#include "ui/export/exporters/BinWindowExporter.h"
#include "ui/export/exporters/ProjectExporter.h"
#include "ui/export/exporters/StillsWindowExporter.h"
#include "ui/export/exporters/TimelineWindowExporter.h"
#include "ui/export/exporters/VideoWindowExporter.h"
#include "ui/export/panel/ExportToolWidget.h"
#include "ui/export/stills/StillsExporterDialog.h"
#include "ui/export/stills/StillsExporterWidget.h"

ExportViewAggregate::ExportViewAggregate(bool panelOnRight, boost::shared_ptr<PluginManager> const& plugins,
                                         QObject* parent)
    : QObject(parent),
      m_tool(nullptr),
      m_batch(nullptr),
      m_stills(new StillsExporterWidget(nullptr))
{
    // The flag is inverted: a panel on the right gets false for targetInButtonRow.
    m_tool = new ExportToolWidget(!panelOnRight, plugins, nullptr);
    m_batch = new BatchListToolWidget(nullptr);
    // The connection comes first because the list request returns nothing, so its answer can't
    // reach a widget that is not yet connected.
    m_stills->connectTo(m_tool);
    m_tool->getStillsExportPresetList();
    m_stills->loadInitialPreset();
}

void ExportViewAggregate::connectTo(ZarnTovaPreferences* preferences, QObject* catcher,
                                    TovaSequenceSource* timeline, TovaFrameSource* viewer,
                                    StillFilmstripSource* stills, ClipSelectionInterface* bins,
                                    ZarnTovaProjectManager* projects)
{
    // Without preferences nothing is wired at all. Otherwise each call creates a new set of
    // exporters owned by this object, so call it once.
    if (!preferences)
        return;
    connect(preferences, &ZarnTovaPreferences::showAdvancedControlsRequested, m_stills,
            &StillsExporterWidget::toggleShowAdvancedControls);
    (new TimelineWindowExporter(this))->connectTo(*preferences, m_tool, catcher, timeline);
    (new BinWindowExporter(this))->connectTo(*preferences, m_tool, catcher, bins);
    (new VideoWindowExporter(this))->connectTo(*preferences, m_tool, catcher, viewer);
    (new ProjectExporter(this))->connectTo(*preferences, m_tool, catcher, projects);
    (new StillsWindowExporter(this))->connectTo(*preferences, m_tool, catcher, stills);
}

void ExportViewAggregate::addExportSources(ExportDialogController* controller, TovaExportSource* timeline,
                                           TovaExportSource* stills, TovaExportSource* bins)
{
    if (!controller)
        return;
    // One source may serve two targets: bins take 1 and 2, the timeline 0 and 3, stills 7 and 8.
    controller->addExportSource(bins, 1);
    controller->addExportSource(bins, 2);
    controller->addExportSource(timeline, 0);
    controller->addExportSource(timeline, 3);
    controller->addExportSource(stills, 7);
    controller->addExportSource(stills, 8);
}

boost::shared_ptr<ExportPreset> ExportViewAggregate::selectedPreset()
{
    return m_tool->selectedPreset();
}

void ExportViewAggregate::execStillsExporterDialog()
{
    StillsExporterDialog dialog(nullptr);
    // QDialog emits finished on acceptance and on rejection, so the panel is refreshed even after
    // a cancel, before exec returns.
    connect(&dialog, &QDialog::finished, this, &ExportViewAggregate::updatePanelStillsExporterWidget);
    dialog.getStillsExporterWidget()->connectTo(m_tool);
    m_tool->getStillsExportPresetList();
    dialog.getStillsExporterWidget()->loadInitialPreset();
    dialog.exec();
}

void ExportViewAggregate::updatePanelStillsExporterWidget(int)
{
    m_tool->getStillsExportPresetList();
    m_stills->loadInitialPreset();
}
