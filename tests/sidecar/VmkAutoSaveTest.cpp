// The sidecar autosave over real clips and the real sidecar writer: which changes write a sidecar, and a
// project's worth of clips saved in slices between which the window's events run.
#include "support/CapturingLogSink.h"
#include "support/FailingDisk.h"
#include "support/K7QFixture.h"
#include "support/StillSequenceFixture.h"
#include "support/TempDir.h"

#include "clip/AutoSaveVmkManager.h"
#include "clip/ClipFactory.h"
#include "clip/K7QMarker.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/LazyClip.h"
#include "decode/ClipFramingSettings.h"
#include "decode/sdk/Sdk.h"
#include "look/ClipLookSettings.h"
#include "support/RawSdk.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using ClipPtr = boost::shared_ptr<TOVA::K7QClip>;

using pellix::test::rawSdkReady;

// The file's identity: a rewrite renames a new file into place.
ino_t inodeOf(QString const& path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

class VmkAutoSaveTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_sidecar";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        AutoSaveVmkManager::Init();
    }
    void SetUp() override
    {
        manager = AutoSaveVmkManager::Instance();
        ASSERT_TRUE(manager);
        AutoSaveVmkManager::setEnabled(true);
    }
    void TearDown() override
    {
        manager->onQuit();
        AutoSaveVmkManager::setEnabled(false);
    }

    // Runs the countdown and the batch to their end, as the window's event loop does; answers how often
    // a timer of the window ran while the batch was under way (how long each turn took is the benchmark's).
    int saveAsTheWindowDoes()
    {
        int turnsWhileSaving = 0;
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] { turnsWhileSaving += manager->isSaving() ? 1 : 0; });
        QElapsedTimer total;
        total.start();
        ticker.start();
        // The one-second countdown, then the batch's slices, the first of which the countdown runs.
        while (total.elapsed() < 1300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        while (manager->isSaving() && total.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ticker.stop();
        return turnsWhileSaving;
    }

    // The countdown's end at once: the queued clips are saved, slice by slice, to the batch's end.
    void saveNow()
    {
        manager->saveClips();
        QElapsedTimer waited;
        waited.start();
        while (manager->isSaving() && waited.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    AutoSaveVmkManager* manager = nullptr;
};

} // namespace

// A change signal writes the sidecar only when something it stores changed: a thumbnail that sets the same
// poster frame again, or a signal with nothing changed behind it, leaves the file as it is.
TEST_F(VmkAutoSaveTest, OnlyAChangeOfWhatTheSidecarStoresWritesIt)
{
    ASSERT_TRUE(rawSdkReady());
    pellix::test::TempDir dir;
    QString const path =
        QString::fromStdString(pellix::test::makeK7QClip(dir.path(), pellix::test::tinySpec(), 4));

    struct Trigger
    {
        char const* name;
        std::function<void(TOVA::K7QClip&)> act;
        bool writes;
    };
    Trigger const triggers[] = {
        {"thumbnail made at the poster frame", [](TOVA::K7QClip& c) { c.setPosterFrame(c.getPosterFrame()); },
         false},
        {"clip facts read and announced", [](TOVA::K7QClip& c) { c.zarnInfoChanged(); }, false},
        {"bounds announced unchanged", [](TOVA::K7QClip& c) { c.boundsChanged(); }, false},
        {"poster frame moved", [](TOVA::K7QClip& c) { c.setPosterFrame(c.getPosterFrame() == 2 ? 1 : 2); },
         true},
        {"look changed",
         [](TOVA::K7QClip& c) {
             c.getLookSettings()->Saturation().set(c.getLookSettings()->Saturation().get() + 0.25f);
             c.colorCorrectionChanged();
         },
         true},
        {"marker added",
         [](TOVA::K7QClip& c) {
             c.addMarker(MarkerFactory::makeMarker(long(c.getMarkers().size()), 0, QStringLiteral("m"),
                                                   QString(), QString()));
             c.markersChanged();
         },
         true},
        {"framing changed",
         [](TOVA::K7QClip& c) {
             auto const framing = c.getFramingSettings();
             framing->setRotation(framing->getRotation() + 90.0f);
             c.framingChanged();
         },
         true},
    };

    ClipPtr const clip(new TOVA::K7QClip(path, true, 0, __FILE__, __LINE__));
    ASSERT_TRUE(clip->is_loaded());
    ASSERT_TRUE(clip->saveToVmk()) << clip->getVmkErrorMessage().toStdString();
    QString const sidecar = clip->getVmkPath(QString());
    ASSERT_TRUE(QFileInfo(sidecar).isFile());
    manager->registerClip(clip);
    for (Trigger const& t : triggers) {
        SCOPED_TRACE(t.name);
        ino_t const before = inodeOf(sidecar);
        QByteArray const bytesBefore = [&] {
            QFile f(sidecar);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        t.act(*clip);
        saveAsTheWindowDoes();
        EXPECT_EQ(inodeOf(sidecar) != before, t.writes);
        if (!t.writes) {
            QFile f(sidecar);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), bytesBefore);
        }
    }
    // A second save of a changed clip with nothing new is not a write either.
    ino_t const settled = inodeOf(sidecar);
    EXPECT_TRUE(clip->saveToVmk());
    EXPECT_EQ(inodeOf(sidecar), settled);
    manager->deregisterClip(clip);
}

// A project of 2000 clips whose sidecars all change is saved in slices: the window's events run between
// them, every sidecar reaches the disk, and announcing all of them again without a change (as opening the
// project and making its thumbnails does) rewrites none.
TEST_F(VmkAutoSaveTest, TwoThousandClipsSaveWithoutHoldingTheWindow)
{
    ASSERT_TRUE(rawSdkReady());
    // In memory where the system has it: a disk shared with other work need not sync 2000 files.
    pellix::test::TempDir const dir = QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                          ? pellix::test::TempDir(std::string("/dev/shm"))
                                          : pellix::test::TempDir();
    // A project keeps clips whose raw file is elsewhere; their sidecars are written all the same.
    std::vector<ClipPtr> clips;
    for (int i = 0; i < 2000; ++i) {
        QString const path = QString::fromStdString(dir.path()) +
                             QStringLiteral("/A001_C%1_0101AB_001.K7Q").arg(i, 4, 10, QLatin1Char('0'));
        clips.emplace_back(new TOVA::K7QClip(path, true, 0, __FILE__, __LINE__));
        manager->registerClip(clips.back());
    }
    for (ClipPtr const& clip : clips) {
        clip->getLookSettings()->Saturation().set(1.5f);
        clip->colorCorrectionChanged();
    }
    // A save in one batch holds the thread to its end: no timer runs while it is under way.
    EXPECT_GT(saveAsTheWindowDoes(), 0) << "the window's events waited for the whole batch";
    std::vector<ino_t> written;
    for (ClipPtr const& clip : clips) {
        QString const sidecar = clip->getVmkPath(QString());
        ASSERT_TRUE(QFileInfo(sidecar).isFile()) << sidecar.toStdString();
        written.push_back(inodeOf(sidecar));
    }

    for (ClipPtr const& clip : clips)
        clip->zarnInfoChanged();
    saveAsTheWindowDoes();
    for (std::size_t i = 0; i < clips.size(); ++i)
        ASSERT_EQ(inodeOf(clips[i]->getVmkPath(QString())), written[i]) << i;
    for (ClipPtr const& clip : clips)
        manager->deregisterClip(clip);
}

// A WAV opened the way the program opens a file, and nothing changed: a sidecar that exists keeps its
// bytes and its file, none is made where there was none, and no save is even started; a change then writes
// it. A sidecar is what a change leaves for the next opening, not a record of having opened the file.
TEST_F(VmkAutoSaveTest, OpeningAWavWritesNothingAndAChangeWritesItsSidecar)
{
    pellix::test::TempDir dir;
    QString const wav = QString::fromStdString(dir.file("take.wav"));
    QProcess sox;
    sox.start(QStringLiteral("sox"),
              {"-n", "-r", "48000", "-c", "2", "-b", "24", wav, "synth", "1", "sine", "1000"});
    ASSERT_TRUE(sox.waitForFinished(600000) && sox.exitCode() == 0) << "sox is needed to make the WAV";
    QString const sidecar = QString::fromStdString(dir.file("take.VMK"));
    auto const bytesOf = [&] {
        QFile f(sidecar);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    auto const log = boost::make_shared<pellix::test::CapturingSink>();
    struct LogScope
    {
        int level = Logger::Instance().logLevel();
        ~LogScope()
        {
            Logger::Instance().removeAllSinks();
            Logger::Instance().setLogLevel(level);
        }
    } const scope;
    Logger::Instance().setLogLevel(11);
    Logger::Instance().addSink(log);
    auto const saves = [&] { return log->count(-1, "Saving VMK file " + sidecar.toStdString()); };

    // No sidecar yet: opening makes none.
    {
        auto const clip = ClipFactory::clip(wav, 0);
        ASSERT_TRUE(clip && clip->is_loaded());
        saveAsTheWindowDoes();
        EXPECT_FALSE(QFileInfo::exists(sidecar));
        // A change writes it.
        clip->addMarker(MarkerFactory::makeMarker(7, 0, QStringLiteral("clap"), QString(), QString()));
        clip->markersChanged();
        saveAsTheWindowDoes();
        ASSERT_TRUE(QFileInfo(sidecar).isFile());
    }
    QByteArray const written = bytesOf();
    ino_t const file = inodeOf(sidecar);
    QDateTime const modified = QFileInfo(sidecar).lastModified();
    int const savesBefore = saves();

    // Opened again with its sidecar, which the load applies: nothing is saved; a signal with nothing
    // changed behind it saves and compares, and leaves the file as it is.
    auto const clip = ClipFactory::clip(wav, 0);
    ASSERT_TRUE(clip && clip->is_loaded());
    ASSERT_EQ(clip->getMarkers().size(), 1);
    saveAsTheWindowDoes();
    EXPECT_EQ(saves(), savesBefore) << "opening started a save";
    clip->zarnInfoChanged();
    saveAsTheWindowDoes();
    EXPECT_TRUE(bytesOf() == written) << "the sidecar was rewritten";
    EXPECT_EQ(inodeOf(sidecar), file);
    EXPECT_EQ(QFileInfo(sidecar).lastModified(), modified);

    // A change is written.
    clip->setInAndOut(2, 9);
    clip->boundsChanged();
    saveAsTheWindowDoes();
    EXPECT_NE(inodeOf(sidecar), file);
    EXPECT_TRUE(bytesOf().contains("<in type=\"int\" value=\"2\"/>")) << bytesOf().toStdString();
}

namespace {

// A sidecar as another program leaves it: its whole new text written beside it and renamed into place.
void writeAsAnotherProgram(QString const& sidecar, QByteArray const& bytes)
{
    QString const next = sidecar + QStringLiteral(".other");
    QFile file(next);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    ASSERT_EQ(::rename(QFile::encodeName(next).constData(), QFile::encodeName(sidecar).constData()), 0);
}

QByteArray bytesOf(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The media's sidecar at this white balance as another program writes it, written while the clip is open and
// saved first at `elsewhere`; its bytes.
QByteArray rewriteAsAnotherProgram(QString const& media, QString const& elsewhere, float kelvin)
{
    ClipPtr const other(new TOVA::K7QClip(media, true, 0, __FILE__, __LINE__));
    other->getLookSettings()->Kelvin().set(kelvin);
    EXPECT_TRUE(other->saveToVmk(elsewhere));
    QByteArray const bytes = bytesOf(elsewhere);
    writeAsAnotherProgram(other->getVmkPath(QString()), bytes);
    return bytes;
}

// A clip of the media that reads its sidecar as it stands, and is let go: the white balance it read.
float readByAnotherClip(QString const& media)
{
    ClipPtr const reader(new TOVA::K7QClip(media, true, 0, __FILE__, __LINE__));
    reader->setAutoSaveEnabled(false);
    EXPECT_TRUE(reader->loadVmk());
    return reader->getLookSettings()->Kelvin().get();
}

// The white balance a fresh clip reads from the sidecar beside its media.
float kelvinOnDisk(QString const& media)
{
    ClipPtr const fresh(new TOVA::K7QClip(media, true, 0, __FILE__, __LINE__));
    fresh->loadVmk();
    return fresh->getLookSettings()->Kelvin().get();
}

} // namespace

// A sidecar another program rewrote (5600 K to 3200 K) while the clip is open, then a rating given here:
// the autosave never puts this program's version over it unasked. Asked, Overwrite writes ours and Keep
// keeps theirs; without a question to ask, and at quit, theirs stays. Kept, it is taken into the clip
// (except at quit), and the clip's next change is saved over it as usual. A sidecar another program made
// where the clip had none is kept the same way.
TEST_F(VmkAutoSaveTest, ASidecarAnotherProgramChangedIsNeverOverwrittenUnasked)
{
    ASSERT_TRUE(rawSdkReady());
    enum Answer
    {
        NoQuestion,
        Keep,
        Overwrite
    };
    struct Case
    {
        char const* name;
        Answer answer;
        bool quitting;
        bool hadNoSidecar;
        bool kept;
        // Another clip of the same media read the other program's file before the change was saved.
        bool readByAnotherClip;
        // The clip took its look from a copy of its sidecar (a project's, or its own state kept while it
        // was let go), not from the file.
        bool fromCopy;
    } const cases[] = {
        {"no question to ask", NoQuestion, false, false, true, false, false},
        {"Keep and Take In", Keep, false, false, true, false, false},
        {"Overwrite", Overwrite, false, false, false, false, false},
        {"quitting, with Overwrite ready", Overwrite, true, false, true, false, false},
        {"made where there was none", Keep, false, true, true, false, false},
        {"Keep and Take In, read by another clip meanwhile", Keep, false, false, true, true, false},
        {"Overwrite, read by another clip meanwhile", Overwrite, false, false, false, true, false},
        {"made where there was none, read by another clip meanwhile", Keep, false, true, true, true, false},
        {"Keep, from a copy, read by another clip meanwhile", Keep, false, false, true, true, true},
        {"Overwrite, from a copy, read by another clip meanwhile", Overwrite, false, false, false, true,
         true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        pellix::test::TempDir dir;
        QString const media =
            QString::fromStdString(pellix::test::makeK7QClip(dir.path(), pellix::test::tinySpec(), 4));
        ClipPtr const first(new TOVA::K7QClip(media, true, 0, __FILE__, __LINE__));
        QString const sidecar = first->getVmkPath(QString());
        if (!c.hadNoSidecar) {
            first->getLookSettings()->Kelvin().set(5600.0f);
            ASSERT_TRUE(first->saveToVmk(sidecar)) << first->getVmkErrorMessage().toStdString();
        }
        auto const clip = c.fromCopy ? ClipFactory::clipWithoutVmk(media, 0) : ClipFactory::clip(media, 0);
        ASSERT_TRUE(clip && clip->is_loaded() && manager->isRegistered(clip));
        if (c.fromCopy) {
            ASSERT_TRUE(clip->loadVmk(bytesOf(sidecar)));
        }
        if (!c.hadNoSidecar)
            ASSERT_FLOAT_EQ(clip->getLookSettings()->Kelvin().get(), 5600.0f);
        else
            ASSERT_FALSE(QFileInfo::exists(sidecar));

        // The other program's version, written while the clip is open.
        QByteArray const theirs =
            rewriteAsAnotherProgram(media, QString::fromStdString(dir.file("elsewhere.VMK")), 3200.0f);
        ASSERT_FALSE(HasFailure());
        if (c.readByAnotherClip) {
            ASSERT_FLOAT_EQ(readByAnotherClip(media), 3200.0f);
        }

        QStringList asked;
        manager->setChangedOnDiskQuestion(c.answer == NoQuestion ? AutoSaveVmkManager::ChangedOnDiskQuestion()
                                                                 : [&](QStringList const& files) {
                                                                       asked << files;
                                                                       return c.answer == Overwrite;
                                                                   });
        struct QuestionScope
        {
            AutoSaveVmkManager* manager;
            ~QuestionScope() { manager->setChangedOnDiskQuestion({}); }
        } const question{manager};
        auto const log = boost::make_shared<pellix::test::CapturingSink>();
        Logger::Instance().addSink(log);
        struct SinkScope
        {
            ~SinkScope() { Logger::Instance().removeAllSinks(); }
        } const sinks;

        clip->setRating(4);
        clip->zarnInfoChanged();
        if (c.quitting)
            manager->onQuit();
        else
            saveNow();

        EXPECT_EQ(asked, c.answer == NoQuestion || c.quitting ? QStringList() : QStringList{sidecar});
        if (c.kept) {
            EXPECT_TRUE(bytesOf(sidecar) == theirs) << bytesOf(sidecar).toStdString();
            EXPECT_EQ(log->count(4, "The sidecar " + sidecar.toStdString() +
                                        " was changed on disk by another program after this program read it: "
                                        "it is kept"),
                      1);
            EXPECT_FLOAT_EQ(clip->getLookSettings()->Kelvin().get(), c.quitting ? 5600.0f : 3200.0f);
        } else {
            EXPECT_FLOAT_EQ(kelvinOnDisk(media), 5600.0f);
            EXPECT_EQ(ClipFactory::clip(media, 0)->getRating(), 4);
        }
        if (c.quitting)
            continue;
        // What the clip holds now is this program's reading of the file: the next change is saved.
        clip->setRating(5);
        clip->zarnInfoChanged();
        saveNow();
        EXPECT_EQ(asked.size(), c.answer == NoQuestion ? 0 : 1);
        ClipPtr const reread(new TOVA::K7QClip(media, true, 0, __FILE__, __LINE__));
        ASSERT_TRUE(reread->loadVmk());
        EXPECT_EQ(reread->getRating(), 5);
        EXPECT_FLOAT_EQ(reread->getLookSettings()->Kelvin().get(), c.kept ? 3200.0f : 5600.0f);
    }
}

// A clip met again (shown, put in a job) after another program rewrote its sidecar takes the file in as it
// stands, whether it read the file or a copy of it, and whether or not another clip of the media read the
// rewritten file first.
TEST_F(VmkAutoSaveTest, AClipMetAgainTakesInTheSidecarAnotherProgramRewrote)
{
    ASSERT_TRUE(rawSdkReady());
    struct Case
    {
        char const* name;
        bool fromCopy;
        bool readByAnotherClip;
    } const cases[] = {
        {"read from its file", false, false},
        {"read from its file, the rewrite read by another clip", false, true},
        {"from a copy", true, false},
        {"from a copy, the rewrite read by another clip", true, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        pellix::test::TempDir dir;
        QString const media =
            QString::fromStdString(pellix::test::makeK7QClip(dir.path(), pellix::test::tinySpec(), 4));
        QString sidecar;
        {
            ClipPtr const first(new TOVA::K7QClip(media, true, 0, __FILE__, __LINE__));
            sidecar = first->getVmkPath(QString());
            first->getLookSettings()->Kelvin().set(5600.0f);
            ASSERT_TRUE(first->saveToVmk(sidecar)) << first->getVmkErrorMessage().toStdString();
        }
        auto const clip = c.fromCopy ? ClipFactory::clipWithoutVmk(media, 0) : ClipFactory::clip(media, 0);
        ASSERT_TRUE(clip && clip->is_loaded());
        if (c.fromCopy) {
            ASSERT_TRUE(clip->loadVmk(bytesOf(sidecar)));
        }
        ASSERT_FLOAT_EQ(clip->getLookSettings()->Kelvin().get(), 5600.0f);

        rewriteAsAnotherProgram(media, QString::fromStdString(dir.file("elsewhere.VMK")), 3200.0f);
        ASSERT_FALSE(HasFailure());
        if (c.readByAnotherClip)
            readByAnotherClip(media);
        EXPECT_TRUE(manager->readChangedSidecar(clip));
        EXPECT_FLOAT_EQ(clip->getLookSettings()->Kelvin().get(), 3200.0f);
    }
}

// A project's clip takes its look from the project's copy of its sidecar. Its first save asks only when the
// file holds another look than the copy: not when the copy holds the same look under other ids, as a project
// that took the clip in writes it, nor after another clip of the media read the file.
TEST_F(VmkAutoSaveTest, AProjectsClipAsksBeforeItsFirstSaveOnlyWhenItsSidecarHoldsAnotherLook)
{
    ASSERT_TRUE(rawSdkReady());
    struct Case
    {
        char const* name;
        bool changedSince;
        bool readByAnotherClip;
    } const cases[] = {
        {"the same look under other ids", false, false},
        {"the same look, read by another clip", false, true},
        {"another look on disk", true, false},
        {"another look on disk, read by another clip", true, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        pellix::test::TempDir dir;
        QString const media =
            QString::fromStdString(pellix::test::makeK7QClip(dir.path(), pellix::test::tinySpec(), 4));
        QString sidecar;
        QByteArray copy;
        {
            ClipPtr const first(new TOVA::K7QClip(media, true, 0, __FILE__, __LINE__));
            sidecar = first->getVmkPath(QString());
            first->getLookSettings()->Kelvin().set(5600.0f);
            ASSERT_TRUE(first->saveToVmk(copy));
            first->getLookSettings()->Kelvin().set(c.changedSince ? 3200.0f : 5600.0f);
            QString const elsewhere = QString::fromStdString(dir.file("elsewhere.VMK"));
            ASSERT_TRUE(first->saveToVmk(elsewhere));
            // The project's copy names its looks anew.
            QByteArray const lookId = first->getLookSettings()->Id().get().toUtf8();
            ASSERT_FALSE(lookId.isEmpty());
            copy.replace(lookId, QByteArrayLiteral("0f4c1e9a-2b7d-4c55-9a31-7d2e8b6f0c11"));
            ASSERT_NO_FATAL_FAILURE(writeAsAnotherProgram(sidecar, bytesOf(elsewhere)));
        }
        QByteArray const theirs = bytesOf(sidecar);
        auto const entry = boost::make_shared<TOVA::LazyClip>(media, 0);
        entry->setVmkFile(copy, true);
        auto const clip = entry->getClip();
        ASSERT_TRUE(clip && manager->isRegistered(clip));
        ASSERT_FLOAT_EQ(clip->getLookSettings()->Kelvin().get(), 5600.0f);
        if (c.readByAnotherClip)
            readByAnotherClip(media);

        QStringList asked;
        manager->setChangedOnDiskQuestion([&](QStringList const& files) {
            asked << files;
            return false;
        });
        struct QuestionScope
        {
            AutoSaveVmkManager* manager;
            ~QuestionScope() { manager->setChangedOnDiskQuestion({}); }
        } const question{manager};
        clip->setRating(4);
        clip->zarnInfoChanged();
        saveNow();
        if (c.changedSince) {
            EXPECT_EQ(asked, QStringList{sidecar});
            EXPECT_TRUE(bytesOf(sidecar) == theirs);
            // A clip of the media opened now reads the file as it stands: its edit is no change over another
            // program's.
            auto const opened = ClipFactory::clip(media, 0);
            ASSERT_TRUE(opened && manager->isRegistered(opened));
            opened->setRating(2);
            opened->zarnInfoChanged();
            saveNow();
            EXPECT_EQ(asked.size(), 1) << asked.join(QStringLiteral(", ")).toStdString();
            EXPECT_EQ(ClipFactory::clip(media, 0)->getRating(), 2);
        } else {
            EXPECT_TRUE(asked.isEmpty()) << asked.join(QStringLiteral(", ")).toStdString();
            EXPECT_EQ(ClipFactory::clip(media, 0)->getRating(), 4);
        }
    }
}

// While the question is open its event loop may end the countdown of changes made meanwhile: no batch
// starts inside it, and those changes are saved by a countdown of their own once it is answered.
TEST_F(VmkAutoSaveTest, ChangesMadeWhileTheQuestionIsOpenAreSavedAfterIt)
{
    ASSERT_TRUE(rawSdkReady());
    pellix::test::TempDir dir;
    k7q::ClipSpec second = pellix::test::tinySpec();
    second.clip = 2;
    QString const changedMedia =
        QString::fromStdString(pellix::test::makeK7QClip(dir.path(), pellix::test::tinySpec(), 4));
    QString const otherMedia = QString::fromStdString(pellix::test::makeK7QClip(dir.path(), second, 4));
    auto const changed = ClipFactory::clip(changedMedia, 0);
    auto const other = ClipFactory::clip(otherMedia, 0);
    ASSERT_TRUE(changed && other && changed->is_loaded() && other->is_loaded());
    ASSERT_TRUE(changed->saveToVmk());
    QString const sidecar = changed->getVmkPath(QString());
    QString const otherSidecar = other->getVmkPath(QString());
    ASSERT_NE(sidecar, otherSidecar);
    ASSERT_FALSE(QFileInfo::exists(otherSidecar));
    QByteArray theirs = bytesOf(sidecar);
    theirs.replace("</sidecar>", "<notes>written elsewhere</notes></sidecar>");
    ASSERT_NO_FATAL_FAILURE(writeAsAnotherProgram(sidecar, theirs));

    bool otherWrittenWhileAsked = true;
    manager->setChangedOnDiskQuestion([&](QStringList const&) {
        other->setRating(3);
        other->zarnInfoChanged();
        // What the box's event loop does when the second ends.
        manager->saveClips();
        otherWrittenWhileAsked = QFileInfo::exists(otherSidecar);
        return false;
    });
    struct QuestionScope
    {
        AutoSaveVmkManager* manager;
        ~QuestionScope() { manager->setChangedOnDiskQuestion({}); }
    } const question{manager};
    changed->setRating(4);
    changed->zarnInfoChanged();
    saveNow();
    EXPECT_FALSE(otherWrittenWhileAsked);
    EXPECT_TRUE(bytesOf(sidecar) == theirs);
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(otherSidecar) && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(QFileInfo::exists(otherSidecar)) << "the change made while asked was not saved";
    ClipPtr const reread(new TOVA::K7QClip(otherMedia, true, 0, __FILE__, __LINE__));
    ASSERT_TRUE(reread->loadVmk());
    EXPECT_EQ(reread->getRating(), 3);
}

// A sidecar the disk refuses, on a read-only mount or a full disk, for a camera clip and a still sequence:
// its file and the system's reason are told once, however often the save fails again, and the clip is
// listed as not written until a save succeeds or the clip is let go. Each case runs in a child whose private
// tmpfs holds the media.
TEST_F(VmkAutoSaveTest, ASidecarTheDiskRefusesIsToldOnceWithItsFileAndReason)
{
    ASSERT_TRUE(rawSdkReady());
    using pellix::test::FailingDisk;
    enum class Kind
    {
        Camera,
        Sequence
    };
    struct Case
    {
        char const* name;
        Kind kind;
        bool readOnly;
        int error;
    } const cases[] = {
        {"camera clip, read-only mount", Kind::Camera, true, EROFS},
        {"still sequence, read-only mount", Kind::Sequence, true, EROFS},
        {"still sequence, full disk", Kind::Sequence, false, ENOSPC},
    };
    enum Outcome
    {
        Held = 0,
        NoClip = 2,
        NotFailing,
        NotTold,
        ToldAgain,
        NotListed,
        NotWrittenAfter,
        StillListed,
        GoneListed
    };
    pellix::test::TempDir dir;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const folder = dir.file(std::string("media-") + c.name);
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
        int const outcome = pellix::test::runOnFailingDisk(FailingDisk::FullTmpfs, folder, [&] {
            QString const media = QString::fromStdString(folder) + QStringLiteral("/clips");
            QDir().mkpath(media);
            QString path;
            if (c.kind == Kind::Camera) {
                path = QString::fromStdString(
                    pellix::test::makeK7QClip(media.toStdString(), pellix::test::tinySpec(), 4));
            } else {
                for (int frame = 1; frame <= 3; ++frame)
                    pellix::test::writeStill(QStringLiteral("%1/shot_%2.tif")
                                                 .arg(media)
                                                 .arg(frame, 4, 10, QLatin1Char('0'))
                                                 .toStdString(),
                                             16, 8, frame);
                path = media + QStringLiteral("/shot_0001.tif");
            }
            boost::shared_ptr<TOVA::Clip> const clip = ClipFactory::clip(path, 0);
            // Another clip on the same disk, let go while its save fails, as with the project that held it.
            boost::shared_ptr<TOVA::Clip> gone = ClipFactory::clip(
                QString::fromStdString(pellix::test::makeK7QClip(
                    QString(media + QStringLiteral("/gone")).toStdString(), pellix::test::tinySpec(), 4)),
                0);
            if (!clip || !clip->is_loaded() || !gone || !gone->is_loaded())
                return int(NoClip);
            QString const sidecar = clip->getVmkPaths().value(0);
            if (c.readOnly)
                ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
            else
                pellix::test::startFailing(FailingDisk::FullTmpfs, folder);
            QStringList told;
            manager->setNotWrittenHook([&](QStringList const& lines) { told << lines; });
            QString const line =
                QStringLiteral("%1: %2").arg(sidecar, QString::fromLocal8Bit(std::strerror(c.error)));
            auto const grade = [&](float saturation) {
                clip->getLookSettings()->Saturation().set(saturation);
                clip->colorCorrectionChanged();
                saveNow();
            };
            grade(1.25f);
            if (QFileInfo::exists(sidecar))
                return int(NotFailing);
            if (told != QStringList{line})
                return int(NotTold);
            grade(1.5f);
            if (told.size() != 1)
                return int(ToldAgain);
            if (manager->notWritten() != QStringList{line})
                return int(NotListed);
            gone->getLookSettings()->Saturation().set(0.5f);
            gone->colorCorrectionChanged();
            saveNow();
            if (manager->notWritten().size() != 2)
                return int(NotListed);
            gone.reset();
            if (manager->notWritten() != QStringList{line})
                return int(GoneListed);
            // Room again: the next change writes the file and the clip leaves the list.
            if (c.readOnly)
                ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT, nullptr);
            else
                QFile::remove(QString::fromStdString(folder) + QStringLiteral("/filler"));
            grade(1.75f);
            if (!QFileInfo(sidecar).isFile())
                return int(NotWrittenAfter);
            return int(manager->notWritten().isEmpty() ? Held : StillListed);
        });
        if (outcome == 77)
            GTEST_SKIP() << "no rights to mount a private tmpfs";
        EXPECT_EQ(outcome, int(Held));
    }
}
