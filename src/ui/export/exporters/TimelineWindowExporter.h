#pragma once

#include "ui/export/exporters/WindowExporter.h"

class TovaSequenceSource;

// Answers the requests aimed at the timeline window: the whole sequence, its selected clips, or every
// clip on its own.
class TimelineWindowExporter : public WindowExporter
{
    Q_OBJECT

public:
    explicit TimelineWindowExporter(QObject* parent = nullptr) : WindowExporter(parent) {}
    void connectTo(ZarnTovaPreferences const& preferences, QObject* requestSource, QObject* jobSink,
                   TovaSequenceSource* timelines);

public slots:
    void onExport(ExportPresetPtr preset);
    void onExportSelected(ExportPresetPtr preset);
    void onExportUnique(ExportPresetPtr preset);

private:
    boost::shared_ptr<TIMELINE::TimeLine_Core> copiedSequence() const;

    TovaSequenceSource* mTimelines = nullptr;
};
