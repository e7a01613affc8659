#pragma once

#include "ui/export/exporters/WindowExporter.h"

class TovaFrameSource;

// Answers the request aimed at the viewer: the whole clip under its current frame.
class VideoWindowExporter : public WindowExporter
{
    Q_OBJECT

public:
    explicit VideoWindowExporter(QObject* parent = nullptr) : WindowExporter(parent) {}
    void connectTo(ZarnTovaPreferences const& preferences, QObject* requestSource, QObject* jobSink,
                   TovaFrameSource* viewer);

public slots:
    void onExport(ExportPresetPtr preset);

private:
    TovaFrameSource* mViewer = nullptr;
};
