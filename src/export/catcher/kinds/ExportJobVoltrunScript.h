#pragma once

#include "export/catcher/kinds/ExportJobNoPause.h"
#include "export/formats/ExportFilenameProvider.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>

#include <atomic>
#include <cstdint>

class ExportPreset;
class QTextStream;
namespace TOVA {
class Clip;
}

// Writes a shell script with one command-line renderer call per clip (or per frame) for a later run.
class ExportJobVoltrunScript : public ExportJobNoPause
{
    Q_OBJECT

public:
    ExportJobVoltrunScript(QList<boost::shared_ptr<TOVA::Clip>> const& clips,
                           boost::shared_ptr<ExportPreset> const& preset);
    ~ExportJobVoltrunScript() override;

    void run() override;

    bool doClipListBatchList(QList<boost::shared_ptr<TOVA::Clip>> const& clips);
    bool appendClipToFile(QTextStream& out, boost::shared_ptr<TOVA::Clip> const& clip);
    QString getCommandString(boost::shared_ptr<TOVA::Clip> const& clip, unsigned long first,
                             unsigned long last) const;
    void updateProgress();
    // The folder a line renders into: the one the user chose for the script where the preset asks for a
    // file name, else the preset's, else the clip's own.
    QString outputFolder(TOVA::Clip const& clip, ExportPreset const& preset) const;
    static QString constructRawFilename(QString const& folder, QString const& name);
    // The script's path for the preset's file creation mode; empty when mode 2 finds the file there.
    static QString scriptPath(QString const& folder, QString const& name, int mode);
    // Double quotes around the text, with \ " $ and ` escaped, so sh passes it on unchanged.
    static QString quoted(QString const& text);

    QList<boost::shared_ptr<TOVA::Clip>> clips() const { return mClips; }
    boost::shared_ptr<ExportPreset> preset() const { return mPreset; }

private:
    // The pattern's tokens filled for the clip at its in frame; empty when it would step out of its folder.
    QString expandedFolder(QString const& pattern, boost::shared_ptr<TOVA::Clip> const& clip) const;

    // The sidecar a clip's lines hand the renderer: one file, or a pair's combined path and its eyes' files.
    struct Look
    {
        QString sidecar, left, right;
    };
    // Removes the sidecars of a script that was not written.
    class SidecarsWritten
    {
    public:
        explicit SidecarsWritten(QHash<TOVA::Clip const*, Look>& looks) : mLooks(looks) {}
        ~SidecarsWritten();
        void keep() { mKept = true; }

    private:
        QHash<TOVA::Clip const*, Look>& mLooks;
        bool mKept = false;
    };

    QList<boost::shared_ptr<TOVA::Clip>> mClips;
    QHash<TOVA::Clip const*, Look> mLooks;
    boost::shared_ptr<ExportPreset> mPreset;
    std::uint64_t mClipsDone = 0;
    std::uint64_t mClipCount = 0;
    QElapsedTimer mClock;
    mutable ExportFilenameProvider mNames;
};
