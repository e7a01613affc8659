// The window exporters: what each request gathers and copies, the boxes that refuse it, the description
// kind it emits, and a bin export that runs through the catcher into a file.
#include "export/jobs/JobsTestSupport.h"
#include "support/ModalScript.h"
#include "support/SidecarAutoSaveOn.h"
#include "timeline/TimelineTestSupport.h"

#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "clip/kinds/TranscodeBinClip.h"
#include "export/catcher/ExportJobCatcher.h"
#include "export/jobs/ExportClipListJobDescriptionConcrete.h"
#include "export/jobs/ExportJobALE.h"
#include "export/jobs/ExportProjectJobDescriptionConcrete.h"
#include "export/jobs/ExportTimelineJobDescriptionConcrete.h"
#include "look/K7QClipLookSettings.h"
#include "prefs/ZarnTovaGeneralSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "project/ProjectAutoSaveSettings.h"
#include "project/TovaSequenceSource.h"
#include "project/ZarnTovaProjectSettings.h"
#include "timeline/SequenceClip.h"
#include "timeline/TimeLine_Core.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/browser/model/ClipSelectionInterface.h"
#include "ui/export/exporters/BinWindowExporter.h"
#include "ui/export/exporters/ProjectExporter.h"
#include "ui/export/exporters/StillsWindowExporter.h"
#include "ui/export/exporters/TimelineWindowExporter.h"
#include "ui/export/exporters/VideoWindowExporter.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/project/ZarnTovaProjectFactory.h"
#include "ui/project/ZarnTovaProjectManager.h"
#include "ui/project/ZarnTovaProjectProvider.h"
#include "ui/tools/framing/StillFilmstripSource.h"
#include "ui/widgets/TovaFrameSource.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QModelIndex>

#include <functional>
#include <memory>

#include <unistd.h>

using pellix::test::ModalScript;
using pellix::test::TimelineTestClip;

// The export tool's requests, as its signals carry them.
class TestRequestSource : public QObject
{
    Q_OBJECT
signals:
    // The exporters receive this object as a plain QObject and cannot know its type, which is
    // local to this test. The signal names and their ExportPresetPtr argument are therefore the
    // contract: a renamed signal would no longer reach its exporter.
    void exportTimeline(ExportPresetPtr);
    void exportTimelineSelected(ExportPresetPtr);
    void exportTimelineUnique(ExportPresetPtr);
    void exportBin(ExportPresetPtr);
    void exportBinSelectedOnly(ExportPresetPtr);
    void exportBinStills(ExportPresetPtr);
    void exportVideoWindow(ExportPresetPtr);
    void exportProject(ExportPresetPtr);
    void exportProjectStills(ExportPresetPtr);
    void exportStills(ExportPresetPtr);
    void exportStillsSelected(ExportPresetPtr);
};

// Stands at the receiving end of the exporters and keeps each description in order of arrival.
// Like the request source it is handed over as a QObject, so the exportJobs slot must keep its
// name and signature. The shared pointers keep the descriptions alive for checks made after the
// emit.
class TestJobSink : public QObject
{
    Q_OBJECT
public slots:
    void exportJobs(ExportJobDescriptionPtr description) { received.append(description); }

public:
    QList<ExportJobDescriptionPtr> received;
};

namespace {

using ClipPtr = boost::shared_ptr<TOVA::Clip>;
using LazyPtr = boost::shared_ptr<TOVA::LazyClip>;

// Plays the part of the timeline window. A null shown pointer means that no sequence is open,
// which is a different case from an open sequence without clips.
class TestSequences : public TovaSequenceSource
{
public:
    boost::shared_ptr<TIMELINE::TimeLine_Core> getTimeLine() const override { return shown; }
    QList<boost::shared_ptr<TIMELINE::TimeLine_Core>> getSequences() const override { return {shown}; }
    void openSequence(QModelIndex const&, boost::shared_ptr<TIMELINE::TimeLine_Core> const&, int) override {}
    boost::shared_ptr<TIMELINE::TimeLine_Core> shown;
};

// The three lists are filled independently: selected does not have to be a part of all, and stills
// is not derived from either. A test sets just the list that its request reads.
class TestSelection : public ClipSelectionInterface
{
public:
    void addClipsToActiveBin(QList<ClipPtr> const&) override {}
    void openNewBinWithFiles(QString const&, QStringList const&, QString const&) override {}
    QList<LazyPtr> getCurrentBinLazyClips() const override { return all; }
    QList<LazyPtr> getCurrentBinSelectedLazyClips() const override { return selected; }
    QList<ClipPtr> getCurrentBinStillClips() const override { return stills; }
    QList<LazyPtr> all, selected;
    QList<ClipPtr> stills;
};

// A default-made frame, one that belongs to no timeline, stands for an empty viewer.
class TestViewer : public TovaFrameSource
{
public:
    TIMELINE::frame_t getFrame() override { return frame; }
    void setFrame(TIMELINE::frame_t const& value) override { frame = value; }
    TIMELINE::frame_t frame;
};

class TestStrip : public StillFilmstripSource
{
public:
    ClipptrList getAllStills() const override { return all; }
    // With nothing selected the whole strip counts as selected, so a test that fills only the full
    // list still gets its stills through the selected request.
    ClipptrList getSelectedStills() const override { return selected.isEmpty() ? all : selected; }
    ClipptrList all, selected;
};

// Holds one project and never closes it: closeActiveProject answers false and the two
// keep-one-open calls return null. Tests reach the project through the public pointer.
class TestProjects : public ZarnTovaProjectProvider
{
public:
    ZarnTovaProjectPtr getActiveProject() const override { return active; }
    void openProject(ZarnTovaProjectPtr const& project) override { active = project; }
    bool closeActiveProject() override { return false; }
    ZarnTovaProjectPtr closeActiveProjectAndKeepOneOpen() override { return {}; }
    ZarnTovaProjectPtr closeProjectAndKeepOneOpen(ZarnTovaProjectPtr const&) override { return {}; }
    ZarnTovaProjectPtr active;
};

// A project made active as the window's factory makes one, and the exporter of the requests aimed at it.
class ActiveProject
{
public:
    // The project is made before the exporter is connected, so an active project is in place by
    // the time any request can arrive.
    ActiveProject(ZarnTovaPreferences const& preferences, QObject* requests, QObject* sink)
    {
        provider.active = factory.createProject();
        exporter.connectTo(preferences, requests, sink, &manager);
    }
    // Returns the root bin of the active project's model. Clips that a test appends to it are what
    // the next project export walks through.
    boost::shared_ptr<TOVA::BinClip> root() const
    {
        return provider.active->getModel()->getLazyRoot()->toBinClip();
    }

    // The declaration order matters. The factory and the manager take projectSettings, and the
    // manager also keeps the addresses of provider and factory, so those have to be built first
    // and destroyed last. The exporter comes last because it is connected to the manager.
    ZarnTovaProjectSettingsPtr const projectSettings = boost::make_shared<ZarnTovaProjectSettings>();
    ZarnTovaProjectFactory factory{projectSettings, boost::make_shared<ZarnTovaGeneralSettings>(),
                                   boost::make_shared<ProjectAutoSaveSettings>()};
    TestProjects provider;
    ZarnTovaProjectManager manager{projectSettings, &provider, &factory};
    ProjectExporter exporter;
};

// Makes a clip whose marked range is narrower than its length: 20 frames run from 0 to 19, while
// the in and out points are 5 and 9. An out point of 19 on an exported clip thus shows that the
// points were ignored, and 9 on the source shows that it was left untouched.
boost::shared_ptr<TimelineTestClip> clip(QString const& name, int type = 2, long frames = 20)
{
    auto made = boost::make_shared<TimelineTestClip>(frames, name, type);
    made->setInAndOut(5, 9);
    return made;
}

// Selects the slugs on all tracks, sound included, so a clip missing from an export was dropped by
// the exporter and not by the selection.
void selectAll(TIMELINE::TimeLine_Core const& timeline)
{
    for (auto const& track : timeline.getTracks())
        for (auto const& slug : track->getSlugs())
            slug->SetSelected(true);
}

// Wraps a clip that is already in memory, so nothing has to be found on disk. The test for clips
// that do not load builds its LazyClip from a path instead.
LazyPtr lazy(ClipPtr const& c)
{
    return boost::make_shared<TOVA::LazyClip>(c, 0);
}

class WindowExportersTest : public JobsTest
{
protected:
    WindowExportersTest()
    {
        // The preferences are created ahead of the connectTo calls, which dereference the pointer.
        preferences = std::make_unique<ZarnTovaPreferences>();
        timelineExporter.connectTo(*preferences, &requests, &sink, &sequences);
        binExporter.connectTo(*preferences, &requests, &sink, &selection);
        videoExporter.connectTo(*preferences, &requests, &sink, &viewer);
        stillsExporter.connectTo(*preferences, &requests, &sink, &strip);
    }

    // A preset whose output folder is checked: mode 1 with a folder that exists unless given.
    ExportPresetPtr preset(int type, int mode = 1, QString const& where = QString())
    {
        // Tests for null, not for empty: a caller that leaves the folder out gets an existing one,
        // while a deliberately empty string goes through unchanged. The folder test depends on
        // that difference for its empty-path case.
        return presetOf(type, mode, where.isNull() ? folder("out") : where);
    }
    // Returns null both for an index past the end and for a description of another kind, so a
    // single ASSERT_TRUE on the result covers the two cases.
    template <typename Description> boost::shared_ptr<Description> received(int index = 0) const
    {
        return index < sink.received.size()
                   ? boost::dynamic_pointer_cast<Description>(sink.received.at(index))
                   : boost::shared_ptr<Description>();
    }
    // Gives the clips of a clip-list description. A description of another kind, or a null one,
    // yields an empty list rather than a failure.
    static QList<ClipPtr> clipsOf(ExportJobDescriptionPtr const& description)
    {
        auto const list = boost::dynamic_pointer_cast<ExportClipListJobDescription>(description);
        return list ? list->getClipList() : QList<ClipPtr>();
    }

    std::unique_ptr<ZarnTovaPreferences> preferences;
    TestRequestSource requests;
    TestJobSink sink;
    TestSequences sequences;
    TestSelection selection;
    TestViewer viewer;
    TestStrip strip;
    TimelineWindowExporter timelineExporter;
    BinWindowExporter binExporter;
    VideoWindowExporter videoExporter;
    StillsWindowExporter stillsExporter;
};

} // namespace

TEST_F(WindowExportersTest, TheOutputFolderIsCheckedFirstAndNamedInTheBox)
{
    // The sequence stays empty for the whole test, so every request is refused for one reason or
    // another. The text of the box then tells which check came first: a folder message means the
    // folder was refused before the sequence was looked at.
    sequences.shown = boost::make_shared<TIMELINE::TimeLine_Core>(true);
    QString const missing = QString::fromStdString(home.path()) + QStringLiteral("/gone");
    {
        ModalScript script;
        script.answer(QStringLiteral("Warning"), QStringLiteral("OK"));
        emit requests.exportTimeline(preset(0, 0, missing));
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_TRUE(script.seen()[0].text.startsWith(QStringLiteral("Custom Output Folder does not exist.")));
        EXPECT_TRUE(script.seen()[0].text.contains(missing));
    }
    {
        // Asking at export time: no folder check, so the empty sequence is what is refused.
        ModalScript script;
        script.answer(QStringLiteral("Warning"), QStringLiteral("OK"));
        emit requests.exportTimeline(preset(0, 2, missing));
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, QStringLiteral("Nothing to export: the sequence is empty."));
    }
    {
        ModalScript script;
        script.answer(QStringLiteral("Warning"), QStringLiteral("OK"));
        // An empty path in mode 1 is not reported as a missing folder. The request passes the
        // folder check and is stopped by the empty sequence.
        emit requests.exportTimeline(preset(0, 1, QStringLiteral("")));
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, QStringLiteral("Nothing to export: the sequence is empty."));
    }
    // Root may write to a folder whatever its permission bits say, so this case would raise a
    // different box there and is left out.
    if (::geteuid() != 0) {
        QString const locked = folder("locked");
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
        ModalScript script;
        script.answer(QStringLiteral("Warning"), QStringLiteral("OK"));
        emit requests.exportTimeline(preset(0, 1, locked));
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_TRUE(script.seen()[0].text.startsWith(
            QStringLiteral("Custom Output Folder does not have write permissions.")));
        // Gives the write permission back, so that the folder does not stay read-only for whatever
        // handles it after the test.
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    EXPECT_TRUE(sink.received.isEmpty());
}

// Each case sends one format type and checks two results: the class of the description that comes
// out, and whether the rotate flag on the preset survived. Types 10, 11 and 12 have the flag
// cleared, the others keep it. For example, type 11 starts with true and ends as a timeline
// description with the flag false.
TEST_F(WindowExportersTest, AWholeTimelineExportCopiesTheSequenceAndPicksTheKindByFormat)
{
    auto const shot = clip(QStringLiteral("A001"));
    sequences.shown = boost::make_shared<TIMELINE::TimeLine_Core>(QList<ClipPtr>{shot}, true);
    struct Case
    {
        int type;
        bool rotateAfter;
        char const* kind;
    } const cases[] = {
        {0, true, "timeline"},   {11, false, "timeline"}, {12, false, "timeline"}, {201, true, "timeline"},
        {10, false, "wrappers"}, {102, true, "trim"},     {200, true, "bwf"},
    };
    for (Case const& c : cases) {
        sink.received.clear();
        ExportPresetPtr p = preset(c.type);
        // Set afresh for each case because the exporter changes the caller's own format object.
        // The check below reads the flag through the same pointer.
        p->formats.first()->rotateClip = true;
        emit requests.exportTimeline(p);
        ASSERT_EQ(sink.received.size(), 1) << c.type;
        ExportJobDescriptionPtr const d = sink.received.first();
        // The plain timeline class is tried first, so the other names can appear only as long as
        // their classes do not derive from it.
        std::string const kind =
            boost::dynamic_pointer_cast<ExportTimelineJobDescriptionConcrete>(d)     ? "timeline"
            : boost::dynamic_pointer_cast<ExportQTWrappersTimelineJobDescription>(d) ? "wrappers"
            : boost::dynamic_pointer_cast<ExportK7QTimelineJobDescription>(d)        ? "trim"
            : boost::dynamic_pointer_cast<ExportBWFTimelineJobDescription>(d)        ? "bwf"
                                                                                     : "other";
        EXPECT_EQ(kind, c.kind) << c.type;
        EXPECT_EQ(p->formats.first()->rotateClip, c.rotateAfter) << c.type;
    }
    sink.received.clear();
    emit requests.exportTimeline(preset(0));
    auto const plain = received<ExportTimelineJobDescriptionConcrete>();
    ASSERT_TRUE(plain);
    // Both levels have to be new objects: the timeline, and the clips inside it. A copied timeline
    // that still pointed to the session's clips would let later edits reach a waiting job.
    EXPECT_NE(plain->getTimeline(), sequences.shown);
    EXPECT_NE(plain->getTimeline()->getFirstClip(), shot);

    // The command-line render tool is refused here, even with clips.
    ModalScript script;
    script.answer(QStringLiteral("Warning"), QStringLiteral("OK"));
    ExportPresetPtr voltrun = preset(0);
    voltrun->useVoltrun = true;
    emit requests.exportTimeline(voltrun);
    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_EQ(script.seen()[0].text,
              QStringLiteral("VOLTRun is not available for TimeLine (All Clips) exports."));
}

TEST_F(WindowExportersTest, AWholeTimelineExportThatCannotStartSaysWhy)
{
    auto const shot = clip(QStringLiteral("A001"));
    // This preset has a valid folder and lacks only its format, so nothing but the missing format
    // can be the cause of the refusal.
    ExportPresetPtr formatless = preset(0);
    formatless->formats.clear();
    struct Case
    {
        bool sequence;
        ExportPresetPtr preset;
        char const* text;
    } const cases[] = {
        {true, ExportPresetPtr(), "Nothing to export: no export preset is chosen."},
        {false, preset(0), "Nothing to export: no sequence is open in the timeline."},
        {true, formatless, "Nothing to export: the preset has no output format."},
    };
    for (Case const& c : cases) {
        // Each case takes away one thing and leaves the others in place: the preset, the sequence
        // or the format. The null preset is sent with a sequence open, which shows that the
        // exporter checks the pointer before it reads the folder settings from it.
        sequences.shown = c.sequence ? boost::make_shared<TIMELINE::TimeLine_Core>(QList<ClipPtr>{shot}, true)
                                     : boost::shared_ptr<TIMELINE::TimeLine_Core>();
        ModalScript script;
        script.answer(QStringLiteral("Warning"), QStringLiteral("OK"));
        emit requests.exportTimeline(c.preset);
        ASSERT_EQ(script.seen().size(), 1u) << c.text;
        EXPECT_EQ(script.seen()[0].text, QString::fromLatin1(c.text));
    }
    EXPECT_TRUE(sink.received.isEmpty());
}

TEST_F(WindowExportersTest, SelectedAndSeparateTimelineClipsLeaveAudioOutAndKeepTheWindowsPoints)
{
    auto const picture = clip(QStringLiteral("A001"));
    // Type 4 together with a channel count makes this the sound clip. It is placed ahead of the
    // picture, so an exporter that simply took the first clip would be caught.
    auto const audio = clip(QStringLiteral("sound"), 4);
    audio->channels = 1;
    auto const shown = boost::make_shared<TIMELINE::TimeLine_Core>(QList<ClipPtr>{audio, picture}, true);
    sequences.shown = shown;
    selectAll(*shown);

    ExportPresetPtr p = preset(0);
    p->ignoreInOutPoints = true;
    // Confirms that both clips are selected before the request, so the single clip in the result
    // comes from leaving the sound out.
    ASSERT_EQ(shown->findSelectedClips().size(), 2);
    emit requests.exportTimelineSelected(p);
    ASSERT_EQ(sink.received.size(), 1);
    QList<ClipPtr> const selected = clipsOf(sink.received.first());
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first()->name(), QStringLiteral("A001"));
    EXPECT_NE(selected.first(), picture);
    // Ignoring the points widens the exported copy to 0 through 19, while the clip in the window
    // keeps 5 and 9. The change must therefore be made on the copy, after it is taken.
    EXPECT_EQ(selected.first()->getIn(), 0);
    EXPECT_EQ(selected.first()->getOut(), 19);
    EXPECT_EQ(picture->getIn(), 5);
    EXPECT_EQ(picture->getOut(), 9);

    // Separate clips: ProRes becomes a QuickTime timeline description, other formats a clip list.
    sink.received.clear();
    emit requests.exportTimelineUnique(preset(201));
    emit requests.exportTimelineUnique(preset(0));
    ASSERT_EQ(sink.received.size(), 2);
    EXPECT_TRUE(boost::dynamic_pointer_cast<ExportQuicktimeTimelineJobDescription>(sink.received.at(0)));
    EXPECT_EQ(clipsOf(sink.received.at(1)).size(), 1);

    // Audio alone: an empty list is still emitted.
    sink.received.clear();
    auto const alone = clip(QStringLiteral("s"), 4);
    alone->channels = 1;
    sequences.shown = boost::make_shared<TIMELINE::TimeLine_Core>(QList<ClipPtr>{alone}, true);
    selectAll(*sequences.shown);
    emit requests.exportTimelineSelected(preset(0));
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(clipsOf(sink.received.first()).isEmpty());

    // Nothing selected: a box.
    sink.received.clear();
    // A new timeline whose slugs were never selected. Compare the case above: there a selection
    // existed and only its sound was dropped, which still produced a description.
    sequences.shown = boost::make_shared<TIMELINE::TimeLine_Core>(QList<ClipPtr>{clip("B")}, true);
    ModalScript script;
    script.answer(QStringLiteral("Warning"), QStringLiteral("OK"));
    emit requests.exportTimelineSelected(preset(0));
    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_EQ(script.seen()[0].text,
              QStringLiteral("Nothing to export: no clips were selected or available."));
    EXPECT_TRUE(sink.received.isEmpty());
}

// The bin holds clip A and a sub-bin, and the sub-bin holds a sequence of B and C. The export has
// to open both levels and keep the order, giving A, B, C. The sub-bin is a transcode bin, which a
// bin export includes although a project export skips it.
TEST_F(WindowExportersTest, BinExportsFlattenSubBinsAndSequences)
{
    auto const a = clip(QStringLiteral("A")), b = clip(QStringLiteral("B")), c = clip(QStringLiteral("C"));
    auto const sequence = boost::make_shared<TOVA::SequenceClip>(
        boost::make_shared<TIMELINE::TimeLine_Core>(QList<ClipPtr>{b, c}, true));
    auto const sub = boost::make_shared<TOVA::TranscodeBinClip>(QStringLiteral("Transcodes"));
    sub->appendClip(lazy(sequence));
    selection.all = {lazy(a), lazy(sub)};
    emit requests.exportBin(preset(0));
    ASSERT_EQ(sink.received.size(), 1);
    QList<ClipPtr> const clips = clipsOf(sink.received.first());
    QStringList names;
    for (auto const& one : clips)
        names << one->name();
    EXPECT_EQ(names, (QStringList{"A", "B", "C"}));
    EXPECT_NE(clips.first(), a);

    // Clips that do not load are dropped, and a list that loses them all is refused.
    sink.received.clear();
    // This entry has only a path, and no file is there. It is dropped when the exporter tries to
    // load it, which leaves an empty list and so the same box as for an empty selection.
    selection.selected = {boost::make_shared<TOVA::LazyClip>(QStringLiteral("/nowhere/X.K7Q"), 0)};
    {
        ModalScript script;
        script.answer(QStringLiteral("Warning"), QStringLiteral("OK"));
        emit requests.exportBinSelectedOnly(preset(0));
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text,
                  QStringLiteral("Nothing to export: no clips were selected or available."));
    }
    {
        ModalScript script;
        script.answer(QStringLiteral("Warning"), QStringLiteral("OK"));
        // No stills have been set yet, so this request is refused too. The same request goes
        // through below once the list holds one.
        emit requests.exportBinStills(preset(0));
        ASSERT_EQ(script.seen().size(), 1u);
    }
    selection.stills = {clip(QStringLiteral("S"), 13)};
    emit requests.exportBinStills(preset(0));
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_EQ(clipsOf(sink.received.first()).size(), 1);
}

// A bin's sound clips are no picture jobs: a picture export of the bin leaves them out (a bin of sound
// alone has nothing to export), and the sound export takes them.
TEST_F(WindowExportersTest, ABinExportOfPicturesLeavesTheSoundClipsOut)
{
    auto const picture = clip(QStringLiteral("A001_C001_0103AA"));
    auto const sound = clip(QStringLiteral("A001_C001_0103AA_ch1"), 4);
    selection.all = {lazy(picture), lazy(sound)};
    emit requests.exportBin(preset(ExportFormat::DPX));
    ASSERT_EQ(sink.received.size(), 1);
    QList<ClipPtr> const clips = clipsOf(sink.received.first());
    ASSERT_EQ(clips.size(), 1);
    EXPECT_EQ(clips.first()->name(), QStringLiteral("A001_C001_0103AA"));

    sink.received.clear();
    // The sound format takes the whole bin, picture clip included, so the list has two entries
    // where the picture export had one.
    emit requests.exportBin(preset(ExportFormat::BWF));
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_EQ(clipsOf(sink.received.first()).size(), 2);

    sink.received.clear();
    // With the picture gone, filtering leaves nothing. A bin export refuses such a list with a
    // box, whereas the selected-clips export from the timeline emits an empty one.
    selection.all = {lazy(sound)};
    ModalScript script;
    script.answer(QStringLiteral("Warning"), QStringLiteral("OK"));
    emit requests.exportBin(preset(ExportFormat::DPX));
    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_EQ(script.seen()[0].text,
              QStringLiteral("Nothing to export: no clips were selected or available."));
    EXPECT_TRUE(sink.received.isEmpty());
}

TEST_F(WindowExportersTest, TheViewerExportsTheWholeClipUnderItsFrame)
{
    // The viewer has no frame yet. The request ends without a description, and no answer to a box
    // is scripted here.
    emit requests.exportVideoWindow(preset(0));
    EXPECT_TRUE(sink.received.isEmpty());

    auto const a = clip(QStringLiteral("A")), b = clip(QStringLiteral("B"));
    auto const timeline = boost::make_shared<TIMELINE::TimeLine_Core>(QList<ClipPtr>{a, b}, true);
    // Each clip fills only its marked range on the timeline, frames 5 to 9, which makes five
    // frames. A covers positions 0 to 4 and B covers 5 to 9, so position 7 lies in B. Counted at
    // their full 20 frames, position 7 would still be in A.
    viewer.frame = TIMELINE::frame_t(timeline, 7);
    ExportPresetPtr p = preset(0);
    p->ignoreInOutPoints = true;
    emit requests.exportVideoWindow(p);
    ASSERT_EQ(sink.received.size(), 1);
    QList<ClipPtr> const clips = clipsOf(sink.received.first());
    ASSERT_EQ(clips.size(), 1);
    EXPECT_EQ(clips.first()->name(), QStringLiteral("B"));
    // The export covers the whole clip, not the single frame that the viewer shows: the copy runs
    // to 19 while the source keeps its out point of 9.
    EXPECT_EQ(clips.first()->getOut(), 19);
    EXPECT_EQ(b->getOut(), 9);
}

TEST_F(WindowExportersTest, StillsExportsCheckTheFolderAndApplyNoHandles)
{
    {
        ModalScript script;
        script.answer(QStringLiteral("Warning"), QStringLiteral("OK"));
        // The strip is empty and the folder is valid, so the box speaks of stills. Its wording
        // differs from the one used for clips.
        emit requests.exportStills(preset(1));
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text,
                  QStringLiteral("Nothing to export: no stills were selected or available."));
    }
    auto const still = clip(QStringLiteral("S1"), 13);
    strip.all = {still, clip(QStringLiteral("S2"), 13)};
    ExportPresetPtr p = preset(1);
    p->ignoreInOutPoints = true;
    emit requests.exportStillsSelected(p);
    ASSERT_EQ(sink.received.size(), 1);
    QList<ClipPtr> const stills = clipsOf(sink.received.first());
    ASSERT_EQ(stills.size(), 2);
    // The in point stays at 5 although the preset ignores in and out points: stills are copied
    // with their points as they are, unlike clips from a bin or the timeline.
    EXPECT_EQ(stills.first()->getIn(), 5);
    EXPECT_NE(stills.first(), still);
    {
        ModalScript script;
        script.answer(QStringLiteral("Warning"), QStringLiteral("OK"));
        // The strip now has stills, so the missing folder is the only thing left to refuse.
        emit requests.exportStills(preset(1, 0, QStringLiteral("/no/such/folder")));
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_TRUE(script.seen()[0].text.contains(QStringLiteral("/no/such/folder")));
    }
}

// Works on a live project in two stages. While the root holds only a transcode bin, the export
// finds no clips and is refused, although that bin does contain one. After a normal clip is added
// beside it, the same kind of request succeeds.
TEST_F(WindowExportersTest, AProjectExportSkipsTranscodeBinsAndRefusesFormatsItCannotTake)
{
    ActiveProject const active(*preferences, &requests, &sink);
    auto const root = active.root();
    ASSERT_TRUE(root);
    auto const kept = clip(QStringLiteral("Kept"));
    auto const transcodes = boost::make_shared<TOVA::TranscodeBinClip>(QStringLiteral("Transcodes"));
    auto const skipped = clip(QStringLiteral("Skipped"));
    transcodes->appendClip(lazy(skipped));
    root->appendClip(lazy(transcodes));
    {
        ModalScript script;
        script.answer(QStringLiteral("Warning"), QStringLiteral("OK"));
        emit requests.exportProject(preset(0));
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text,
                  QStringLiteral("Nothing to export: no clips were selected or available."));
    }
    root->appendClip(lazy(kept));
    ExportPresetPtr p = preset(0);
    p->ignoreInOutPoints = true;
    emit requests.exportProject(p);
    ASSERT_EQ(sink.received.size(), 1);
    auto const project = received<ExportProjectJobDescriptionConcrete>();
    ASSERT_TRUE(project);
    // The description carries a single entry, a copy of the root bin with the clips below it, and
    // not one entry per clip. It must differ from the model's own root, or the job would share the
    // live project tree.
    ASSERT_EQ(project->getClips().size(), 1);
    EXPECT_NE(project->getClips().first(), active.provider.active->getModel()->getLazyRoot());
    // The preset ignores the points, yet the project's clip keeps its out point of 9, so the
    // widening touched only the copy.
    EXPECT_EQ(kept->getOut(), 9);

    for (int type : {204, 104, 105, 107, 300}) {
        ModalScript script;
        // Refused formats raise a box with another title than the other refusals in these tests,
        // and the script has to name that title to answer it.
        script.answer(QStringLiteral("Export Error"), QStringLiteral("OK"));
        emit requests.exportProject(preset(type));
        ASSERT_EQ(script.seen().size(), 1u) << type;
        EXPECT_EQ(script.seen()[0].text, QStringLiteral("Not a supported project export format.\n"));
    }
    // The sink was not cleared after the successful export, so a count of one means that none of
    // the refused formats sent a description.
    EXPECT_EQ(sink.received.size(), 1);
}

// Joins the bin exporter to the real catcher in place of the sink, so a request becomes batch jobs
// that are then run. Three clips give three jobs, and the jobs have to end up in one shared file
// that lists every clip.
TEST_F(WindowExportersTest, AnAleOnlyBinExportRunsThroughTheCatcherIntoOneFile)
{
    ExportJobCatcher catcher(boost::shared_ptr<PluginManager>(), nullptr);
    std::vector<BatchJobPtr> jobs;
    // Connected before the request is sent, since jobs are announced through this signal while the
    // request is being handled.
    QObject::connect(&catcher, &ExportJobCatcher::addBatchJob,
                     [&jobs](BatchJobPtr job) { jobs.push_back(job); });
    // A second bin exporter listens to the same request source. The fixture's own exporter answers
    // too, but its description goes to the sink, so the catcher sees one description and makes
    // three jobs, not six.
    BinWindowExporter exporter;
    exporter.connectTo(*preferences, &requests, &catcher, &selection);

    QList<ClipPtr> clips;
    for (int i = 0; i < 3; ++i)
        clips << generatedClip();
    selection.all.clear();
    for (auto const& one : clips)
        selection.all << lazy(one);
    QString const out = folder("ale");
    ExportPresetPtr p = preset(12, 1, out);
    // Asks for the ALE without the picture output, which is why each job must be an ExportJobALE.
    p->formats.first()->avidAleOnly = true;
    emit requests.exportBin(p);
    ASSERT_EQ(jobs.size(), 3u);
    for (auto const& job : jobs) {
        ASSERT_TRUE(boost::dynamic_pointer_cast<ExportJobALE>(job));
        // The jobs run one after another on this thread. Each must finish without overwriting what
        // the earlier ones wrote, which the check on all three names brings out.
        runJob(*job);
        EXPECT_EQ(job->getStatus(), BatchJob::Finished);
    }
    QStringList files;
    // Searches subfolders as well, so the count does not depend on where below the output folder
    // the file is placed, and a second file in another subfolder would be noticed.
    QDirIterator it(out, {QStringLiteral("*.ale")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    ASSERT_EQ(files.size(), 1);
    QFile file(files.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray const text = file.readAll();
    for (auto const& one : clips)
        EXPECT_TRUE(text.contains(one->name().toUtf8())) << one->name().toStdString();
}

// A clip whose sidecar keeps a copy of its creative LUT beside it, the LUT then revised in its library while
// the clip is not shown: each road of the window's exports has the clip the session holds read the file
// again before its job's copy is made, so the job renders the table the clip then holds and the clip's
// sidecar names the file where it is. A slug's clip is the project's copy of its look: the timeline's export
// has it read the file, and the camera clip's sidecar stays as it was.
TEST_F(WindowExportersTest, EachRoadHasTheClipItCopiesReadARevisedCreativeLutAndItsSidecarFollow)
{
    // Declared first, so it outlives the project and every clip made below.
    pellix::test::SidecarAutoSaveOn autoSave;
    ActiveProject const project(*preferences, &requests, &sink);
    auto const root = project.root();
    ASSERT_TRUE(root);

    // Finds the job's copy of the clip in whichever kind of description a road produces. Lists and
    // timelines give their first clip. In a project the clip is looked up by path among the
    // contents of the copied root bin. A null result means that the description was missing, of
    // another kind or without the clip.
    auto const jobClip = [this](int index, QString const& path) -> ClipPtr {
        ExportJobDescriptionPtr const description = sink.received.value(index);
        if (auto const list = boost::dynamic_pointer_cast<ExportClipListJobDescription>(description))
            return list->getClipList().value(0);
        if (auto const timeline = boost::dynamic_pointer_cast<ExportTimelineJobDescription>(description))
            return timeline->getTimeline() ? timeline->getTimeline()->getAllClips().value(0) : nullptr;
        if (auto const project = boost::dynamic_pointer_cast<ExportProjectJobDescription>(description)) {
            auto const bin =
                project->getClips().value(0) ? project->getClips().first()->toBinClip() : nullptr;
            for (LazyPtr const& entry : bin ? bin->getContents() : QList<LazyPtr>())
                if (entry && entry->getPath() == path)
                    return entry->getClip();
        }
        return nullptr;
    };
    struct Road
    {
        char const* what;
        // True where the session holds a slug's copy of the camera clip. It decides which clip is
        // sent out and whether the sidecar is expected to change.
        bool slug;
        // Puts the clip where the road takes it from and asks for the export.
        std::function<void(ClipPtr const&)> request;
    };
    Road const roads[] = {
        {"the clip in the viewer", false,
         [&](ClipPtr const& c) {
             viewer.frame = TIMELINE::frame_t(boost::make_shared<TIMELINE::TimeLine_Core>(c, true), 0);
             emit requests.exportVideoWindow(preset(0));
         }},
        {"the bin's clips", false,
         [&](ClipPtr const& c) {
             selection.all = {lazy(c)};
             emit requests.exportBin(preset(0));
         }},
        {"the bin's selected clips", false,
         [&](ClipPtr const& c) {
             selection.selected = {lazy(c)};
             emit requests.exportBinSelectedOnly(preset(0));
         }},
        {"the project", false,
         [&](ClipPtr const& c) {
             root->appendClip(lazy(c));
             emit requests.exportProject(preset(0));
         }},
        {"the timeline of a slug", true,
         [&](ClipPtr const& c) {
             sequences.shown = boost::make_shared<TIMELINE::TimeLine_Core>(QList<ClipPtr>{c}, true);
             emit requests.exportTimeline(preset(0));
         }},
    };
    QString const library = folder("luts");
    // An ASSERT inside this lambda returns only from the lambda, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well. The seconds shift the file's modification
    // time away from the present.
    auto const write = [](QString const& path, QByteArray const& bytes, int seconds) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(seconds),
                                     QFileDevice::FileModificationTime));
    };
    int turn = 0;
    for (Road const& road : roads) {
        SCOPED_TRACE(road.what);
        auto const camera = generatedClip();
        ASSERT_TRUE(camera && camera->is_loaded());
        // Each road gets its own file name, ce1.cube, ce2.cube and so on, so no road can pick up a
        // table that an earlier one has read.
        QString const lut = library + QStringLiteral("/ce%1.cube").arg(++turn);
        // Red changes fastest in a cube file, so this table returns each color as it is: the
        // second entry, for red 1, is 1 0 0.
        ASSERT_NO_FATAL_FAILURE(
            write(lut, "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n", 0));
        auto const cameraLook = boost::dynamic_pointer_cast<K7QClipLookSettings>(camera->getLookSettings());
        ASSERT_TRUE(cameraLook);
        cameraLook->setCreativeLutPath(lut);
        cameraLook->EnableCreativeLUT().set(true);
        camera->setAutoSaveEnabled(true);
        // This first save writes the sidecar and sets the starting point: it refers to the LUT by
        // its bare file name, ce1.cube on the first turn, and not by the library path. The bytes
        // kept below are what the slug case is compared with.
        ASSERT_TRUE(camera->saveToVmk()) << camera->getVmkErrorMessage().toStdString();
        QString const sidecar = camera->getVmkPath(QString());
        // Opens the file again on each call, so it shows the sidecar as it is at that moment. If
        // the file cannot be opened the result is empty, and the checks that look for a path in it
        // fail.
        auto const sidecarBytes = [&sidecar] {
            QFile in(sidecar);
            return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        };
        QByteArray const kept = sidecarBytes();
        ASSERT_TRUE(kept.contains(QStringLiteral("lut_path=\"ce%1.cube\"").arg(turn).toUtf8()))
            << kept.constData();

        // The session's clip: the camera clip itself, or a slug's copy of it that the autosave does not
        // follow.
        ClipPtr const session = road.slug ? camera->copy(false, false) : ClipPtr(camera);
        auto const look = boost::dynamic_pointer_cast<K7QClipLookSettings>(session->getLookSettings());
        ASSERT_TRUE(look);
        // The address of the loaded table serves as its identity. It is only compared with later
        // addresses and never read through, since the table may be gone once the file is read
        // again.
        void* const old = look->getIps()->Creative3DLut;
        ASSERT_NE(old, nullptr);
        // The revised table swaps red and blue: its second entry, for red 1, is now 0 0 1. It has
        // exactly as many bytes as the first, so the size gives nothing away. The time is set 10
        // seconds ahead because both writes may fall within the same moment, and equal times could
        // hide the revision.
        ASSERT_NO_FATAL_FAILURE(
            write(lut, "LUT_3D_SIZE 2\n0 0 0\n0 0 1\n0 1 0\n0 1 1\n1 0 0\n1 0 1\n1 1 0\n1 1 1\n", 10));
        // The sink keeps the descriptions of earlier roads, so the new one is found at the index
        // equal to the old count. The size check after the request also shows that a road sends
        // exactly one description.
        int const before = sink.received.size();
        road.request(session);
        ASSERT_EQ(sink.received.size(), before + 1);
        // Read from the session's clip after the request, so a changed address shows that the
        // export made this clip load the file again, not just the copy.
        void* const fresh = look->getIps()->Creative3DLut;
        EXPECT_NE(fresh, old) << "the session's clip kept the old table";
        ClipPtr const copy = jobClip(before, session->path());
        ASSERT_TRUE(copy);
        EXPECT_NE(copy, session);
        auto const copyLook = boost::dynamic_pointer_cast<K7QClipLookSettings>(copy->getLookSettings());
        ASSERT_TRUE(copyLook);
        // The copy must point to the very table that the session's clip now holds. This is why the
        // reading has to come before the copying: a copy made earlier would carry the old table
        // into the job.
        EXPECT_EQ(copyLook->getIps()->Creative3DLut, fresh) << "the job renders another table";

        // Autosaves are queued, not written at once, so the queue is emptied here before the
        // sidecar is read. Otherwise the checks would see the old bytes whichever way the clip
        // behaved.
        autoSave.saveWhatIsQueued();
        if (road.slug)
            EXPECT_EQ(sidecarBytes(), kept) << "a slug wrote the camera clip's sidecar";
        else
            EXPECT_TRUE(sidecarBytes().contains(QStringLiteral("lut_path=\"%1\"").arg(lut).toUtf8()))
                << sidecarBytes().constData();
        // Ends autosaving for this turn's clip before the next road starts with a new one.
        camera->setAutoSaveEnabled(false);
    }
}

#include "WindowExportersTest.moc"
