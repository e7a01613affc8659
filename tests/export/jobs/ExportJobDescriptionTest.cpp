// The export job descriptions: output suffixes, and each kind's prompt with the real dialogs answered
// from a timer, what it proposes, what it keeps and what a cancel leaves alone.
#include "export/jobs/ExportJobDescription.h"

#include "JobsTestSupport.h"
#include "clip/kinds/K7QClip.h"
#include "core/TovaSettings.h"
#include "export/formats/ExportPreset.h"
#include "export/jobs/ExportPathPrompts.h"
#include "export/jobs/ExportProjectJobDescriptionConcrete.h"
#include "export/jobs/ExportSnapshotJobDescriptionConcrete.h"
#include "export/jobs/ExportTimelineJobDescriptionConcrete.h"
#include "ui/export/jobs/WidgetExportPathDialogs.h"
#include "support/K7QFixture.h"
#include "support/ModalScript.h"
#include "timeline/TimeLine_Core.h"

#include <QFile>
#include <QFileInfo>

#include <memory>
#include <vector>

namespace {

// The real dialogs, with what each was asked to show written down.
class RecordingDialogs : public ExportPathDialogs
{
public:
    // One question put to the user: "save" or "folder", the dialog's title, and the path it was
    // told to open at.
    struct Asked
    {
        QString kind;
        QString title;
        QString path;
    };
    // The question is noted before the real dialog opens, so one that is cancelled is on record as
    // well.
    QString getSaveFileName(QString const& title, QString const& path) override
    {
        asked.push_back({QStringLiteral("save"), title, path});
        return real.getSaveFileName(title, path);
    }
    QString getExistingDirectory(QString const& title, QString const& start) override
    {
        asked.push_back({QStringLiteral("folder"), title, start});
        return real.getExistingDirectory(title, start);
    }
    // Grows through the whole test and is never cleared. Its size tells whether a prompt asked at
    // all, and back() is the latest question.
    std::vector<Asked> asked;
    WidgetExportPathDialogs real;
};

} // namespace

// Routes the prompts through the recording dialogs, while script plays the user in the real ones.
// A test queues an answer, calls promptForFilename, then looks at the record, the preset and the
// stored recent paths.
class DescriptionTest : public JobsTest
{
protected:
    DescriptionTest() { ExportPathDialogs::install(&dialogs); }
    // A destructor's body runs before the members are destroyed, so the installed pointer is
    // cleared while dialogs still exists.
    ~DescriptionTest() override { ExportPathDialogs::install(nullptr); }

    // The argument is not used; the clip is the default one of the fixture.
    boost::shared_ptr<TOVA::K7QClip> clip(std::string const&) { return generatedClip(); }

    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline(QString const& name)
    {
        auto t = boost::make_shared<TIMELINE::TimeLine_Core>(false);
        t->setName(name);
        return t;
    }

    // Reads through a settings object of its own, so it sees what was stored and not a
    // description's own list. Nothing separates the kind from the rest of the key: "timeline"
    // gives "transcode/timelinerecent_paths".
    static QStringList recent(QString const& kind)
    {
        TovaSettings store;
        return store.value(QStringLiteral("transcode/") + kind + QStringLiteral("recent_paths"))
            .toStringList();
    }

    // The user types this path into the file dialog, or cancels when it is empty.
    void answer(QString const& path) { script.chooseFile(path); }

    RecordingDialogs dialogs;
    // done() at the end of a test tells whether the queued answers were used, so a dialog that
    // failed to appear is noticed.
    pellix::test::ModalScript script;
};

TEST(ExportPathPromptsTest, SuffixFollowsTheFirstFormatUnlessARenderScriptIsMade)
{
    // Types are given as raw numbers so that values without a suffix, and -1, can be tried too.
    // Those must give an empty suffix rather than a fallback.
    struct Case
    {
        int type;
        char const* suffix;
    } const cases[] = {{0, ".dpx"},   {13, ".dpx"},  {14, ".dpx"}, {1, ".tif"},  {15, ".tif"},  {2, ".exr"},
                       {18, ".exr"},  {3, ".jpg"},   {19, ".jpg"}, {4, ".sgi"},  {20, ".sgi"},  {5, ".psd"},
                       {10, ".mov"},  {11, ".mov"},  {16, ".mov"}, {21, ".mov"}, {201, ".mov"}, {200, ".bwf"},
                       {202, ".avi"}, {203, ".avi"}, {-1, ""},     {12, ""},     {17, ""},      {22, ""},
                       {23, ""},      {100, ""},     {102, ""},    {107, ""},    {204, ""},     {300, ""}};
    for (Case const& c : cases) {
        auto p = boost::make_shared<ExportPreset>();
        auto format = boost::make_shared<ExportFormat>();
        format->formatType = ExportFormat::FormatType(c.type);
        p->formats.append(format);
        EXPECT_EQ(ExportPathPrompts::getOutputSuffix(p), QString::fromLatin1(c.suffix)) << c.type;
        // The script flag wins over the format: type 1 goes from ".tif" to ".batch", and a type
        // without a suffix gets ".batch" as well.
        p->generateVoltrunBatchScript = true;
        EXPECT_EQ(ExportPathPrompts::getOutputSuffix(p), QStringLiteral(".batch")) << c.type;
    }
    // A preset without formats has no first one to look at and must still give an empty suffix.
    EXPECT_EQ(ExportPathPrompts::getOutputSuffix(boost::make_shared<ExportPreset>()), QString());
}

TEST_F(DescriptionTest, TimelinePromptProposesFromHomeAndKeepsOneSuffix)
{
    QString const out = folder("out");
    auto p = presetOf(ExportFormat::Quicktime, 0);
    {
        ExportTimelineJobDescriptionConcrete description(p, timeline(QStringLiteral("Reel 1")));
        // Only the last ".mov" is taken off, so "Reel 1.mov.mov" becomes "Reel 1.mov". Stripping
        // repeatedly would lose part of the name the user typed.
        answer(out + QStringLiteral("/Reel 1.mov.mov"));
        ASSERT_TRUE(description.promptForFilename());
        ASSERT_EQ(dialogs.asked.size(), 1u);
        EXPECT_EQ(dialogs.asked[0].kind, QStringLiteral("save"));
        EXPECT_EQ(dialogs.asked[0].title, QStringLiteral("Dailies: Choose Output Filename"));
        EXPECT_EQ(dialogs.asked[0].path, QDir::homePath() + QStringLiteral("/Untitled.mov/Reel 1.mov"));
        auto const record = description.getFilename();
        EXPECT_EQ(record->name, QStringLiteral("Reel 1.mov"));
        EXPECT_EQ(record->folder, out + QLatin1Char('/'));
        EXPECT_EQ(record->marker, 7);
        // An accepted file name also switches the preset's creation mode from 0 to 1. The cancel
        // further down sets it back to 0 first, to show that a cancel does not do this.
        EXPECT_EQ(p->fileCreationMode, 1);

        // Named once: modes 0 and 1 ask no more, mode 2 asks again.
        EXPECT_TRUE(description.promptForFilename());
        // The description remembers that it has a name, so in this mode the prompt succeeds
        // without a dialog. The count of questions stays at 1.
        p->outputFolderSelMode = 1;
        EXPECT_TRUE(description.promptForFilename());
        EXPECT_EQ(dialogs.asked.size(), 1u);
        p->outputFolderSelMode = 2;
        answer(out + QStringLiteral("/Shot.MOV"));
        ASSERT_TRUE(description.promptForFilename());
        // The suffix is compared with its case, so ".MOV" is not taken for ".mov" and stays in the
        // name.
        EXPECT_EQ(description.getFilename()->name, QStringLiteral("Shot.MOV")) << "another case is no suffix";
        EXPECT_EQ(dialogs.asked.back().path, out + QStringLiteral("/Reel 1.mov"))
            << "opens at the recent path";

        // A cancel changes nothing.
        p->fileCreationMode = 0;
        answer(QString());
        EXPECT_FALSE(description.promptForFilename());
        EXPECT_EQ(description.getFilename()->name, QStringLiteral("Shot.MOV"));
        EXPECT_EQ(p->fileCreationMode, 0);
        EXPECT_TRUE(script.done());
    }
    // Read only after the block has ended, because a description stores its list when it is
    // destroyed. Both accepted files lie in the same folder, which is listed once.
    EXPECT_EQ(recent(QStringLiteral("timeline")), QStringList{out}) << "stored without its trailing slash";
}

TEST_F(DescriptionTest, TimelinePromptInModeOneOpensInThePresetsSubFolder)
{
    QString const out = folder("presets");
    // The spaces around the folder must be trimmed off; otherwise the path proposed below would
    // carry them.
    auto p = presetOf(ExportFormat::DPX, 1, QStringLiteral("  ") + out + QStringLiteral("  "));
    p->dynamicOutputFolder = QStringLiteral("day1");
    ExportTimelineJobDescriptionConcrete description(p, timeline(QStringLiteral("T")));
    answer(out + QStringLiteral("/T.dpx"));
    ASSERT_TRUE(description.promptForFilename());
    ASSERT_EQ(dialogs.asked.size(), 1u);
    // The proposal is the preset's folder, its dynamic sub-folder and the timeline's name with the
    // suffix. Mode 1 only decides where the dialog opens: this kind still asks.
    EXPECT_EQ(dialogs.asked[0].path, out + QStringLiteral("/day1/T.dpx"));
    EXPECT_EQ(description.getFilename()->name, QStringLiteral("T"));
}

TEST_F(DescriptionTest, FolderKindsUseTheStoredFolderOrAskAndMakeIt)
{
    std::vector<std::unique_ptr<ExportJobDescription>> kinds;
    // Two levels are missing, so the prompt has to make the parent as well.
    QString const stored = QString::fromStdString(home.path()) + QStringLiteral("/made/deep");
    // Gives the three folder kinds through their common base, so one loop can hold them to the
    // same rules.
    auto make = [&](ExportPresetPtr const& p, int kind) -> std::unique_ptr<ExportJobDescription> {
        auto const t = timeline(QStringLiteral("T"));
        if (kind == 0)
            return std::make_unique<ExportK7QTimelineJobDescriptionConcrete>(p, t);
        if (kind == 1)
            return std::make_unique<ExportOS2EncodeTimelineJobDescriptionConcrete>(p, t);
        return std::make_unique<ExportBWFTimelineJobDescriptionConcrete>(p, t);
    };
    for (int kind = 0; kind < 3; ++kind) {
        // Removed for each kind, or the second and third would find the folder made by the first
        // and prove nothing.
        QDir(stored).removeRecursively();
        auto p = presetOf(ExportFormat::BWF, 1, stored);
        // These kinds leave the dynamic sub-folder out: "never" appears in none of the paths
        // below.
        p->dynamicOutputFolder = QStringLiteral("never");
        auto description = make(p, kind);
        ASSERT_TRUE(description->promptForFilename()) << kind;
        EXPECT_TRUE(dialogs.asked.empty());
        EXPECT_TRUE(QFileInfo(stored).isDir()) << "made when missing";
        EXPECT_EQ(p->outputFolder, stored + QLatin1Char('/'));
        auto const* folderKind = dynamic_cast<ExportFolderTimelineJobDescription*>(description.get());
        ASSERT_NE(folderKind, nullptr);
        // The folder gets a trailing slash both in the record and in the preset. The name stays
        // empty and the marker is 0, where a prompt for a file sets 7.
        EXPECT_EQ(folderKind->getFilename()->folder, stored + QLatin1Char('/'));
        EXPECT_TRUE(folderKind->getFilename()->name.isEmpty());
        EXPECT_EQ(folderKind->getFilename()->marker, 0);
        // Folder kinds must not pass for the file kind, so code that casts to tell them apart gets
        // a clear answer.
        EXPECT_EQ(dynamic_cast<ExportTimelineJobDescription*>(description.get()), nullptr);
        EXPECT_EQ(p->fileCreationMode, 0);
    }
    // Each description was destroyed at the end of its turn in the loop, so its list is stored by
    // now.
    EXPECT_EQ(recent(QStringLiteral("timeline")).value(0), stored) << "as stored, without a slash";

    // Mode 2 asks at the recent path; a cancel changes nothing.
    auto p = presetOf(ExportFormat::BWF, 2, QStringLiteral("/kept"));
    ExportBWFTimelineJobDescriptionConcrete asked(p, timeline(QStringLiteral("T")));
    answer(QString());
    EXPECT_FALSE(asked.promptForFilename());
    // One question in all, since the loop above asked none.
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].kind, QStringLiteral("folder"));
    EXPECT_EQ(dialogs.asked[0].title, QStringLiteral("Dailies: Choose Output Folder"));
    EXPECT_EQ(dialogs.asked[0].path, stored);
    EXPECT_EQ(p->outputFolder, QStringLiteral("/kept"));
    EXPECT_TRUE(asked.getFilename()->folder.isEmpty());
    EXPECT_TRUE(script.done());
}

TEST_F(DescriptionTest, AFolderThatCannotBeMadeEndsThePromptAndIsLogged)
{
    QString const blocker = QString::fromStdString(home.file("file"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A folder below a plain file cannot be made. Mode 0 with a folder already set goes straight
    // to making it, so no answer is queued.
    auto p = presetOf(ExportFormat::K7QTrim, 0, blocker + QStringLiteral("/inside"));
    ExportK7QTimelineJobDescriptionConcrete description(p, timeline(QStringLiteral("T")));
    EXPECT_FALSE(description.promptForFilename());
    EXPECT_EQ(levelOf("Unable to create the output folder " + blocker.toStdString() + "/inside"), 1);
    // The slash is added only on success: after the failure the preset's folder is as it was and
    // the record is still empty.
    EXPECT_EQ(p->outputFolder, blocker + QStringLiteral("/inside"));
    EXPECT_TRUE(description.getFilename()->folder.isEmpty());
}

TEST_F(DescriptionTest, QuicktimeAndProjectAskInModeZeroAtTheirOwnLastFolder)
{
    QString const first = folder("qt1");
    QString const second = folder("qt2");
    // Unlike the folder kinds above, this one asks even though mode 0 comes with a folder, and it
    // does not open there either.
    auto p = presetOf(ExportFormat::Quicktime, 0, QStringLiteral("/ignored"));
    {
        ExportQuicktimeTimelineJobDescriptionConcrete one(p, timeline(QStringLiteral("T")));
        script.chooseFile(first);
        ASSERT_TRUE(one.promptForFilename());
        EXPECT_EQ(dialogs.asked.back().path, QDir::homePath()) << "home the first time";
        EXPECT_EQ(one.getFilename()->folder, first + QLatin1Char('/'));
        ExportQuicktimeTimelineJobDescriptionConcrete two(p, timeline(QStringLiteral("T")));
        script.chooseFile(second);
        ASSERT_TRUE(two.promptForFilename());
        // The second description opens where the first one ended although the first is still
        // alive, so the last folder is shared at once and does not wait for a destructor.
        EXPECT_EQ(dialogs.asked.back().path, first + QLatin1Char('/'));
        EXPECT_EQ(p->outputFolder, second + QLatin1Char('/'));
    }
    // Descriptions alive together do not see each other's list: the one destroyed last decides.
    EXPECT_EQ(recent(QStringLiteral("timeline")).value(0), first + QLatin1Char('/'));

    // The project kind keeps a last folder of its own and no recent paths.
    auto q = presetOf(ExportFormat::DPX, 1, QString());
    q->dynamicOutputFolder = QStringLiteral("sub");
    ExportProjectJobDescriptionConcrete project(q, {});
    script.chooseFile(second);
    ASSERT_TRUE(project.promptForFilename());
    // Home again, although the Quicktime kind has a last folder by now; the two are kept apart.
    EXPECT_EQ(dialogs.asked.back().path, QDir::homePath());
    // The sub-folder is added to what the user chose. The joined path becomes the last folder, so
    // the next dialog opens at ".../sub/".
    EXPECT_EQ(project.getFilename()->folder, second + QStringLiteral("/sub/"));
    script.chooseFile(QString());
    // Mode 0 makes it ask again, and the cancel must keep the folder accepted before.
    q->outputFolderSelMode = 0;
    EXPECT_FALSE(project.promptForFilename());
    EXPECT_EQ(dialogs.asked.back().path, second + QStringLiteral("/sub/"));
    EXPECT_EQ(project.getFilename()->folder, second + QStringLiteral("/sub/"));
    EXPECT_TRUE(script.done());
}

TEST_F(DescriptionTest, QuicktimeWrappersUseThePresetFolderWithItsSubFolder)
{
    QString const out = folder("wrap");
    auto p = presetOf(ExportFormat::QuicktimeWrapper, 1, out);
    p->dynamicOutputFolder = QStringLiteral("d");
    {
        ExportQTWrappersTimelineJobDescriptionConcrete description(p, timeline(QStringLiteral("T")));
        ASSERT_TRUE(description.promptForFilename());
        EXPECT_TRUE(dialogs.asked.empty());
        // The path is only put together from folder, sub-folder and a closing slash. Making it is
        // not the prompt's work here, unlike the folder kinds.
        EXPECT_EQ(description.getFilename()->folder, out + QStringLiteral("/d/"));
        EXPECT_FALSE(QFileInfo(out + QStringLiteral("/d")).exists()) << "no folder is made";
    }
    EXPECT_EQ(recent(QStringLiteral("timeline")).value(0), out + QStringLiteral("/d/"));
}

TEST_F(DescriptionTest, SnapshotNamesItselfUnlessAskedAndThenProposesFromTheRoot)
{
    auto const shot = clip("snap");
    auto p = presetOf(ExportFormat::TIFF, 2, QStringLiteral("/tmp/stills/"));
    // The last argument decides whether the user is asked. With false the prompt stays silent even
    // though the preset is in mode 2.
    ExportSnapshotJobDescriptionConcrete quiet(p, shot, 2, false);
    // Before the first prompt this kind has no record at all, where the folder kinds start with an
    // empty one.
    EXPECT_FALSE(quiet.getFilename());
    ASSERT_TRUE(quiet.promptForFilename());
    // A slash is appended without looking at the end of the folder, so one that already has it
    // gets two.
    EXPECT_EQ(quiet.getFilename()->folder, QStringLiteral("/tmp/stills//"));
    EXPECT_EQ(quiet.getFilename()->name, shot->base_name());
    EXPECT_EQ(quiet.getFilename()->marker, 7);
    EXPECT_TRUE(dialogs.asked.empty());
    // Both timelines live until the end of the expression, so they cannot share an address by
    // reuse and the comparison is sound.
    EXPECT_NE(quiet.getTimeline(), quiet.getTimeline()) << "a new one-clip timeline each time";
    EXPECT_EQ(quiet.getFrameNum(), 2u);

    QString const out = folder("stills");
    auto empty = presetOf(ExportFormat::TIFF, 0);
    {
        ExportSnapshotJobDescriptionConcrete asking(empty, shot, 0, true);
        answer(out + QStringLiteral("/frame.tif"));
        ASSERT_TRUE(asking.promptForFilename());
        ASSERT_EQ(dialogs.asked.size(), 1u);
        EXPECT_EQ(dialogs.asked[0].title, QStringLiteral("Choose Snapshot Filename"));
        // With an empty folder only the joining slash is left, so the proposal starts at the root,
        // not at home.
        EXPECT_EQ(dialogs.asked[0].path, QStringLiteral("/") + shot->base_name() + QStringLiteral(".tif"));
        EXPECT_EQ(asking.getFilename()->name, QStringLiteral("frame"));
        EXPECT_EQ(empty->fileCreationMode, 1);
        // A cancel after an accepted name must leave that name in place.
        answer(QString());
        EXPECT_FALSE(asking.promptForFilename());
        EXPECT_EQ(asking.getFilename()->name, QStringLiteral("frame"));
    }
    // Snapshots have a list under their own key and store the folder with its slash, where the
    // timeline's file prompt stores it without.
    EXPECT_EQ(recent(QStringLiteral("snapshot")).value(0), out + QLatin1Char('/'));
    // A missing clip or preset is refused by the prompt, not by the constructor.
    EXPECT_FALSE(ExportSnapshotJobDescriptionConcrete(p, {}, 0, false).promptForFilename());
    EXPECT_FALSE(ExportSnapshotJobDescriptionConcrete({}, shot, 0, false).promptForFilename());
    EXPECT_TRUE(script.done());
}
