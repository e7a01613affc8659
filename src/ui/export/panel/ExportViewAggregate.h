#pragma once

#include "export/jobs/ExportPresetSource.h"

#include <QObject>

#include <boost/shared_ptr.hpp>

class BatchListToolWidget;
class ClipSelectionInterface;
class ExportDialogController;
class ExportToolWidget;
class PluginManager;
class StillFilmstripSource;
class StillsExporterWidget;
class TovaExportSource;
class TovaFrameSource;
class TovaSequenceSource;
class ZarnTovaPreferences;
class ZarnTovaProjectManager;

// The export side of the main window: the export tool, the batch list and the stills exporter, and the
// window exporters that carry the tool's requests to the job catcher. The panels own the three widgets.
class ExportViewAggregate : public QObject, public ExportPresetSource
{
    Q_OBJECT
public:
    ExportViewAggregate(bool panelOnRight, boost::shared_ptr<PluginManager> const& plugins,
                        QObject* parent = nullptr);

    void connectTo(ZarnTovaPreferences* preferences, QObject* catcher, TovaSequenceSource* timeline,
                   TovaFrameSource* viewer, StillFilmstripSource* stills, ClipSelectionInterface* bins,
                   ZarnTovaProjectManager* projects);
    void addExportSources(ExportDialogController* controller, TovaExportSource* timeline,
                          TovaExportSource* stills, TovaExportSource* bins);

    ExportToolWidget* getExportToolWidget() const { return m_tool; }
    BatchListToolWidget* getBatchMonitorWidget() const { return m_batch; }
    StillsExporterWidget* getStillsExporterWidget() const { return m_stills; }

    boost::shared_ptr<ExportPreset> selectedPreset() override;

public slots:
    void execStillsExporterDialog();
    void updatePanelStillsExporterWidget(int result);

private:
    ExportToolWidget* m_tool;
    BatchListToolWidget* m_batch;
    StillsExporterWidget* m_stills;
};
