// A small project tree for the saver and loader tests, with a real timeline.
#pragma once

#include "clip/kinds/BinClip.h"
#include "clip/kinds/ClipBase.h"
#include "clip/kinds/LazyClip.h"
#include "project/ProjectClipAccess.h"
#include "project/ProjectLoader.h"
#include "project/ProjectSettings.h"
#include "project/ProjectTimelineAccess.h"
#include "timeline/SequenceClip.h"
#include "timeline/SlugGroup.h"
#include "timeline/SlugGroupManager.h"
#include "timeline/TimeLine_Core.h"

#include <QFile>
#include <QMap>

namespace projecttest {

using namespace ZarnProject;

// A file that can't be opened and an empty file both come back as empty bytes, so a test that has
// to tell them apart must check for the file itself.
inline QByteArray readFile(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A project as a fresh loader reads it from disk, with what the loader said.
struct Loaded
{
    LazyClipPtr root;
    ProjectSettingsPtr settings;
    QStringList errors;
    QStringList warnings;
};

// The loader lives only for this call, and what it read leaves through shared pointers and copied
// lists. The load calls' own results are not looked at, so a test judges success by the root and
// the messages.
inline Loaded loadProject(QString const& path, bool zip)
{
    ProjectLoader loader;
    if (zip)
        loader.loadZip(path);
    else
        loader.loadDirectory(path);
    // The values fill Loaded by position. Errors and warnings have the same type, so swapping them
    // would still compile.
    return {loader.getProjectRoot(), loader.getSettings(), loader.getErrorMessages(),
            loader.getWarningMessages()};
}

// Replaces whatever the file held and is true only when every byte was accepted. The folder must
// exist already, since opening a file doesn't create it.
inline bool writeFile(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A clip of a chosen kind that writes fixed sidecar bytes, or fails to; 48 frames long.
class TestClip : public TOVA::ClipBase
{
public:
    // The type decides how code under test treats the clip: the relink tests pass 3 for a 3D pair,
    // 4 for audio and 13 for a still.
    TestClip(QString const& path, QString const& name, QByteArray const& sidecar, int type = 2,
             bool saves = true)
        : ClipBase(path), m_name(name), m_sidecar(sidecar), m_type(type), m_saves(saves)
    {
    }
    int getClipType() const override { return m_type; }
    QString name() const override { return m_name; }
    void setName(QString const& name) override { m_name = name; }
    // The bytes are handed over even when the save is set to fail, so only the result tells the
    // caller about the failure.
    bool saveToVmk(QByteArray& bytes) override
    {
        bytes = m_sidecar;
        return m_saves;
    }
    long getIn() const override { return m_in; }
    long getOut() const override { return m_out; }
    void setIn(unsigned long frame) override { m_in = long(frame); }
    void setOut(unsigned long frame) override { m_out = long(frame); }

private:
    QString m_name;
    QByteArray m_sidecar;
    int m_type;
    bool m_saves;
    // Both ends count as part of the clip: 0 to 47 is 47 - 0 + 1 = 48 frames. The setters store
    // any frame without comparing in and out.
    long m_in = 0;
    long m_out = 47;
};

inline ClipPtr testClip(QString const& id, QString const& path, QString const& name,
                        QByteArray const& sidecar, int type = 2, bool saves = true)
{
    ClipPtr const clip(new TestClip(path, name, sidecar, type, saves));
    clip->setId(id);
    return clip;
}

// The bin gets its id before it is wrapped, so the entry is built around a bin that already has
// its final id.
inline LazyClipPtr makeBinEntry(QString const& id, QString const& name, int colorVersion = 2)
{
    boost::shared_ptr<TOVA::BinClip> const bin = ProjectClipAccess::makeBin(name);
    bin->setId(id);
    return ProjectClipAccess::wrap(bin, colorVersion);
}

// The link has two halves, the bin's list and the entry's parent, and each is set by its own call.
// The first argument must be an entry that holds a bin.
inline void append(LazyClipPtr const& bin, LazyClipPtr const& entry)
{
    bin->toBinClip()->appendClip(entry);
    entry->setParent(bin);
}

// Start is the slug's frame on the timeline. Clip slugs leave out at 0; the example's gap, which
// has no clip to take a length from, passes 47 for the range 0 to 47.
inline TIMELINE::SlugPtr addSlug(TIMELINE::TrackPtr const& track, QString const& id, ClipPtr const& clip,
                                 unsigned long start, unsigned long out = 0)
{
    TIMELINE::SlugPtr const slug(new TIMELINE::Slug(clip, start, 0, out));
    slug->setId(id);
    track->Add(TIMELINE::SlugList() << slug, boost::shared_ptr<TIMELINE::TrackUndoState>());
    return slug;
}

// The tree of the saver's worked example: a clip, a sub-bin with one clip, and a sequence of one locked
// video track holding a clip slug (in a group) and a gap.
struct ExampleTree
{
    explicit ExampleTree(int colorVersion = 2)
    {
        root = makeBinEntry("root-id", "Project", colorVersion);
        auto const rootBin = root->toBinClip();
        settings.reset(new ProjectSettings);
        // This id must match the one given to the timeline below. In the next line "other" names
        // no sequence of this tree.
        settings->timelineView.activeSequenceId = "seq";
        settings->timelineView.openSequenceIds = QStringList{"seq", "other"};
        // The keys go in as zeta, then alpha, so insertion order and alphabetical order differ and
        // the output shows which one was used.
        settings->keyStore.addKey("zeta", {"pub-z", "priv-z"});
        settings->keyStore.addKey("alpha", {"pub-a", "priv-a"});
        rootBin->setProjectSettings(settings);
        // This has to be a reference: with a copy, the three assignments below would never reach
        // the bin.
        TOVA::BinClip::BinViewSettings& view = rootBin->viewSettings();
        view.tableColumns = QStringList{"Name", "Duration"};
        view.viewType = "list";
        view.expanded = true;
        rootBin->setRating(4);

        append(root, ProjectClipAccess::wrap(
                         testClip("clipA", "/media/A001.K7Q", "A001", "<sidecar version='2.0' a='1'/>"),
                         colorVersion));
        sub = makeBinEntry("sub", "Sub bin", colorVersion);
        append(root, sub);
        append(sub, ProjectClipAccess::wrap(
                        testClip("clipB", "/media/B001.K7Q", "B001", "<sidecar version='2.0' b='2'/>"),
                        colorVersion));

        timeline.reset(new TIMELINE::TimeLine_Core(false));
        // The sequence is built on the timeline before that has an id, name or tracks; both
        // members keep hold of the same timeline, which is filled in afterwards.
        sequence.reset(new TOVA::SequenceClip(timeline));
        timeline->setId("seq");
        timeline->setName("Edit 1");
        timeline->saveAudioLayoutDropDown(3);
        video = timeline->AppendNewTrack(TIMELINE::TrackVideo, true);
        video->setId("trackV");
        // Slug and clip share the id "slugC". The clip has 48 frames, so from frame 10 it reaches
        // frame 57, well before the gap at 100.
        slugC = addSlug(video, "slugC",
                        testClip("slugC", "/media/C001.K7Q", "C001", "<sidecar version='2.0' c='3'/>"), 10);
        addSlug(video, "gap1", ClipPtr(), 100, 47);
        // Locked only after both slugs are in, so the tree doesn't depend on how a locked track
        // treats additions.
        video->setLocked(true);
        // The group starts with slugC alone; addLinkedAudio() later asks slugC for this group and
        // adds the audio slug to it.
        timeline->getSlugGroupManager()->addSlugGroup(TIMELINE::SlugList() << slugC);
        append(root, ProjectClipAccess::wrap(sequence, colorVersion));
    }

    // An audio track with the audio slug linked to slugC and one audio slug of its own.
    void addLinkedAudio()
    {
        // Call this once per tree, as the ids of the track and its slugs are fixed.
        TIMELINE::TrackPtr const audio = timeline->AppendNewTrack(TIMELINE::TrackAudio, true);
        audio->setId("trackA");
        TIMELINE::SlugPtr const linked = addSlug(
            audio, "slugD",
            testClip("slugD", "/media/C001.wav", "C001 audio", "<sidecar version='2.0' d='4'/>", 4), 10);
        slugC->getSlugGroup()->addSlugToGroup(linked);
        // The linked slug covers frames 10 to 57, so a start at 70 keeps the two audio slugs
        // apart.
        addSlug(audio, "slugE",
                testClip("slugE", "/media/E001.wav", "E001", "<sidecar version='2.0' e='5'/>", 4), 70);
    }

    LazyClipPtr root;
    LazyClipPtr sub;
    ProjectSettingsPtr settings;
    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline;
    boost::shared_ptr<TOVA::SequenceClip> sequence;
    TIMELINE::TrackPtr video;
    TIMELINE::SlugPtr slugC;
};

// What each track of a loaded sequence holds: its kind and its slugs' ids.
inline QStringList tracksOf(SequenceRecord const& sequence)
{
    QStringList tracks;
    for (TrackRecord const& track : sequence.tracks) {
        QStringList slugs;
        for (SlugRecord const& slug : track.slugs)
            slugs << slug.id;
        // Type 1 reads as audio and any other type as video. An audio track with two slugs gives
        // "A:slugD,slugE", and a video track without slugs gives "V:".
        tracks << (track.type == 1 ? "A:" : "V:") + slugs.join(',');
    }
    return tracks;
}

// What a loaded project holds: each entry's id, a bin's entries in brackets, a sequence's tracks.
inline QString contentsOf(LazyClipPtr const& node)
{
    QStringList parts;
    // The node must be a bin. Entries keep the bin's order and sub-bins recurse, so a clip
    // followed by a sub-bin with one clip reads "clipA sub[clipB]", and an empty bin reads
    // "sub[]".
    for (LazyClipPtr const& entry : node->toBinClip()->getContents()) {
        if (entry->isBinClip())
            parts << entry->getId() + "[" + contentsOf(entry) + "]";
        else if (entry->isSequenceClip())
            parts << entry->getId() + "{" +
                         tracksOf(ProjectTimelineAccess::read(*entry->toSequenceClip())).join(' ') + "}";
        else
            parts << entry->getId();
    }
    return parts.join(' ');
}

} // namespace projecttest
