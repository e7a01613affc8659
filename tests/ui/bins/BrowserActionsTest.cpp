/*
 * Runs the browser's actions on generated clips: revealing files and sidecars, saving sidecars,
 * and the label, rating and audio metadata commands. Reveals are judged by the log lines they
 * leave, and the error box is answered by a script. The undo commands are not pushed on the
 * fixture's stack; each test owns its command and calls redo and undo itself, so the clip's state
 * can be checked after each step.
 */
#include "ui/bins/model/BrowserActions.h"

#include "BinsTestSupport.h"
#include "audio/ClipExternalAudio.h"
#include "audio/WavFileBuilder.h"
#include "clip/Clip.h"
#include "clip/ClipLabel.h"
#include "clip/ClipPath.h"
#include "clip/ClipZarnInfo.h"
#include "core/CapturedLog.h"
#include "core/ScopedEnvironment.h"
#include "support/ModalScript.h"

#include <QDir>
#include <QFile>

#include <fstream>

namespace {

using ClipPtr = boost::shared_ptr<TOVA::Clip>;

class BrowserActionsTest : public BinsTest
{
protected:
    // A file manager that does nothing stands in for the desktop's, so a reveal opens no window; the
    // reveals are read from the verbose log in the order they were made.
    BrowserActionsTest()
    {
        // Outlives the fixture: a reveal's process may start after the test ends.
        static pellix::test::TempDir const tools;
        QString const bin = QString::fromStdString(tools.path());
        QDir().mkpath(bin);
        QFile script(bin + "/dbus-send");
        script.open(QIODevice::WriteOnly);
        // The shebang lets the system start the file as a program; it ignores its arguments and
        // reports success.
        script.write("#!/bin/sh\nexit 0\n");
        script.close();
        // Without the execute bit the script could not be started, however it is found.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // PATH holds this one folder, so a lookup of dbus-send by name finds the script and not
        // the system's program.
        m_env.set("PATH", bin.toLocal8Bit());
        // The reveal lines are verbose, and the counts in these tests depend on them reaching the
        // log.
        Logger::Instance().setLogLevel(11);
    }
    // The master path is static and outlives the fixture; it is cleared here so that a test which
    // sets it does not steer the sidecar lookups of the next one.
    ~BrowserActionsTest() override { TOVA::Clip::SetMasterVMKPath(QString()); }

    int revealed(QString const& path) const
    {
        // The prefix and the line ending enclose the whole path, so a path that is merely the
        // beginning of another is not counted: "/t/A" does not match a line that ends in "/t/AB".
        return m_log.count(("ShowInFolder: " + QDir::toNativeSeparators(path)).toStdString() + "\r\n");
    }
    static LazyClipPtr lazy(QString const& path) { return LazyClipPtr(new TOVA::LazyClip(path, 0)); }
    // Only the path is handed on: the action gets a new lazy clip, not the loaded object the test
    // holds.
    static LazyClipPtr lazy(ClipPtr const& clip) { return lazy(clip->path()); }

    QString touch(QString const& name) const
    {
        QString const path = QString::fromStdString(m_dir.path()) + "/" + name;
        QFile file(path);
        // Opening for writing creates the file, and the QFile closes it on leaving the function.
        // The file stays empty, which is enough for a reveal.
        file.open(QIODevice::WriteOnly);
        return path;
    }

    CapturedLog m_log;
    ScopedEnvironment m_env;
};

TEST_F(BrowserActionsTest, RevealShowsBothEyesOfA3dClipTheSourceOfAStillAndOtherwiseTheFile)
{
    QString const left = touch("A001_L.K7Q");
    QString const right = touch("A001_R.K7Q");
    QString const source = touch("B002.K7Q");
    QString const plain = touch("C003.K7Q");
    QString const still = TOVA::ClipPath::makeStillPath(source, "1", "10", "10");

    // The null entry stands in the middle to show that the clips after it are still handled.
    BrowserActions::showInFolder(
        {lazy(TOVA::ClipPath::make3dPath(left, right, 2)), nullptr, lazy(still), lazy(plain)});

    EXPECT_EQ(revealed(left), 1);
    EXPECT_EQ(revealed(right), 1);
    EXPECT_EQ(revealed(source), 1);
    EXPECT_EQ(revealed(plain), 1);
    // Two eyes, one source and one plain file make 4. The total also catches a reveal of a path
    // not named above.
    EXPECT_EQ(m_log.count("ShowInFolder: "), 4) << "a pseudo path was handed to the file manager";
}

TEST_F(BrowserActionsTest, TheLeftEyeIsRevealedBeforeTheRight)
{
    QString const left = touch("D004_L.K7Q");
    QString const right = touch("D004_R.K7Q");
    QStringList order;
    // The captured log is only asked for counts, which cannot tell which line came first, so this
    // sink collects the paths as they are logged.
    struct Sink : LogSink
    {
        explicit Sink(QStringList& out) : lines(out) {}
        void log(int, char const* line, char const*) override
        {
            // Trimming drops the line ending, and section 1 is what follows the marker:
            // "ShowInFolder: /t/D004_L.K7Q" gives "/t/D004_L.K7Q".
            if (QString const text = QString::fromUtf8(line); text.contains("ShowInFolder: "))
                lines << text.trimmed().section("ShowInFolder: ", 1);
        }
        void flush() override {}
        QStringList& lines;
    };
    Logger::Instance().addSink(boost::make_shared<Sink>(order));
    BrowserActions::showInFolder({lazy(TOVA::ClipPath::make3dPath(left, right, 0))});
    EXPECT_EQ(order, (QStringList{QDir::toNativeSeparators(left), QDir::toNativeSeparators(right)}));
}

TEST_F(BrowserActionsTest, TheSidecarBesideTheClipIsShownWhenTheMasterFolderHasNoneAndAMissingOneIsLogged)
{
    ClipPtr const clip = rawClip();
    QString const beside = clip->getVmkPath(QString());
    // Written before the master folder is set, so the only sidecar of this clip is the one beside
    // it.
    ASSERT_TRUE(clip->saveToVmk(beside)) << clip->getVmkErrorMessage().toStdString();
    QString const master = QString::fromStdString(m_dir.path()) + "/master";
    QDir().mkpath(master);
    TOVA::Clip::SetMasterVMKPath(master);

    // A folder name a printf format would read as conversions.
    k7q::ClipSpec format = pellix::test::tinySpec();
    format.clip = 77;
    ClipPtr const odd = ClipFactory::clipWithoutVmk(
        QString::fromStdString(pellix::test::makeK7QClip(m_dir.path() + "/take%s%n%d", format, 2)), 2);
    ASSERT_TRUE(odd && odd->is_loaded());
    // Both possible places are emptied, so this clip has no sidecar to show and must end up in the
    // log instead.
    QFile::remove(odd->getVmkPath(QString()));
    QFile::remove(odd->getVmkPath(master));

    BrowserActions::showVmkInFolder({lazy(clip), lazy(odd)});

    EXPECT_EQ(revealed(beside), 1) << "master: " << QFileInfo::exists(clip->getVmkPath(master));
    // One reveal for two clips: the clip without a sidecar opens nothing.
    EXPECT_EQ(m_log.count("ShowInFolder: "), 1);
    // The path must appear letter for letter. Had it been used as a format, "%s%n%d" would have
    // been replaced or worse.
    EXPECT_EQ(m_log.count(("VMK for clip \"" + odd->path() + "\" doesn't exist.").toStdString()), 1);
}

TEST_F(BrowserActionsTest, ClipsWhoseSidecarsCannotBeWrittenAreListedInOneMessageBox)
{
    ClipPtr const good = rawClip();
    ClipPtr const first = rawClip();
    ClipPtr const second = rawClip();
    // A folder where the sidecar file would go: no write can replace it.
    for (ClipPtr const& clip : {first, second}) {
        // A file already there has to go first, because mkpath cannot create a folder over it.
        QFile::remove(clip->getVmkPath(QString()));
        ASSERT_TRUE(QDir().mkpath(clip->getVmkPath(QString())));
    }
    // Removed so that the file found at the end can only come from saveVmk.
    QFile::remove(good->getVmkPath(QString()));

    pellix::test::ModalScript script;
    // The answer has to be registered before the call, because a modal box holds up saveVmk until
    // somebody closes it.
    script.answer("Save to VMK Error", "OK");
    // The clip that can be saved stands between the two that cannot, which shows that the first
    // failure does not end the run.
    BrowserActions::saveVmk({lazy(first), lazy(good), lazy(second)});

    ASSERT_TRUE(script.done());
    ASSERT_EQ(script.seen().size(), 1u);
    QStringList const lines = script.seen().front().text.split('\n');
    // One heading and one line for each of the two failures; the saved clip is not listed.
    ASSERT_EQ(lines.size(), 3) << script.seen().front().text.toStdString();
    EXPECT_EQ(lines.at(0), "Unable to save an VMK for the following clips:");
    // Only the name and separator are compared, as the rest of the line is the error text.
    EXPECT_TRUE(lines.at(1).startsWith(first->name() + ": ")) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(2).startsWith(second->name() + ": ")) << lines.at(2).toStdString();
    EXPECT_TRUE(QFileInfo(good->getVmkPath(QString())).isFile());
}

TEST_F(BrowserActionsTest, LabelAndRatingCommandsNameTheirCountAndUndoGivesEachClipItsOwnValueBack)
{
    QList<ClipPtr> const clips{rawClip(), rawClip(), rawClip()};
    clips[0]->getLabel()->setType(ClipLabel::Red);
    clips[1]->getLabel()->setType(ClipLabel::None);
    clips[2]->getLabel()->setType(ClipLabel::Blue);

    // No stack takes the command over, so the unique_ptr deletes it.
    std::unique_ptr<QUndoCommand> label(BrowserActions::labelClipsCommand(clips, ClipLabel::Green, nullptr));
    EXPECT_EQ(label->text(), "Label 3 Clips " + ClipLabel::toString(ClipLabel::Green));
    // QUndoStack merges only commands that share an id other than -1, so two label commands in a
    // row stay separate undo steps.
    EXPECT_EQ(label->id(), -1);
    label->redo();
    for (ClipPtr const& clip : clips)
        EXPECT_EQ(clip->getLabel()->getType(), ClipLabel::Green);
    label->undo();
    EXPECT_EQ(clips[0]->getLabel()->getType(), ClipLabel::Red);
    EXPECT_EQ(clips[1]->getLabel()->getType(), ClipLabel::None);
    EXPECT_EQ(clips[2]->getLabel()->getType(), ClipLabel::Blue);
    // A redo after the undo records the values again.
    clips[0]->getLabel()->setType(ClipLabel::Purple);
    label->redo();
    // The clip was Purple at the second redo, so Purple comes back and not the Red kept by the
    // first one.
    label->undo();
    EXPECT_EQ(clips[0]->getLabel()->getType(), ClipLabel::Purple);

    clips[0]->setRating(2);
    std::unique_ptr<QUndoCommand> rate(BrowserActions::rateClipsCommand({clips[0]}, 5, nullptr));
    EXPECT_EQ(rate->text(), "Rate 1 Clip 5 stars");
    rate->redo();
    EXPECT_EQ(clips[0]->getRating(), 5);
    rate->undo();
    EXPECT_EQ(clips[0]->getRating(), 2);
    // Built for its text only and never run. "Clip" follows the count, while "stars" stays plural
    // even for 1.
    EXPECT_EQ(std::unique_ptr<QUndoCommand>(BrowserActions::rateClipsCommand(clips, 1, nullptr))->text(),
              "Rate 3 Clips 1 stars");

    // Missing clips are passed over and keep their places in the record.
    std::unique_ptr<QUndoCommand> gaps(
        BrowserActions::labelClipsCommand({nullptr, clips[2]}, ClipLabel::Grey, nullptr));
    gaps->redo();
    // The clip stands at place 1 of the list, so its Blue has to be read from place 1 of the
    // record; leaving out the null would shift it.
    gaps->undo();
    EXPECT_EQ(clips[2]->getLabel()->getType(), ClipLabel::Blue);
}

TEST_F(BrowserActionsTest, CopyingAudioMetadataTakesTheMatchedFilesFieldsAndUndoRestoresTheClip)
{
    std::string const wav = m_dir.path() + "/sound.wav";
    pellix::test::WavFileBuilder()
        .fmt(1, 1, 48000, 16)
        .bext("rec", "2026-12-19", 0)
        .data(pellix::test::WavFileBuilder::samples(480, 1, 2))
        .chunk("iXML",
               "<?xml version=\"1.0\"?><BWFXML><SCENE>31B</SCENE><TAKE>6</TAKE><NOTE>pickup</NOTE></BWFXML>")
        .write(wav);
    ClipPtr const matched = rawClip();
    ClipPtr const unmatched = rawClip();
    // The external file can be set only through the derived type, so the test stops here if the
    // clip's base audio is something else.
    auto const audio = boost::dynamic_pointer_cast<ClipExternalAudio>(matched->getBaseAudio());
    ASSERT_TRUE(audio);
    audio->initAudioData();
    audio->setExternalAudioFile(QString::fromStdString(wav), QString(), 0, 0, 0);
    matched->getZarnInfo()->setValue("scene", "1A", "string");
    matched->getZarnInfo()->setValue("note", "kept", "string");
    // Read rather than assumed, since the generated clip may already carry a take; undo must
    // return to exactly this text.
    QString const take = matched->getZarnInfo()->getString("take");
    unmatched->getZarnInfo()->setValue("scene", "9", "string");

    // Note is left out on purpose: the file says "pickup", and the clip's "kept" must survive the
    // copy.
    int const sceneAndTake = CopyAudioMetadata::Scene | CopyAudioMetadata::Take;
    std::unique_ptr<QUndoCommand> copy(
        BrowserActions::copyAudioMetadataCommand({matched, unmatched}, sceneAndTake, nullptr));
    // The text counts the clips passed in, 2, although only one has a matched audio file.
    EXPECT_EQ(copy->text(), "Copy Audio Metadata to 2 Clips");
    copy->redo();
    EXPECT_EQ(matched->getZarnInfo()->getString("scene"), "31B");
    EXPECT_EQ(matched->getZarnInfo()->getString("take"), "6");
    EXPECT_EQ(matched->getZarnInfo()->getString("note"), "kept");
    // A clip with no matched file keeps its scene through redo, and undo below leaves it alone
    // too.
    EXPECT_EQ(unmatched->getZarnInfo()->getString("scene"), "9");
    copy->undo();
    EXPECT_EQ(matched->getZarnInfo()->getString("scene"), "1A");
    EXPECT_EQ(matched->getZarnInfo()->getString("take"), take);
    EXPECT_EQ(unmatched->getZarnInfo()->getString("scene"), "9");
    EXPECT_EQ(std::unique_ptr<QUndoCommand>(BrowserActions::copyAudioMetadataCommand({matched}, 7, nullptr))
                  ->text(),
              "Copy Audio Metadata to 1 Clip");
}

} // namespace
