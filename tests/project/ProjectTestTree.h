// A small project tree for the saver and loader tests, and a timeline side that keeps its records.
#pragma once

#include "clip/kinds/BinClip.h"
#include "clip/kinds/ClipBase.h"
#include "clip/kinds/LazyClip.h"
#include "clip/kinds/SequenceClip.h"
#include "project/ProjectClipAccess.h"
#include "project/ProjectTimelineAccess.h"
#include "timeline/TimeLine_Core.h"

#include <QFile>
#include <QMap>

namespace projecttest {

using namespace ZarnProject;

inline QByteArray readFile(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A clip of a chosen kind that writes fixed sidecar bytes, or fails to.
class TestClip : public TOVA::ClipBase
{
public:
    TestClip(QString const& path, QString const& name, QByteArray const& sidecar, int type = 2,
             bool saves = true)
        : ClipBase(path), m_name(name), m_sidecar(sidecar), m_type(type), m_saves(saves)
    {
    }
    int getClipType() const override { return m_type; }
    QString name() const override { return m_name; }
    bool saveToVmk(QByteArray& bytes) override
    {
        bytes = m_sidecar;
        return m_saves;
    }

private:
    QString m_name;
    QByteArray m_sidecar;
    int m_type;
    bool m_saves;
};

inline ClipPtr testClip(QString const& id, QString const& path, QString const& name,
                        QByteArray const& sidecar, int type = 2, bool saves = true)
{
    ClipPtr const clip(new TestClip(path, name, sidecar, type, saves));
    clip->setId(id);
    return clip;
}

// Records stand for the timelines until the timeline model holds tracks.
class RecordTimelineAccess : public ProjectTimelineAccess
{
public:
    SequenceRecord read(TOVA::SequenceClip& sequence) override
    {
        auto const found = saved.constFind(&sequence);
        if (found != saved.constEnd())
            return *found;
        SequenceRecord record;
        record.id = sequence.getId();
        return record;
    }
    boost::shared_ptr<TOVA::SequenceClip> build(SequenceRecord const& record, RelinkItemList&) override
    {
        boost::shared_ptr<TOVA::SequenceClip> const sequence(
            new TOVA::SequenceClip(boost::shared_ptr<TIMELINE::TimeLine_Core>(new TIMELINE::TimeLine_Core(false))));
        sequence->setId(record.id);
        built << record;
        saved.insert(sequence.get(), record);
        return sequence;
    }

    QMap<TOVA::SequenceClip const*, SequenceRecord> saved;
    QList<SequenceRecord> built;
};

inline LazyClipPtr makeBinEntry(QString const& id, QString const& name, int colorVersion = 2)
{
    boost::shared_ptr<TOVA::BinClip> const bin = ProjectClipAccess::makeBin(name);
    bin->setId(id);
    return ProjectClipAccess::wrap(bin, colorVersion);
}

inline void append(LazyClipPtr const& bin, LazyClipPtr const& entry)
{
    ProjectClipAccess::appendClip(*ProjectClipAccess::toBinClip(*bin), entry);
    ProjectClipAccess::setParent(*entry, bin);
}

// The tree of the saver's worked example: a clip, a sub-bin with one clip, and a sequence of one track
// holding a clip slug and a gap.
struct ExampleTree
{
    explicit ExampleTree(int colorVersion = 2)
    {
        root = makeBinEntry("root-id", "Project", colorVersion);
        auto const rootBin = ProjectClipAccess::toBinClip(*root);
        settings.reset(new ProjectSettings);
        settings->timelineView.activeSequenceId = "seq";
        settings->timelineView.openSequenceIds = QStringList{"seq", "other"};
        settings->keyStore.addKey("zeta", {"pub-z", "priv-z"});
        settings->keyStore.addKey("alpha", {"pub-a", "priv-a"});
        ProjectClipAccess::setProjectSettings(*rootBin, settings);
        BinViewSettings view;
        view.visibleColumns = QStringList{"Name", "Duration"};
        view.viewType = "list";
        view.expanded = true;
        ProjectClipAccess::setViewSettings(*rootBin, view);
        rootBin->setRating(4);

        append(root, ProjectClipAccess::wrap(testClip("clipA", "/media/A001.K7Q", "A001", "<vmk a='1'/>"),
                                             colorVersion));
        sub = makeBinEntry("sub", "Sub bin", colorVersion);
        append(root, sub);
        append(sub, ProjectClipAccess::wrap(testClip("clipB", "/media/B001.K7Q", "B001", "<vmk b='2'/>"),
                                            colorVersion));

        sequence.reset(
            new TOVA::SequenceClip(boost::shared_ptr<TIMELINE::TimeLine_Core>(new TIMELINE::TimeLine_Core(false))));
        sequence->setId("seq");
        SequenceRecord record;
        record.id = "seq";
        record.name = "Edit 1";
        record.audioLayout = 3;
        TrackRecord video;
        video.id = "trackV";
        video.locked = true;
        SlugRecord slug;
        slug.id = "slugC";
        slug.clip = testClip("slugC", "/media/C001.K7Q", "C001", "<vmk c='3'/>");
        slug.start = 10;
        slug.end = 58;
        slug.group = &groupOne;
        video.slugs << slug;
        SlugRecord gap;
        gap.id = "gap1";
        gap.start = 100;
        gap.end = 148;
        video.slugs << gap;
        record.tracks << video;
        timelines->saved.insert(sequence.get(), record);
        append(root, ProjectClipAccess::wrap(sequence, colorVersion));
    }

    LazyClipPtr root;
    LazyClipPtr sub;
    ProjectSettingsPtr settings;
    boost::shared_ptr<TOVA::SequenceClip> sequence;
    boost::shared_ptr<RecordTimelineAccess> timelines{new RecordTimelineAccess};
    int groupOne = 1;
};

} // namespace projecttest
