#pragma once

#include "export/formats/ExportPreset.h"
#include "export/jobs/ExportJobDescription.h"

#include <QList>
#include <QObject>

#include <boost/shared_ptr.hpp>

class TranscodeGuiSettings;
class ZarnTovaPreferences;

namespace TOVA {
class Clip;
}

// What the five window exporters share: the transcode settings of the handle rule, the one signal that
// carries a description to the catcher, the checks made before any description exists, and the step every
// job's clips take before they are copied for it.
class WindowExporter : public QObject
{
    Q_OBJECT

public:
    using ClipPtr = boost::shared_ptr<TOVA::Clip>;
    using ClipList = QList<ClipPtr>;

    explicit WindowExporter(QObject* parent) : QObject(parent) {}

signals:
    void exportJobs(ExportJobDescriptionPtr description);

protected:
    // Takes the transcode settings and joins the exporter's signal to the sink's slot.
    void connectCommon(ZarnTovaPreferences const& preferences, QObject* jobSink);
    // Joins one request of the source to one slot, by signature text.
    void connectRequest(QObject* requestSource, char const* signal, char const* slot);

    // False after a box; a preset that asks at export time, and an empty path, pass.
    static bool outputFolderAccepted(ExportPreset const& preset);
    static void warn(QString const& text);
    static QString noClipsText()
    {
        return QStringLiteral("Nothing to export: no clips were selected or available.");
    }
    // Takes out the audio clips, each once, by identity.
    static void removeAudioClips(ClipList& clips);
    // The session's clips that a job renders read again a creative LUT revised on disk before they are
    // copied for it: the clip the session holds then applies what its job renders, and the clip's sidecar
    // save follows. A slug's clip is the project's copy of its look; the camera clip's sidecar is not its.
    static void readRevisedCreativeLuts(ClipList const& clips);
    // Copies after that step.
    static ClipList copies(ClipList const& clips);
    void applyHandles(ClipList const& clips, ExportPresetPtr const& preset) const;
    // The first format's type, or nothing without formats.
    static bool firstFormatType(ExportPreset const& preset, int* type);

    boost::shared_ptr<TranscodeGuiSettings> mTranscodeSettings;
};
