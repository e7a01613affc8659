// A project save from the window's thread: the loop turns between items while the file is still being
// written, another save in one of those turns and a quit asked for in one leave complete files, a full disk
// is still reported, and the default look a slug is compared with follows its media file on disk.
#include "ProjectTestTree.h"
#include "project/legacy/LegacyProjectFixture.h"
#include "support/ChildRun.h"
#include "support/FailingDisk.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"

#include "clip/ClipFactory.h"
#include "core/WidgetApplication.h"
#include "look/ClipLookSettings.h"
#include "project/ProjectBundleFactory.h"
#include "project/ProjectLoader.h"
#include "project/ProjectSaver.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace projecttest;

namespace {

constexpr char kChildVariable[] = "PELLIX_SAVER_TURNS_CHILD";
constexpr char kFileVariable[] = "PELLIX_SAVER_TURNS_FILE";
constexpr int kSlugs = 120;
constexpr float kGraded = 3210.0f;

void ensureApplication()
{
    if (!QCoreApplication::instance())
        testapplication::shared<QCoreApplication>("test_project");
}

// One video track of kSlugs slugs over one clip: every third slug graded, the others with the look the
// clip opens with; slug i runs from frame i to i + 5 of the clip.
struct LongTree
{
    explicit LongTree(QString const& file)
    {
        root = makeBinEntry("root-id", "Project");
        timeline.reset(new TIMELINE::TimeLine_Core(false));
        sequence.reset(new TOVA::SequenceClip(timeline));
        timeline->setId("seq");
        TIMELINE::TrackPtr const video = timeline->AppendNewTrack(TIMELINE::TrackVideo, true);
        video->setId("trackV");
        for (int i = 0; i < kSlugs; ++i) {
            ClipPtr const clip = ClipFactory::clipWithoutVmk(file, 0);
            clip->setInAndOut(i % 10, i % 10 + 5);
            if (i % 3 == 0)
                clip->getLookSettings()->Kelvin().set(kGraded);
            addSlug(video, QStringLiteral("slug%1").arg(i), clip, unsigned(i * 6));
        }
        append(root, ProjectClipAccess::wrap(sequence, 2));
    }

    LazyClipPtr root;
    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline;
    boost::shared_ptr<TOVA::SequenceClip> sequence;
};

struct SlugLook
{
    long in = -1;
    long out = -1;
    float kelvin = 0;
};

QList<SlugLook> loadSlugs(QString const& path, bool zip, QStringList* errors)
{
    ProjectLoader loader;
    if (zip)
        loader.loadZip(path);
    else
        loader.loadDirectory(path);
    *errors = loader.getErrorMessages() + loader.getWarningMessages();
    QList<SlugLook> slugs;
    LazyClipPtr const root = loader.getProjectRoot();
    auto const bin = root ? root->toBinClip() : boost::shared_ptr<TOVA::BinClip>();
    if (!bin || bin->getContents().isEmpty())
        return slugs;
    auto const sequence = bin->getContentAt(0)->toSequenceClip();
    if (!sequence || !sequence->getSequence() || sequence->getSequence()->getTracks().isEmpty())
        return slugs;
    for (TIMELINE::SlugPtr const& slug : sequence->getSequence()->getTracks().first()->getSlugs())
        if (slug->getClip())
            slugs << SlugLook{slug->getClip()->getIn(), slug->getClip()->getOut(),
                              slug->getClip()->getLookSettings()->Kelvin().get()};
    return slugs;
}

// What the tree's slugs must read back as; empty when they do.
std::string longTreeMismatch(QList<SlugLook> const& slugs, float asShot)
{
    if (slugs.size() != kSlugs)
        return "read " + std::to_string(slugs.size()) + " slugs";
    for (int i = 0; i < kSlugs; ++i) {
        float const kelvin = i % 3 == 0 ? kGraded : asShot;
        if (slugs[i].in != i % 10 || slugs[i].out != i % 10 + 5 || slugs[i].kelvin != kelvin)
            return "slug " + std::to_string(i) + ": in " + std::to_string(slugs[i].in) + " out " +
                   std::to_string(slugs[i].out) + " kelvin " + std::to_string(slugs[i].kelvin);
    }
    return {};
}

float asShotKelvin(QString const& file)
{
    return ClipFactory::clipWithoutVmk(file, 0)->getLookSettings()->Kelvin().get();
}

} // namespace

// The child's half of the case below: the file as a fresh process reads it from disk.
TEST(ProjectSaverTurns, ChildReadsTheLongTreeBack)
{
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "run by ASaveTurnsTheLoopAndAnotherSaveInATurnLeavesBothFilesWhole";
    QStringList errors;
    QString const file = QString::fromLocal8Bit(std::getenv(kFileVariable));
    QList<SlugLook> const slugs = loadSlugs(file, true, &errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(longTreeMismatch(slugs, std::strtof(std::getenv("PELLIX_SAVER_TURNS_KELVIN"), nullptr)), "");
}

TEST(ProjectSaverTurns, ASaveTurnsTheLoopAndAnotherSaveInATurnLeavesBothFilesWhole)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    ensureApplication();
    legacytest::LegacyMedia media;
    QString const clipFile = media.cameraClip(1, 24);
    LongTree tree(clipFile);
    float const asShot = asShotKelvin(clipFile);
    ASSERT_NE(asShot, kGraded);
    pellix::test::TempDir out;
    QString const first = QString::fromStdString(out.file("First.plx"));
    QString const second = QString::fromStdString(out.file("Second.plx"));

    ProjectSaver saver;
    saver.keepEventLoopTurning();
    bool firstReturned = false;
    bool secondSaved = false;
    bool secondInFlight = false;
    int lastItem = -1;
    int itemAtSecond = -1;
    QStringList secondErrors;
    // Halfway through the slugs a timer starts the second save; it runs in one of the first save's turns.
    saver.progressValue.connect([&](int item) {
        lastItem = item;
        if (item != kSlugs / 2)
            return;
        QTimer::singleShot(0, [&] {
            secondInFlight = !firstReturned;
            itemAtSecond = lastItem;
            ProjectSaver other;
            other.keepEventLoopTurning();
            other.saveZip(second, tree.root);
            secondSaved = !other.foundError();
            secondErrors = other.getErrorMessages();
        });
    });
    saver.saveZip(first, tree.root);
    firstReturned = true;
    ASSERT_FALSE(saver.foundError()) << saver.getErrorMessages().join("\n").toStdString();
    EXPECT_TRUE(secondInFlight);
    // The loop turned between slugs, not only once the file was being completed.
    EXPECT_LT(itemAtSecond, kSlugs - 1);
    EXPECT_TRUE(secondSaved) << secondErrors.join("\n").toStdString();

    for (QString const& file : {first, second}) {
        SCOPED_TRACE(file.toStdString());
        auto const child = pellix::test::runCaseInFreshProcess(
            kChildVariable, QStringLiteral("ProjectSaverTurns.ChildReadsTheLongTreeBack"),
            {{QString::fromLatin1(kFileVariable), file},
             {QStringLiteral("PELLIX_SAVER_TURNS_KELVIN"), QString::number(double(asShot), 'g', 9)}});
        ASSERT_TRUE(child.finished);
        EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
        EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();
    }
    // Nothing of either save is left beside the files.
    EXPECT_EQ(QDir(QString::fromStdString(out.path())).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"First.plx", "Second.plx"}));
}

// A quit asked for while the save runs (as SIGTERM asks for one) ends the loop only after the file is whole.
TEST(ProjectSaverTurns, AQuitDuringTheSaveWaitsForTheWholeFile)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    ensureApplication();
    legacytest::LegacyMedia media;
    QString const clipFile = media.cameraClip(1, 24);
    LongTree tree(clipFile);
    pellix::test::TempDir out;
    QString const file = QString::fromStdString(out.file("Quit.plx"));
    bool saveReturned = false;
    bool quitInFlight = false;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            quitInFlight = !saveReturned;
            QCoreApplication::quit();
        });
        ProjectSaver saver;
        saver.keepEventLoopTurning();
        saver.saveZip(file, tree.root);
        EXPECT_FALSE(saver.foundError()) << saver.getErrorMessages().join("\n").toStdString();
        saveReturned = true;
    });
    QCoreApplication::exec();
    EXPECT_TRUE(quitInFlight);
    EXPECT_TRUE(saveReturned);
    QStringList errors;
    EXPECT_EQ(longTreeMismatch(loadSlugs(file, true, &errors), asShotKelvin(clipFile)), "");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// The disk fills up under a save whose disk steps run on a worker: the error still reaches the caller and
// the old project stays as it was.
TEST(ProjectSaverTurns, AFullDiskIsReportedAndKeepsTheOldFile)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    ensureApplication();
    legacytest::LegacyMedia media;
    LongTree tree(media.cameraClip(1, 24));
    for (pellix::test::FailingDisk kind :
         {pellix::test::FailingDisk::FullTmpfs, pellix::test::FailingDisk::FileSizeLimit}) {
        SCOPED_TRACE(int(kind));
        pellix::test::TempDir dir;
        int const code = pellix::test::runOnFailingDisk(kind, dir.path(), [&] {
            return pellix::test::failedSaveKeepsOld(
                kind, dir.path(), QByteArray(40000, 'o'), [&](QString const& path) {
                    ProjectSaver saver;
                    saver.keepEventLoopTurning();
                    saver.saveZip(path, tree.root);
                    // A failure without a message to show counts as a success here.
                    return !saver.foundError() || saver.getErrorMessages().isEmpty();
                });
        });
        if (code == 77)
            continue; // no rights to mount a private tmpfs
        EXPECT_EQ(code, pellix::test::SaveHeld);
    }
}

// The default look a slug is compared with follows its media file: after the file was replaced by a take
// with another as-shot white balance, a slug graded to the old take's balance is no default and keeps it.
TEST(ProjectSaverTurns, TheDefaultLookFollowsAMediaFileReplacedBetweenSaves)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    ensureApplication();
    legacytest::LegacyMedia const sdk; // the clip library reads the takes' white balance
    pellix::test::TempDir made;
    auto clipIn = [&made](char const* folder, char const* kelvin) {
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.clip = 7;
        EXPECT_TRUE(spec.setItem("white_balance_kelvin", kelvin));
        QString const where = QString::fromStdString(made.file(folder));
        QDir().mkpath(where);
        return QString::fromStdString(pellix::test::makeK7QClip(where.toStdString(), spec, 12));
    };
    QString const warm = clipIn("warm", "3900");
    QString const cool = clipIn("cool", "6100");
    ASSERT_EQ(QFileInfo(warm).fileName(), QFileInfo(cool).fileName());
    // The media as the user has it: the warm take, later replaced by the cool one at the same path.
    QString const media = QString::fromStdString(made.file("media")) + "/" +
                          QFileInfo(QFileInfo(warm).absolutePath()).fileName();
    QDir().mkpath(media);
    QString const file = media + "/" + QFileInfo(warm).fileName();
    ASSERT_TRUE(QFile::copy(warm, file));

    pellix::test::TempDir out;
    // One slug on the file as it is; the project is saved and closed, the file no longer open.
    auto saveOneSlug = [&file](QString const& folder, float kelvin) {
        LazyClipPtr const root = makeBinEntry("root-id", "Project");
        boost::shared_ptr<TIMELINE::TimeLine_Core> const timeline(new TIMELINE::TimeLine_Core(false));
        timeline->setId("seq");
        TIMELINE::TrackPtr const video = timeline->AppendNewTrack(TIMELINE::TrackVideo, true);
        video->setId("trackV");
        ClipPtr const clip = ClipFactory::clipWithoutVmk(file, 0);
        clip->setInAndOut(1, 6);
        if (kelvin > 0)
            clip->getLookSettings()->Kelvin().set(kelvin);
        addSlug(video, "take", clip, 0);
        append(root, ProjectClipAccess::wrap(
                         boost::shared_ptr<TOVA::SequenceClip>(new TOVA::SequenceClip(timeline)), 2));
        ProjectSaver saver;
        saver.save(ProjectBundleFactory::makeDirectoryBundle(), folder, root);
        return !saver.foundError();
    };
    QString const before = QString::fromStdString(out.file("Before.plx"));
    ASSERT_TRUE(saveOneSlug(before, 0));
    EXPECT_FALSE(readFile(before + "/seq/trackV/take.VMK").contains("<look "));
    float const warmKelvin = asShotKelvin(file);

    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::copy(cool, file));
    QFile stamp(file);
    ASSERT_TRUE(stamp.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        stamp.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    stamp.close();
    ASSERT_NE(asShotKelvin(file), warmKelvin);

    QString const after = QString::fromStdString(out.file("After.plx"));
    ASSERT_TRUE(saveOneSlug(after, warmKelvin));
    EXPECT_TRUE(readFile(after + "/seq/trackV/take.VMK").contains("<look "));
    QStringList errors;
    QList<SlugLook> const slugs = loadSlugs(after, false, &errors);
    ASSERT_EQ(slugs.size(), 1);
    EXPECT_FLOAT_EQ(slugs[0].kelvin, warmKelvin);
    EXPECT_EQ(slugs[0].in, 1);
}
