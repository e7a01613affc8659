// The export commands end to end: the timeline check, captions, the remembered path, the written file and
// the hand-over to the outside editor, with the dialogs answered as a user would.
#include "InterchangeUiTestSupport.h"

#include "core/ZarnApplication.h"
#include "interchange/EDLFileExporter.h"
#include "prefs/ExportGuiSettings.h"
#include "prefs/ZarnTovaGeneralSettings.h"
#include "project/TovaSequenceSource.h"
#include "support/ModalScript.h"
#include "tests/interchange/ExportTestSupport.h"
#include "timeline/SequenceClip.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/interchange/ExportBinSource.h"
#include "ui/interchange/FileExportManager.h"
#include "ui/project/ZarnTovaProject.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <QSettings>
#include <QThread>

#include <gtest/gtest.h>

using namespace interchangeui;
using pellix::test::ModalScript;

namespace {

// Stands in for the timeline window. Tests replace timeline after the manager is connected and
// expect the new one to be exported, so the manager has to ask for it at each command rather than
// keep the one it saw first.
class SequenceSource : public TovaSequenceSource
{
public:
    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline;
    boost::shared_ptr<TIMELINE::TimeLine_Core> getTimeLine() const override { return timeline; }
    QList<boost::shared_ptr<TIMELINE::TimeLine_Core>> getSequences() const override { return {timeline}; }
    void openSequence(QModelIndex const&, boost::shared_ptr<TIMELINE::TimeLine_Core> const&, int) override {}
};

// Stands in for the bin window. A null project means that none is open, and an empty selection
// gives a count of 0, which the captions show as the entire project. The count ignores its flag.
class BinSource : public ExportBinSource
{
public:
    boost::shared_ptr<ZarnTovaProject> project;
    QList<boost::shared_ptr<TOVA::LazyClip>> selected;
    boost::shared_ptr<ZarnTovaProject> getActiveProject() const override { return project; }
    QList<boost::shared_ptr<TOVA::LazyClip>> getCurrentBinSelectedLazyClips() const override
    {
        return selected;
    }
    int getItemCountToExport(bool) const override { return int(selected.size()); }
};

// Wires a manager to the two sources and to fresh preferences, with one clip on the timeline. A
// test queues its dialog answers first and then runs the command, because a modal dialog blocks
// the command until something answers it.
class ExportFixture
{
public:
    ExportFixture()
    {
        // Must come before the preferences are built: a recent list stored by an earlier test
        // would otherwise change the starting path and the lists compared below.
        QFile::remove(TovaSettings::App_Preferences_Path);
        preferences = std::make_unique<ZarnTovaPreferences>();
        manager = std::make_unique<FileExportManager>();
        // The manager gets plain addresses of the members, so the sources and the preferences have
        // to live as long as it does.
        manager->connectTo(&sequences, &bins, preferences.get());
        sequences.timeline = pellix::test::exportTimeline(QStringLiteral("Cut"), 1, 0);
        auto clip = pellix::test::exportClip(QStringLiteral("/m/A001_C001_0101AB_001.K7Q"), 100);
        // The out point is inclusive: frames 0 to 23 make 24 frames. The test with six clips
        // relies on this when it places them 24 frames apart.
        clip->out = 23;
        pellix::test::place(*sequences.timeline, 0, clip, 0);
    }

    ExportGuiSettings& settings() { return *preferences->getExportGuiSettings(); }

    // Answers the save dialog with the path and tells its caption and starting point.
    void save(QString const& path, QString* caption = nullptr, QString* start = nullptr)
    {
        // The lambda runs later, while the command is waiting in its dialog. It copies the path
        // but holds bare pointers to caption and start, so those strings must still exist when the
        // command runs.
        script.then([path, caption, start](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (!dialog)
                return false;
            if (caption)
                *caption = dialog->windowTitle();
            // value(0) gives an empty string when nothing is selected, where an index would
            // assert.
            if (start)
                *start = dialog->selectedFiles().value(0);
            // An empty path plays the user who cancels. The caption and start have been read by
            // then, so a test can check them without writing a file.
            if (path.isEmpty()) {
                dialog->reject();
            } else {
                // This is the object name of the name field inside Qt's own file dialog. A native
                // system dialog has no such child, so the fixture depends on the Qt one being
                // shown.
                dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
                // accept() is protected in QFileDialog, so it is called by name through the
                // meta-object. On the dialog's own thread the call runs at once, before the lambda
                // returns.
                QMetaObject::invokeMethod(dialog, "accept");
            }
            return true;
        });
    }

    // Members are initialised in the order of declaration, so the application exists before the
    // preferences, the manager or any widget.
    QApplication* application = app();
    pellix::test::FileTree tree;
    SequenceSource sequences;
    BinSource bins;
    std::unique_ptr<ZarnTovaPreferences> preferences;
    // Declared after the sources and the preferences, so it is destroyed before them and its
    // pointers to them never dangle.
    std::unique_ptr<FileExportManager> manager;
    ModalScript script;
};

// Two exports in a row: the first from clean preferences, the second to see what the first left
// behind. The name has two dots to prove that just the last suffix goes: take.final.edl is
// remembered as take.final.
TEST(FileExportManagerTest, TheEdlCommandWritesTheTimelineAndRemembersThePathWithoutItsLastSuffix)
{
    ExportFixture f;
    QString caption, start;
    const QString path = f.tree.path(QStringLiteral("take.final.edl"));
    f.save(path, &caption, &start);
    f.manager->exportEDL();
    EXPECT_TRUE(f.script.done());
    EXPECT_EQ(caption, QStringLiteral("Save EDL"));
    // With no remembered name, the dialog starts at "sequence" in the home folder.
    EXPECT_EQ(start, QDir::homePath() + QStringLiteral("/sequence"));
    EXPECT_TRUE(pellix::test::readFileBytes(path).startsWith("TITLE: Cut\nFCM: NON-DROP FRAME\n"));
    EXPECT_EQ(f.manager->activeFilename(), f.tree.path(QStringLiteral("take.final")));
    EXPECT_TRUE(boost::dynamic_pointer_cast<fileexport::EDLFileExporter>(
        f.manager->createExporter(QStringLiteral("EDL"))));
    // An unknown format name gives a null pointer, not a default exporter.
    EXPECT_FALSE(f.manager->createExporter(QStringLiteral("ale")));

    // A name typed without a suffix gets the filter's; the next dialog starts at the last name.
    f.save(f.tree.path(QStringLiteral("plain")), nullptr, &start);
    f.manager->exportEDL();
    EXPECT_EQ(start, f.tree.path(QStringLiteral("take.final")));
    EXPECT_TRUE(QFile::exists(f.tree.path(QStringLiteral("plain.edl"))));
    // The newest name comes first, and both are kept without a suffix, whether it was typed or
    // added.
    EXPECT_EQ(f.manager->recentExports(),
              (QStringList{f.tree.path(QStringLiteral("plain")), f.tree.path(QStringLiteral("take.final"))}));
    // A second settings object reads the list back by its key, so renaming the group or the key
    // would lose the lists users already have.
    QSettings stored(TovaSettings::App_Preferences_Path, QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("export_io/recent_exports")).toStringList(),
              f.manager->recentExports());
}

// Eleven names, cut0 to cut10, go into a list of ten, so cut0 drops out. Setting cut5 again moves
// it instead of adding it: cut5, cut10, 9, 8, 7, 6, 4, 3, 2, 1, still ten.
TEST(FileExportManagerTest, TheRecentListMovesARepeatedNameToTheFrontAndKeepsTen)
{
    ExportFixture f;
    for (int i = 0; i < 11; ++i)
        f.manager->setActiveFilename(QStringLiteral("/x/cut%1.edl").arg(i));
    f.manager->setActiveFilename(QStringLiteral("/x/cut5.edl"));
    QStringList expected{QStringLiteral("/x/cut5")};
    for (int i = 10; i >= 1; --i)
        if (i != 5)
            expected << QStringLiteral("/x/cut%1").arg(i);
    EXPECT_EQ(f.manager->recentExports(), expected);
    // A dot of a folder is no extension.
    f.manager->setActiveFilename(QStringLiteral("/x/v1.2/cut"));
    // The last dot stands before the last slash. Cutting there would leave /x/v1 and lose the file
    // name.
    EXPECT_EQ(f.manager->activeFilename(), QStringLiteral("/x/v1.2/cut"));
}

// No save dialog is queued here. The box must be the sole thing shown, and the command must end
// before it remembers a path.
TEST(FileExportManagerTest, AnEmptyTimelineShowsTheTimelineBoxBeforeAnyOtherDialog)
{
    ExportFixture f;
    f.settings().exportPrompt = true;
    // One picture track with nothing on it; a timeline that exists but holds no clip counts as
    // none to export.
    f.sequences.timeline = pellix::test::exportTimeline(QStringLiteral("Empty"), 1, 0);
    f.script.answer(QStringLiteral("No Timeline to Export"), QStringLiteral("OK"));
    f.manager->exportEDL();
    EXPECT_TRUE(f.script.done());
    ASSERT_EQ(f.script.seen().size(), 1u);
    EXPECT_EQ(f.script.seen()[0].text,
              QStringLiteral("Invalid Timeline. Please set a timeline in the Timeline window."));
    EXPECT_TRUE(f.manager->recentExports().isEmpty());
}

// A timeline of black alone is written as its black event, as black between clips is.
TEST(FileExportManagerTest, ATimelineOfOnlyBlackIsWrittenAsABlackEvent)
{
    ExportFixture f;
    f.sequences.timeline = pellix::test::exportTimeline(QStringLiteral("Black"), 1, 0);
    // A gap 48 frames long from frame 0, with no clip around it.
    pellix::test::placeGap(*f.sequences.timeline, 0, 0, 48);
    const QString path = f.tree.path(QStringLiteral("black.edl"));
    f.save(path);
    // The save dialog comes, and no message before it.
    f.manager->exportEDL();
    EXPECT_TRUE(f.script.done());
    // The fifth line holds the first event. Its 48 frames at 24 per second end at 00:00:01:23 in
    // the source, the last frame shown, but at 00:00:02:00 in the record, the first frame after
    // it.
    EXPECT_EQ(QString::fromUtf8(pellix::test::readFileBytes(path)).split(QLatin1Char('\n')).value(4),
              QStringLiteral("001 BL               V\tC\t00:00:00:00 00:00:01:23 00:00:00:00 00:00:02:00"));
}

// The EDL command writes the main edit, V1, beneath the clips connected above it, and its closing message
// names the picture track and the sound track it left out.
TEST(FileExportManagerTest, TheEdlHoldsTheMainEditAndNamesEachTrackLeftOut)
{
    ExportFixture f;
    f.sequences.timeline = pellix::test::exportTimeline(QStringLiteral("Connected"), 2, 1);
    auto sound = pellix::test::exportClip(QStringLiteral("/m/S001_T001.WAV"), 100, 4);
    sound->out = 47;
    // Tracks are indexed from the top down, pictures first: 0 is V2, 1 is V1 and 2 is A1.
    pellix::test::place(*f.sequences.timeline, 2, sound, 0);
    // Six clips of 24 frames start at 0, 24 and so on up to 120, and fill V1 to frame 144 without
    // a gap. That is why no black event may appear below.
    for (unsigned long i = 0; i < 6; ++i) {
        auto clip = pellix::test::exportClip(QStringLiteral("/m/A001_C00%1_0101AB_001.K7Q").arg(i + 1), 100);
        clip->out = 23;
        pellix::test::place(*f.sequences.timeline, 1, clip, 24 * i);
    }
    // Two clips of 12 frames lie at 30 to 41 and 78 to 89, each inside a V1 clip. Were they merged
    // into the edit, they would split events and bring B001_ into the text.
    for (unsigned long i = 0; i < 2; ++i) {
        auto clip = pellix::test::exportClip(QStringLiteral("/m/B001_C00%1_0101AB_001.K7Q").arg(i + 1), 100);
        clip->out = 11;
        pellix::test::place(*f.sequences.timeline, 0, clip, 30 + 48 * i);
    }
    const QString path = f.tree.path(QStringLiteral("connected.edl"));
    f.save(path);
    f.script.answer(QStringLiteral("EDL Export"), QStringLiteral("OK"));
    f.manager->exportEDL();
    EXPECT_TRUE(f.script.done());
    // Two dialogs came up, but seen() holds just the message box: the save dialog was handled
    // through then(), not answer().
    ASSERT_EQ(f.script.seen().size(), 1u);
    EXPECT_EQ(f.script.seen()[0].text,
              QStringLiteral("V2 (2 clips) is not in the EDL: an EDL holds one picture track\n"
                             "A1 (1 clip) is not in the EDL: its events are picture only"));
    const QString text = QString::fromUtf8(pellix::test::readFileBytes(path));
    EXPECT_EQ(text.count(QStringLiteral("* FROM CLIP NAME: A001_")), 6) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("B001_"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("S001_"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral(" BL "))) << text.toStdString();
}

// The folder "missing" is never created, so opening the file fails after the dialog has accepted
// the path.
TEST(FileExportManagerTest, AFailedWriteIsShownAndNothingIsHandedToTheEditor)
{
    ExportFixture f;
    const QString path = f.tree.path(QStringLiteral("missing/cut.edl"));
    f.save(path);
    f.script.answer(QStringLiteral("File Exporter Open Error"), QStringLiteral("OK"));
    f.manager->exportEDL();
    EXPECT_TRUE(f.script.done());
    ASSERT_EQ(f.script.seen().size(), 1u);
    EXPECT_EQ(f.script.seen()[0].text,
              QStringLiteral("File Exporter Error: failed to open file %1").arg(path));
    // The chosen name is remembered even though the write failed.
    EXPECT_EQ(f.manager->activeFilename(), f.tree.path(QStringLiteral("missing/cut")));
}

// A timeline the list cannot hold is refused in a box that names the file and the reason; nothing is written.
TEST(FileExportManagerTest, ARateTheListCannotCountIsRefusedWithItsReason)
{
    ExportFixture f;
    f.sequences.timeline = pellix::test::exportTimeline(QStringLiteral("Fast"), 1, 0);
    auto clip = pellix::test::exportClip(QStringLiteral("/m/A001_C001_0101AB_001.K7Q"), 100);
    // The clip on the new timeline runs at 120 frames per second, and the message reports that
    // rate as the timeline's own.
    clip->rate = pellix::test::rateOf(120, 1);
    pellix::test::place(*f.sequences.timeline, 0, clip, 0);
    const QString path = f.tree.path(QStringLiteral("fast.edl"));
    f.save(path);
    f.script.answer(QStringLiteral("File Exporter Error"), QStringLiteral("OK"));
    f.manager->exportEDL();
    EXPECT_TRUE(f.script.done());
    ASSERT_EQ(f.script.seen().size(), 1u);
    QString const& text = f.script.seen()[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("File Exporter Error: %1 was not written.").arg(path)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\"Fast\" runs at 120 frames per second")))
        << text.toStdString();
    // The refusal must not leave an empty or partial file at the chosen path.
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(FileExportManagerTest, XmlCaptionsCountTheSelectionAndTheWholeProjectIsTheRootWhenNothingIsSelected)
{
    ExportFixture f;
    struct Case
    {
        int selected;
        char const* caption;
    };
    // Plural, singular and none. The case of 0 has to stay last: the checks after the loop use the
    // empty selection it leaves behind.
    for (Case const c : {Case{5, "Save XML: 5 selected items"}, Case{1, "Save XML: 1 selected item"},
                         Case{0, "Save XML: Entire Project"}}) {
        f.bins.selected.clear();
        for (int i = 0; i < c.selected; ++i)
            f.bins.selected << pellix::test::lazyOf(
                pellix::test::exportClip(QStringLiteral("/m/c%1.mov").arg(i), 10));
        QString caption;
        f.save(QString(), &caption);
        f.manager->exportXML();
        EXPECT_EQ(caption, QLatin1String(c.caption));
    }
    QString caption;
    f.save(QString(), &caption);
    f.manager->exportFCPXML();
    EXPECT_EQ(caption, QStringLiteral("Save FCPXML: Entire Project"));

    // Without a project nothing is written.
    const QString nowhere = f.tree.path(QStringLiteral("none.xml"));
    // The dialog is accepted with a real path this time, so it is the null project that stops the
    // write, not a cancel.
    f.save(nowhere);
    f.manager->exportXML();
    EXPECT_FALSE(QFile::exists(nowhere));

    f.bins.project = boost::make_shared<ZarnTovaProject>(
        QStringLiteral("Project"), boost::make_shared<ZarnTovaProjectSettings>(),
        boost::make_shared<ZarnTovaGeneralSettings>(), boost::make_shared<ProjectAutoSaveSettings>(),
        nullptr);
    // Given without a suffix, so the file is looked for as whole.xml.
    const QString whole = f.tree.path(QStringLiteral("whole"));
    f.save(whole);
    f.manager->exportXML();
    EXPECT_TRUE(f.script.done());
    const QDomDocument doc = pellix::test::parseDocumentFile(whole + QStringLiteral(".xml"));
    EXPECT_EQ(doc.documentElement().tagName(), QStringLiteral("xmeml"));
    EXPECT_EQ(pellix::test::xmllintErrors(whole + QStringLiteral(".xml")), QString());
}

// The sequences of an fcpxml export go to documents of their own beside the chosen one; the finish message
// names every file written, and an empty sequence gets none.
TEST(FileExportManagerTest, AnFcpxmlExportNamesEveryFileItWrote)
{
    ExportFixture f;
    f.bins.project = boost::make_shared<ZarnTovaProject>(
        QStringLiteral("Project"), boost::make_shared<ZarnTovaProjectSettings>(),
        boost::make_shared<ZarnTovaGeneralSettings>(), boost::make_shared<ProjectAutoSaveSettings>(),
        nullptr);
    auto const empty = pellix::test::exportTimeline(QStringLiteral("Empty"), 1, 0);
    // The first sequence holds the fixture's clip and the second holds nothing. Having both in one
    // selection shows that the empty one is passed over without stopping the export.
    f.bins.selected = {pellix::test::lazyOf(boost::make_shared<TOVA::SequenceClip>(f.sequences.timeline)),
                       pellix::test::lazyOf(boost::make_shared<TOVA::SequenceClip>(empty))};
    const QString folder = f.tree.folder(QStringLiteral("out"));
    f.save(folder + QStringLiteral("/cut.fcpxml"));
    f.script.answer(QStringLiteral("FCPXML Export"), QStringLiteral("OK"));
    f.manager->exportFCPXML();
    EXPECT_TRUE(f.script.done());
    ASSERT_EQ(f.script.seen().size(), 1u);
    // One arg() call fills both %1 marks, since it replaces each occurrence of the lowest number.
    EXPECT_EQ(f.script.seen()[0].text,
              QStringLiteral("Written:\n%1/cut.fcpxml\n%1/cut-sequence-1.fcpxml").arg(folder));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/cut-sequence-1.fcpxml")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/cut-sequence-2.fcpxml")));
}

// A failed export runs first and a good one second, in the same scripts folder, so a script that
// turns up can be tied to the good one.
TEST(FileExportManagerTest, SendToTheEditorWritesTheDocumentAndItsScriptNamesThePath)
{
    ExportFixture f;
    f.bins.project = boost::make_shared<ZarnTovaProject>(
        QStringLiteral("Project"), boost::make_shared<ZarnTovaProjectSettings>(),
        boost::make_shared<ZarnTovaGeneralSettings>(), boost::make_shared<ProjectAutoSaveSettings>(),
        nullptr);
    const QString scripts = ZarnApplication::appScriptsDir();
    // This folder belongs to the application, not to the fixture's tree, so scripts from earlier
    // runs would remain and spoil the counts below.
    QDir(scripts).removeRecursively();

    // A document that could not be written is said and never handed over.
    f.save(f.tree.path(QStringLiteral("missing/cut.xml")));
    f.script.answer(QStringLiteral("File Exporter Open Error"), QStringLiteral("OK"));
    f.manager->sendXMLToPremiere();
    // A script would be written on another thread, so an immediate look would prove nothing. The
    // pause gives a wrong hand-over time to show itself.
    QThread::msleep(200);
    EXPECT_TRUE(QDir(scripts).entryList(QDir::Files).isEmpty());

    // The spaces in the name test the quoting of the path in the script.
    const QString path = f.tree.path(QStringLiteral("for the editor.xml"));
    f.save(path);
    f.manager->sendXMLToPremiere();
    EXPECT_TRUE(f.script.done());
    EXPECT_TRUE(QFile::exists(path));

    // The script is written on a thread of its own.
    QElapsedTimer waited;
    waited.start();
    QStringList written;
    // Polls every 20 ms and stops at the first file found; the limit of 60 seconds keeps a script
    // that never comes from hanging the test.
    while (written.isEmpty() && waited.elapsed() < 60000) {
        QThread::msleep(20);
        // A new QDir each time, because a QDir object caches its listing.
        written = QDir(scripts).entryList(QDir::Files);
    }
    // An assertion rather than an expectation, since written[0] is read next.
    ASSERT_EQ(written.size(), 1);
    const QByteArray script = pellix::test::readFileBytes(QDir(scripts).filePath(written[0]));
    EXPECT_TRUE(script.contains("com.adobe.AdobePremierePro"));
    EXPECT_TRUE(script.contains("POSIX file \"" + path.toUtf8() + "\"")) << script.toStdString();
}

} // namespace
