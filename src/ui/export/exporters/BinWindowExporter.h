#pragma once

#include "ui/export/exporters/WindowExporter.h"

class ClipSelectionInterface;

// Answers the requests aimed at the current bin: all its clips, the selected ones, or its stills.
class BinWindowExporter : public WindowExporter
{
    Q_OBJECT

public:
    explicit BinWindowExporter(QObject* parent = nullptr) : WindowExporter(parent) {}
    void connectTo(ZarnTovaPreferences const& preferences, QObject* requestSource, QObject* jobSink,
                   ClipSelectionInterface* selection);

public slots:
    void onExportAll(ExportPresetPtr preset);
    void onExportSelected(ExportPresetPtr preset);
    void onExportStills(ExportPresetPtr preset);

private:
    void exportEntries(QList<boost::shared_ptr<TOVA::LazyClip>> const& entries,
                       ExportPresetPtr const& preset);
    void exportLoaded(ClipList const& clips, ExportPresetPtr const& preset);

    ClipSelectionInterface* mSelection = nullptr;
};
