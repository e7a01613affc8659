#pragma once

#include "ui/export/exporters/WindowExporter.h"

class StillFilmstripSource;

// Answers the requests aimed at the stills strip: all its stills or the selected ones; no handles.
class StillsWindowExporter : public WindowExporter
{
    Q_OBJECT

public:
    explicit StillsWindowExporter(QObject* parent = nullptr) : WindowExporter(parent) {}
    void connectTo(ZarnTovaPreferences const& preferences, QObject* requestSource, QObject* jobSink,
                   StillFilmstripSource* strip);

public slots:
    void onExportAll(ExportPresetPtr preset);
    void onExportSelected(ExportPresetPtr preset);

private:
    void exportStills(ClipList const& stills, ExportPresetPtr const& preset);

    StillFilmstripSource* mStrip = nullptr;
};
