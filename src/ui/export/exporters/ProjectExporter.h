#pragma once

#include "ui/export/exporters/WindowExporter.h"

class ZarnTovaProjectManager;

namespace TOVA {
class BinClip;
class LazyClip;
} // namespace TOVA

// Answers the requests aimed at the active project: every clip of its bin tree, or its stills.
class ProjectExporter : public WindowExporter
{
    Q_OBJECT

public:
    explicit ProjectExporter(QObject* parent = nullptr) : WindowExporter(parent) {}
    void connectTo(ZarnTovaPreferences const& preferences, QObject* requestSource, QObject* jobSink,
                   ZarnTovaProjectManager* projects);

public slots:
    void onExport(ExportPresetPtr preset);
    void onExportStills(ExportPresetPtr preset);

private:
    // The bin of the copied root of the active project's tree, or empty; the copied root goes to `root`.
    boost::shared_ptr<TOVA::BinClip> copiedRoot(boost::shared_ptr<TOVA::LazyClip>& root) const;
    // Emits, or shows the box of a format a project export cannot take.
    void emitProject(ExportPresetPtr const& preset, QList<boost::shared_ptr<TOVA::LazyClip>> const& clips);

    ZarnTovaProjectManager* mProjects = nullptr;
};
