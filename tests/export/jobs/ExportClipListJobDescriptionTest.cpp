// The clip-list description: a record per clip or per eye, by the output-folder mode, with the real
// dialogs answered from a timer.
#include "export/jobs/ExportClipListJobDescriptionConcrete.h"

#include "JobsTestSupport.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/K7QClip.h"
#include "core/TovaSettings.h"
#include "export/formats/ExportPreset.h"
#include "ui/export/jobs/WidgetExportPathDialogs.h"
#include "support/K7QFixture.h"
#include "support/ModalScript.h"

#include <QFile>
#include <QFileInfo>

#include <vector>

namespace {

// Notes the title and start path of each request, then lets the real dialog run. The tests can
// thus check which kind of dialog was asked for, how often and with what proposal.
class CountingDialogs : public WidgetExportPathDialogs
{
public:
    QString getSaveFileName(QString const& title, QString const& path) override
    {
        saves.push_back(title + QStringLiteral(" | ") + path);
        return WidgetExportPathDialogs::getSaveFileName(title, path);
    }
    QString getExistingDirectory(QString const& title, QString const& start) override
    {
        folders.push_back(title + QStringLiteral(" | ") + start);
        return WidgetExportPathDialogs::getExistingDirectory(title, start);
    }
    std::vector<QString> saves;
    std::vector<QString> folders;
};

// Installs the counting dialogs for the length of a case. They are uninstalled in the destructor
// body, which runs before the dialogs member is destroyed, so no pointer to a dead object stays
// installed.
class ClipListTest : public JobsTest
{
protected:
    ClipListTest() { ExportPathDialogs::install(&dialogs); }
    ~ClipListTest() override { ExportPathDialogs::install(nullptr); }

    // The label is not used; it only tells the clips apart for the reader of a test.
    boost::shared_ptr<TOVA::Clip> clip(std::string const&) { return generatedClip(); }

    boost::shared_ptr<TOVA::Clip3d> pair()
    {
        return boost::make_shared<TOVA::Clip3d>(clip("left"), clip("right"), 0);
    }

    // Ends in a slash, as the folders in the description's records do.
    static QString folderOf(boost::shared_ptr<TOVA::Clip> const& c)
    {
        return QFileInfo(c->path()).absoluteDir().absolutePath() + QLatin1Char('/');
    }

    // Opens the settings anew at each call, so the list read is the stored one and not a copy kept
    // by the fixture.
    static QStringList recent()
    {
        TovaSettings store;
        return store.value(QStringLiteral("transcode/cliprecent_paths")).toStringList();
    }

    CountingDialogs dialogs;
    pellix::test::ModalScript script;
};

} // namespace

TEST_F(ClipListTest, ModeZeroNamesEveryClipBesideItsSourceWithoutADialog)
{
    auto const a = clip("a");
    auto const b = clip("b");
    auto p = presetOf(ExportFormat::DPX, 0, QStringLiteral("/unused"));
    {
        // The description has its own scope so that the checks on the preset below also cover
        // whatever its destructor does to it.
        ExportClipListJobDescriptionConcrete description(p, {a, b});
        ASSERT_TRUE(description.promptForFilename());
        for (auto const& c : {a, b}) {
            auto const record = description.getFilename(c);
            ASSERT_TRUE(record);
            EXPECT_EQ(record->name, c->name());
            EXPECT_EQ(record->folder, folderOf(c));
            EXPECT_EQ(record->marker, 7);
        }
        EXPECT_FALSE(description.getFilename(clip("never"))) << "a clip never prompted has no record";
    }
    EXPECT_TRUE(dialogs.saves.empty() && dialogs.folders.empty());
    EXPECT_TRUE(recent().isEmpty());
    // Mode 0 neither uses the preset's folder nor overwrites it.
    EXPECT_EQ(p->outputFolder, QStringLiteral("/unused"));
    EXPECT_EQ(p->fileCreationMode, 0);
}

TEST_F(ClipListTest, StereoClipsGetARecordPerEyeByTheirExportMode)
{
    // L, R and P stand for the names of the left eye, the right eye and the pair. Mode 10 gives a
    // record to each eye, 11 to the left one only, 12 to the right one only, and 0 gives a single
    // record under the pair, named after the left eye. With the ALE-only flag or the batch script,
    // mode 10 also falls back to one record under the pair, and the script takes the pair's own
    // name.
    struct Case
    {
        int mode3d;
        bool ale;
        bool script;
        char const* left;  // expected name under the left eye, "" for none
        char const* right; // under the right eye
        char const* whole; // under the pair itself
    } const cases[] = {
        {10, false, false, "L_L", "R_R", ""}, {11, false, false, "L_L", "", ""},
        {12, false, false, "", "R_R", ""},    {0, false, false, "", "", "L"},
        {10, true, false, "", "", "L"},       {10, false, true, "", "", "P"},
    };
    for (Case const& c : cases) {
        auto const stereo = pair();
        auto const leftEye = stereo->getLeftClip();
        auto const rightEye = stereo->getRightClip();
        auto p = presetOf(ExportFormat::DPX, 0);
        p->formats.first()->export3dMode = Export3dMode(c.mode3d);
        p->formats.first()->avidAleOnly = c.ale;
        p->generateVoltrunBatchScript = c.script;
        ExportClipListJobDescriptionConcrete description(p, {stereo});
        ASSERT_TRUE(description.promptForFilename());
        auto name = [](QString text, boost::shared_ptr<TOVA::Clip> const& l,
                       boost::shared_ptr<TOVA::Clip> const& r, boost::shared_ptr<TOVA::Clip> const& s) {
            return text.replace(QStringLiteral("L"), l->name())
                .replace(QStringLiteral("R"), r->name())
                .replace(QStringLiteral("P"), s->name());
        };
        // An empty expectation means that there must be no record at all, not a record with an
        // empty name. For "L_L" and a left clip called A001, the wanted name is A001 from the
        // first letter plus "_L" from the rest, so A001_L.
        auto check = [&](boost::shared_ptr<TOVA::Clip> const& key, char const* expected,
                         QString const& where) {
            auto const record = description.getFilename(key);
            if (!*expected) {
                EXPECT_FALSE(record) << c.mode3d << " " << where.toStdString();
                return;
            }
            // Inside a lambda this leaves only the lambda, so the other two keys are still checked
            // when one record is missing.
            ASSERT_TRUE(record) << c.mode3d << " " << where.toStdString();
            // Only the first letter names a clip; "_L" and "_R" stay.
            QString const want = QString::fromLatin1(expected).left(1);
            EXPECT_EQ(record->name,
                      name(want, leftEye, rightEye, stereo) + QString::fromLatin1(expected).mid(1))
                << c.mode3d << " " << where.toStdString();
            // Without a script both eyes go beside the left eye's source, so the right eye's
            // record does not use its own folder. With a script the pair's folder is used.
            EXPECT_EQ(record->folder, c.script ? folderOf(stereo) : folderOf(leftEye)) << c.mode3d;
        };
        check(leftEye, c.left, QStringLiteral("left"));
        check(rightEye, c.right, QStringLiteral("right"));
        check(stereo, c.whole, QStringLiteral("pair"));
    }
}

TEST_F(ClipListTest, ModeTwoWithBothEyesTakesTheTypedNameForTheLeftEye)
{
    auto const stereo = pair();
    auto p = presetOf(ExportFormat::DPX, 2);
    p->formats.first()->export3dMode = Export3dSeparateEyes;
    QString const out = folder("eyes");
    ExportClipListJobDescriptionConcrete description(p, {stereo});
    // Accepting the proposal: the left eye's name with "_L".
    QString const proposed = stereo->getLeftClip()->name() + QStringLiteral("_L");
    // The answer has to be queued before the prompt, which does not return until its dialog is
    // closed.
    script.chooseFile(out + QLatin1Char('/') + proposed + QStringLiteral(".dpx"));
    ASSERT_TRUE(description.promptForFilename());
    ASSERT_EQ(dialogs.saves.size(), 1u);
    EXPECT_EQ(dialogs.saves[0],
              QStringLiteral("Dailies: Choose Output Filename | /") + proposed + QStringLiteral(".dpx"));
    // The typed name is the base for both eyes, and each eye's suffix is added to it even if it
    // already ends in one. With a left clip called A001 the proposal is A001_L, and the records
    // become A001_L_L and A001_L_R. The ".dpx" is taken off first.
    EXPECT_EQ(description.getFilename(stereo->getLeftClip())->name, proposed + QStringLiteral("_L"));
    EXPECT_EQ(description.getFilename(stereo->getRightClip())->name, proposed + QStringLiteral("_R"));
    EXPECT_EQ(description.getFilename(stereo->getRightClip())->folder, out + QLatin1Char('/'));
    // A typed file name leaves the creation mode at 1, while the folder mode still reads 2 after
    // the prompt.
    EXPECT_EQ(p->fileCreationMode, 1);
    EXPECT_EQ(p->outputFolderSelMode, 2);
}

TEST_F(ClipListTest, ModeTwoWithSeveralClipsAsksForOneFolder)
{
    auto const a = clip("a");
    auto const b = clip("b");
    auto const c = clip("c");
    // Both the old folder and the sub-folder are set so that the test can see them give way: the
    // records go straight into the chosen folder, with no "/sub/" behind it.
    auto p = presetOf(ExportFormat::TIFF, 2, QStringLiteral("/old"));
    p->dynamicOutputFolder = QStringLiteral("sub");
    QString const out = folder("many");
    {
        ExportClipListJobDescriptionConcrete description(p, {a, b, c});
        script.chooseFile(out);
        ASSERT_TRUE(description.promptForFilename());
        // Several clips cannot share one typed file name, so a single folder dialog serves them
        // all and each keeps its own clip's name.
        EXPECT_EQ(dialogs.folders.size(), 1u);
        EXPECT_TRUE(dialogs.saves.empty());
        for (auto const& clipOf : {a, b, c}) {
            EXPECT_EQ(description.getFilename(clipOf)->folder, out + QLatin1Char('/'));
            EXPECT_EQ(description.getFilename(clipOf)->name, clipOf->name());
        }
    }
    // Checked once the description is gone: the folder mode is 2 as before, but the chosen folder
    // stays in the preset and heads the recent paths. The cleared sub-folder would otherwise be
    // added to that folder by a later run in mode 1.
    EXPECT_EQ(p->outputFolderSelMode, 2);
    EXPECT_EQ(p->outputFolder, out);
    EXPECT_TRUE(p->dynamicOutputFolder.isEmpty());
    EXPECT_EQ(recent().value(0), out);

    // A cancel puts the mode back too; the preset keeps its cleared folder.
    ExportClipListJobDescriptionConcrete again(p, {a, b});
    // Filled in again so that the empty folder found below can only come from the prompt clearing
    // it.
    p->outputFolder = QStringLiteral("/old");
    // An empty answer stands for cancelling the dialog.
    script.chooseFile(QString());
    EXPECT_FALSE(again.promptForFilename());
    EXPECT_EQ(p->outputFolderSelMode, 2);
    EXPECT_TRUE(p->outputFolder.isEmpty());
    // A cancelled prompt leaves no records behind, so a caller must look at its result before
    // using getFilename().
    EXPECT_FALSE(again.getFilename(a));
    EXPECT_TRUE(script.done());
}

// A single clip in mode 2 can also lead to a file name dialog, as the stereo DPX case shows. For
// this wrapper format the prompt wants a folder even for one clip.
TEST_F(ClipListTest, ModeTwoWithOneWrapperClipAsksForAFolder)
{
    auto const a = clip("a");
    auto p = presetOf(ExportFormat::QuicktimeWrapper, 2, QStringLiteral("/old"));
    QString const out = folder("wrapped");
    ExportClipListJobDescriptionConcrete description(p, {a});
    script.chooseFile(out);
    ASSERT_TRUE(description.promptForFilename());
    EXPECT_EQ(dialogs.folders.size(), 1u);
    EXPECT_TRUE(dialogs.saves.empty());
    EXPECT_EQ(p->outputFolderSelMode, 2);
    EXPECT_EQ(description.getFilename(a)->folder, out + QLatin1Char('/'));
}

TEST_F(ClipListTest, ModeOneScriptsAreUntitledAndAleFormatsIgnoreTheSubFolder)
{
    auto const a = clip("a");
    QString const out = folder("one");
    auto scripted = presetOf(ExportFormat::DPX, 1, out);
    scripted->generateVoltrunBatchScript = true;
    scripted->dynamicOutputFolder = QStringLiteral("d");
    // With the script flag set, the clips' own names are not used: both records are called
    // Untitled, and the sub-folder "d" follows the output folder.
    ExportClipListJobDescriptionConcrete first(scripted, {a, clip("b")});
    ASSERT_TRUE(first.promptForFilename());
    for (auto const& c : first.getClipList()) {
        EXPECT_EQ(first.getFilename(c)->name, QStringLiteral("Untitled"));
        EXPECT_EQ(first.getFilename(c)->folder, out + QStringLiteral("/d/"));
    }
    // With the ALE-only flag these two format types stay in the output folder itself, so the
    // result ends in "/one/" where the scripted preset above gave "/one/d/".
    for (int type : {12, 17}) {
        auto ale = presetOf(type, 1, out);
        ale->dynamicOutputFolder = QStringLiteral("d");
        ale->formats.first()->avidAleOnly = true;
        ExportClipListJobDescriptionConcrete second(ale, {a});
        ASSERT_TRUE(second.promptForFilename());
        EXPECT_EQ(second.getFilename(a)->folder, out + QLatin1Char('/')) << type;
    }
    EXPECT_TRUE(dialogs.folders.empty());
}

TEST_F(ClipListTest, FolderPromptMakesTheStoredFolderOrAsks)
{
    // A stored folder is used without asking, although the preset's mode is 2. The path has two
    // levels below the home folder, and whatever is missing of it must be made by the prompt.
    QString const stored = QString::fromStdString(home.path()) + QStringLiteral("/render/here");
    auto p = presetOf(ExportFormat::DPX, 2, stored);
    ExportClipListJobDescriptionConcrete description(p, {});
    EXPECT_EQ(description.promptForFolder(), stored + QLatin1Char('/'));
    EXPECT_TRUE(QFileInfo(stored).isDir());
    EXPECT_TRUE(dialogs.folders.empty());
    EXPECT_FALSE(description.promptForFilename()) << "an empty list names nothing";

    auto empty = presetOf(ExportFormat::DPX, 0);
    ExportClipListJobDescriptionConcrete asking(empty, {});
    QString const chosen = folder("chosen");
    script.chooseFile(chosen);
    EXPECT_EQ(asking.promptForFolder(), chosen + QLatin1Char('/'));
    // The preset keeps the folder as it was chosen, without the trailing slash that the returned
    // path has.
    EXPECT_EQ(empty->outputFolder, chosen);
    script.chooseFile(QString());
    // The choice made above is now stored and would be returned without a dialog, so it has to go
    // before the cancel can be tested. Qt compares a null and an empty QString as equal, so the
    // check below accepts either.
    empty->outputFolder.clear();
    EXPECT_EQ(asking.promptForFolder(), QString());
    EXPECT_TRUE(empty->outputFolder.isEmpty());
    // Without a preset there is nowhere to read or store a folder: the result is empty and no
    // dialog needs an answer.
    EXPECT_EQ(ExportClipListJobDescriptionConcrete({}, {}).promptForFolder(), QString());
    EXPECT_TRUE(script.done());

    // A folder that cannot be made is no folder to render into.
    QString const blocker = QString::fromStdString(home.file("a-file"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    auto blocked = presetOf(ExportFormat::DPX, 0, blocker + QStringLiteral("/render"));
    EXPECT_EQ(ExportClipListJobDescriptionConcrete(blocked, {}).promptForFolder(), QString());
    // The failure is logged at level 1, and the text names the folder with its trailing slash.
    EXPECT_EQ(levelOf("Unable to create the output folder " + blocker.toStdString() + "/render/"), 1);
}
