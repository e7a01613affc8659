#pragma once
// The export requests that travel from the windows to the export job catcher. The catcher chooses its
// work by the interface a description implements and asks the description for its output names.

#include <QList>
#include <QString>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <utility>

class ExportPreset;

namespace TOVA {
class Clip;
class LazyClip;
} // namespace TOVA
namespace TIMELINE {
class TimeLine_Core;
}
namespace LUTLoader {
class TableHold;
}

class ExportJobDescription
{
public:
    // Where the output goes, shared by the description and whoever asks for it.
    struct Filename
    {
        QString name;   // without folder and suffix; empty when the kind names its output itself
        QString folder; // ends in "/" whenever a prompt made it
        // 0 in a record a constructor made, 7 in one a file-name prompt made.
        std::int32_t marker = 0;
        // The user typed the name in a save-file dialog, rather than a name made from the clip.
        bool typed = false;
    };
    using FilenamePtr = boost::shared_ptr<Filename>;

    virtual ~ExportJobDescription() = default;
    virtual boost::shared_ptr<ExportPreset> getPreset() const = 0;
    // The name of one eye's files when the eyes are exported apart: the name with "_L" or "_R".
    static QString eyeName(QString const& name, bool rightEye)
    {
        return name + (rightEye ? QStringLiteral("_R") : QStringLiteral("_L"));
    }
    // False when the user declines or no output can be named.
    virtual bool promptForFilename() = 0;
};

using ExportJobDescriptionPtr = boost::shared_ptr<ExportJobDescription>;

class ExportTimelineJobDescription : public ExportJobDescription
{
public:
    virtual FilenamePtr getFilename() const = 0;
    virtual void setFilename(FilenamePtr filename) = 0;
    virtual boost::shared_ptr<TIMELINE::TimeLine_Core> getTimeline() const = 0;
    virtual void setTimeline(boost::shared_ptr<TIMELINE::TimeLine_Core> timeline) = 0;

    // The LUT tables of a render that more than one job makes (the eyes of a pair exported apart, the parts
    // of a command-line run): the first check reads them and every job's frames apply them. The job takes
    // them when it starts, so that they go with the last job's run; none, the job holds its own.
    void setLutTables(boost::shared_ptr<LUTLoader::TableHold> tables) { mLutTables = std::move(tables); }
    boost::shared_ptr<LUTLoader::TableHold> takeLutTables() { return std::move(mLutTables); }

private:
    boost::shared_ptr<LUTLoader::TableHold> mLutTables;
};

class ExportClipJobDescription : public ExportTimelineJobDescription
{
public:
    virtual boost::shared_ptr<TOVA::Clip> getClip() const = 0;
};

class ExportSnapshotJobDescription : public ExportClipJobDescription
{
public:
    virtual std::uint64_t getFrameNum() const = 0;
};

// The timeline kinds that name a folder, not a file; they are not plain timeline descriptions.
class ExportFolderTimelineJobDescription : public ExportJobDescription
{
public:
    virtual FilenamePtr getFilename() const = 0;
    virtual void setFilename(FilenamePtr filename) = 0;
    virtual boost::shared_ptr<TIMELINE::TimeLine_Core> getTimeline() const = 0;
};

class ExportK7QTimelineJobDescription : public ExportFolderTimelineJobDescription
{
};
class ExportOS2EncodeTimelineJobDescription : public ExportFolderTimelineJobDescription
{
};
class ExportBWFTimelineJobDescription : public ExportFolderTimelineJobDescription
{
};
class ExportQTWrappersTimelineJobDescription : public ExportFolderTimelineJobDescription
{
};
class ExportQuicktimeTimelineJobDescription : public ExportFolderTimelineJobDescription
{
};

class ExportProjectJobDescription : public ExportJobDescription
{
public:
    virtual FilenamePtr getFilename() const = 0;
    virtual void setFilename(FilenamePtr filename) = 0;
    virtual QList<boost::shared_ptr<TOVA::LazyClip>> getClips() const = 0;
};

class ExportClipListJobDescription : public ExportJobDescription
{
public:
    using ExportJobDescription::promptForFilename;
    // The per-clip prompt; the title is the save dialog's, used only when the user is asked for a file.
    virtual bool promptForFilename(boost::shared_ptr<TOVA::Clip> clip, QString const& title) = 0;
    // The command-line render folder; empty when declined.
    virtual QString promptForFolder() = 0;
    virtual FilenamePtr getFilename(boost::shared_ptr<TOVA::Clip> clip) const = 0;
    virtual QList<boost::shared_ptr<TOVA::Clip>> getClipList() const = 0;
    virtual void setClipList(QList<boost::shared_ptr<TOVA::Clip>> clips) = 0;
};
