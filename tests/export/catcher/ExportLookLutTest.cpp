// A timeline export, as the window's export panel hands it to the job catcher, of a clip whose look names a
// creative LUT that can no longer be read (the grading panel shows it "(cannot be read)"): the job ends with
// an error naming the clip, the file and why, and writes no frame; a LUT switched off renders.
#include "TimelineExportSupport.h"
#include "support/ActAtLogLine.h"
#include "support/FfmpegSamples.h"
#include "support/SidecarAutoSaveOn.h"

#include "clip/ClipFactory.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/K7QClip.h"
#include "core/LogSink.h"
#include "core/Logger.h"
#include "decode/ZarnImage.h"
#include "decode/sdk/LutFunctions.h"
#include "effects/ZarnEffectProperty.h"
#include "effects/ZarnImageEffectFactory.h"
#include "effects/ZarnImageEffectStack.h"
#include "frames/FrameRequest.h"
#include "frames/TovaZarnImage.h"
#include "look/ClipLookSettings.h"
#include "look/K7QClipLookSettings.h"
#include "timeline/SharedTimelineContext.h"
#include "timeline/TimeLine_Core.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <cstdio>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace catchertest;

namespace {

constexpr char kSwapCube[] = "LUT_3D_SIZE 2\n0 0 0\n0 0 1\n0 1 0\n0 1 1\n1 0 0\n1 0 1\n1 1 0\n1 1 1\n";

class ExportLookLutTest : public CatcherTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sdkReady());
        pellix::test::startSharedTimelineContext();
        clip = generatedClip();
        ASSERT_TRUE(clip);
        clip->setInAndOut(0, 0);
    }

    QString write(QString const& name, QByteArray const& bytes) const
    {
        QString const path = folder(QStringLiteral("luts")) + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // What the file's later time says: another program wrote it after it was read.
    static void laterTime(QString const& path, int seconds)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(seconds),
                                     QFileDevice::FileModificationTime));
    }

    // The clip's look saved with a good creative LUT, then naming `file` (on or off), read back as a
    // project or sidecar brings it back.
    void lookNaming(QString const& file, bool enabled)
    {
        auto const look = clip->getLookSettings();
        void* const lut =
            K7QSDK::Load3DLut(write(QStringLiteral("good.cube"), kSwapCube).toUtf8().constData(), nullptr);
        ASSERT_NE(lut, nullptr);
        look->CreativeLUT().set(lut);
        look->EnableCreativeLUT().set(true);
        QString const saved = folder(QStringLiteral("looks")) + QStringLiteral("/saved.VMK");
        ASSERT_TRUE(clip->saveToVmk(saved)) << clip->getVmkErrorMessage().toStdString();
        QFile in(saved);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(in.readAll());
        in.close();
        QRegularExpression const named(QStringLiteral("lut_path=\"[^\"]*\""));
        ASSERT_TRUE(text.contains(named)) << text.toStdString();
        text.replace(named, QStringLiteral("lut_path=\"%1\"").arg(file));
        if (!enabled)
            text.replace(QStringLiteral("lut_enabled=\"true\""), QStringLiteral("lut_enabled=\"false\""));
        QString const path = folder(QStringLiteral("looks")) + QStringLiteral("/look%1.VMK").arg(++looks);
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
        out.close();
        ASSERT_TRUE(clip->loadVmk(path)) << clip->getVmkErrorMessage().toStdString();
    }

    // The timeline of the clip (or of `other`) exported as a 16-bit TIFF into a folder of the name: the job
    // after its run.
    boost::shared_ptr<ExportJobTimeLine> exportInto(QString const& out,
                                                    boost::shared_ptr<TOVA::Clip> const& other = nullptr)
    {
        ExportPresetPtr const preset = presetOf(ExportFormat::TIFF, 0, out + QLatin1Char('/'));
        ExportFormat& format = *preset->formats.first();
        format.width = 64;
        format.height = 32;
        format.pixelType = unsigned(ZarnImage::RGB16I);
        auto const description = timelineDescription(preset, {other ? other : clip});
        description->name = filename(QStringLiteral("shot"), out + QLatin1Char('/'));
        catcher.exportJobs(description);
        auto const job = timelineJob(jobs.size() - 1);
        if (job)
            runJob(*job);
        return job;
    }

    // The clip's first frame as the viewer asks for it, its LUT tables through the table cache; null when
    // it was not made.
    QImage viewerFrame() const
    {
        std::vector<TOVA::frame_type> outputs(1);
        outputs[0].pixelType = ZarnImage::RGB16I;
        outputs[0].width = 64;
        outputs[0].height = 32;
        TOVA::frame_spec const spec(TOVA::ModeCustom, outputs, TOVA::RequestViewer, nullptr, 0, false, true,
                                    false, false, false, true, Effect::ResizeFilter::Type(6), Export3dMode(0),
                                    false, false, false, nullptr);
        auto const timeline = boost::make_shared<TIMELINE::TimeLine_Core>(clip, true);
        TOVA::Frame const frame = TIMELINE::frame_t(spec, timeline, 0).getFittedFrame();
        return frame.image && frame.image->isDecodeOk() ? frame.image->toQImage() : QImage();
    }

    boost::shared_ptr<TOVA::K7QClip> clip;
    int looks = 0;
};

} // namespace

TEST_F(ExportLookLutTest, AnExportWhoseLookLutCannotBeReadEndsWithErrorNamingTheClipTheFileAndWhy)
{
    QString const missing = folder(QStringLiteral("luts")) + QStringLiteral("/gone.cube");
    QString const cut = write(QStringLiteral("cut.cube"), QByteArray(kSwapCube).left(26));
    struct Case
    {
        char const* what;
        QString file;
        QString reason;
    } const cases[] = {
        {"missing", missing, QStringLiteral("the file does not exist")},
        {"cut short", cut, QStringLiteral("it holds 2 of the 8 entries")},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        lookNaming(c.file, true);
        // What the grading panel shows as "(cannot be read)".
        auto const raw = boost::dynamic_pointer_cast<K7QClipLookSettings>(clip->getLookSettings());
        ASSERT_TRUE(raw);
        EXPECT_EQ(raw->unreadCreativeLut().path, c.file);
        QString const out = folder(QStringLiteral("out-") + QLatin1String(c.what));
        auto const job = exportInto(out);
        ASSERT_TRUE(job);
        EXPECT_EQ(job->getStatus(), BatchJob::FinishedWithError);
        QString const said = job->getDescription();
        EXPECT_TRUE(said.contains(QStringLiteral("the look of %1 cannot be applied").arg(clip->base_name())))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("its creative LUT %1 cannot be read: ").arg(c.file)))
            << said.toStdString();
        EXPECT_TRUE(said.contains(c.reason)) << said.toStdString();
        EXPECT_EQ(BatchJob::statusText(job->getStatus()), QStringLiteral("Finished with Error"));
        EXPECT_TRUE(filesBelow(out, QStringLiteral("*")).isEmpty())
            << filesBelow(out, "*").join(' ').toStdString();
    }

    // LUT effects of the look's stack: one whose file is gone, or that the render's reader refuses, fails
    // the job; one the render reads does not.
    lookNaming(missing, false);
    QString const oneD = write(QStringLiteral("ramp.cube"), "LUT_1D_SIZE 2\n0 0 0\n1 1 1\n");
    QString const csv = write(QStringLiteral("ramp.csv"), "0,0,0\n1,1,1\n");
    QString const notLut = write(QStringLiteral("notes.txt"), "Day 3: reshoot the wide.\n");
    QString const damaged =
        write(QStringLiteral("damaged.spi3d"), "SPILUT 1.0\n3 3\n2 2 2\n0 0 0 0 0 0\n1 0 0 one 0 0\n");
    // Tables the colour library reads as it stands and renders wrong: a NaN entry, a domain of no width.
    QString nanSpi = "SPILUT 1.0\n3 3\n2 2 2\n";
    for (int i = 0; i < 8; ++i)
        nanSpi += QStringLiteral("%1 %2 %3 %4 %2 %3\n")
                      .arg(i & 1)
                      .arg(i >> 1 & 1)
                      .arg(i >> 2)
                      .arg(i & 1 ? QStringLiteral("nan") : QStringLiteral("0"));
    QString const nanTable = write(QStringLiteral("nan.spi3d"), nanSpi.toLatin1());
    QString const flat =
        write(QStringLiteral("flat.spi1d"), "Version 1\nFrom 0.5 0.5\nLength 2\nComponents 1\n{\n0\n1\n}\n");
    struct EffectCase
    {
        char const* what;
        char const* classId;
        QString file;
        QString said; // empty: the export finishes
    } const effects[] = {
        {"a 3D LUT effect on a .spi3d holding a NaN", "com.zarn.effect.lut3d", nanTable,
         QStringLiteral(
             "its 3D LUT effect %1 cannot be read: its 3D table holds a NaN at the red, green, blue "
             "point 1 0 0")
             .arg(nanTable)},
        {"a 3D LUT effect on a .spi1d of a domain of no width", "com.zarn.effect.lut3d", flat,
         QStringLiteral("its 3D LUT effect %1 cannot be read: its input domain has no width").arg(flat)},
        {"a 3D LUT effect whose file is gone", "com.zarn.effect.lut3d", missing,
         QStringLiteral("its 3D LUT effect %1 cannot be read: the file does not exist").arg(missing)},
        {"a 3D LUT effect whose cube is cut short", "com.zarn.effect.lut3d", cut,
         QStringLiteral("its 3D LUT effect %1 cannot be read: it holds 2 of the 8 entries").arg(cut)},
        {"a 1D LUT effect whose file is gone", "com.zarn.effect.lut1d", missing,
         QStringLiteral("its 1D LUT effect %1 cannot be read: the file does not exist").arg(missing)},
        {"a 1D LUT effect whose file is there", "com.zarn.effect.lut1d", oneD, QString()},
        {"a 1D LUT effect on a .csv", "com.zarn.effect.lut1d", csv,
         QStringLiteral("its 1D LUT effect %1 cannot be read: Unsupported file type").arg(csv)},
        {"a 1D LUT effect on notes", "com.zarn.effect.lut1d", notLut,
         QStringLiteral("its 1D LUT effect %1 cannot be read: ").arg(notLut)},
        {"a 3D LUT effect on a damaged .spi3d", "com.zarn.effect.lut3d", damaged,
         QStringLiteral("its 3D LUT effect %1 cannot be read: no 3D LUT format it may be in reads it")
             .arg(damaged)},
    };
    boost::shared_ptr<ZarnImageEffect> effect;
    for (EffectCase const& c : effects) {
        SCOPED_TRACE(c.what);
        clip->getLookSettings()->getEffectStack()->clearEffects();
        effect = ZarnImageEffectFactory::createImageEffect(QString::fromLatin1(c.classId));
        ASSERT_TRUE(effect);
        for (auto const& property : effect->getProperties())
            if (property->getKeyName() == QLatin1String("lut_path"))
                property->setValue(c.file);
        effect->setEnabled(true);
        clip->getLookSettings()->getEffectStack()->addEffect(effect);
        QString const out = folder(QStringLiteral("out-effect%1").arg(&c - effects));
        auto const job = exportInto(out);
        ASSERT_TRUE(job);
        if (c.said.isEmpty()) {
            EXPECT_EQ(job->getStatus(), BatchJob::Finished) << job->getDescription().toStdString();
            continue;
        }
        EXPECT_EQ(job->getStatus(), BatchJob::FinishedWithError);
        EXPECT_TRUE(job->getDescription().contains(c.said)) << job->getDescription().toStdString();
        EXPECT_TRUE(filesBelow(out, QStringLiteral("*")).isEmpty());
    }
    clip->getLookSettings()->getEffectStack()->clearEffects();
    effect = ZarnImageEffectFactory::createImageEffect(QStringLiteral("com.zarn.effect.lut3d"));
    ASSERT_TRUE(effect);
    for (auto const& property : effect->getProperties())
        if (property->getKeyName() == QLatin1String("lut_path"))
            property->setValue(missing);
    clip->getLookSettings()->getEffectStack()->addEffect(effect);
    // Switched off, neither is a failure.
    effect->setEnabled(false);
    QString const out = folder(QStringLiteral("out-off"));
    auto const job = exportInto(out);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->getStatus(), BatchJob::Finished) << job->getDescription().toStdString();
    EXPECT_EQ(filesBelow(out, QStringLiteral("*.tif")).size(), 1);
}

namespace {

// LUT effects of the kinds naming the files, in order, the whole of the clip's look's stack.
void useLutEffects(TOVA::Clip& clip, std::vector<std::pair<char const*, QString>> const& effects)
{
    clip.getLookSettings()->getEffectStack()->clearEffects();
    for (auto const& [classId, file] : effects) {
        auto const effect = ZarnImageEffectFactory::createImageEffect(QString::fromLatin1(classId));
        ASSERT_TRUE(effect);
        for (auto const& property : effect->getProperties())
            if (property->getKeyName() == QLatin1String("lut_path"))
                property->setValue(file);
        effect->setEnabled(true);
        clip.getLookSettings()->getEffectStack()->addEffect(effect);
    }
}

// A LUT effect of the kind naming the file, alone on the clip's look.
void useLutEffect(TOVA::Clip& clip, char const* classId, QString const& file)
{
    useLutEffects(clip, {{classId, file}});
}

// Tables of either kind that give pictures apart from each other and from none.
struct LutKind
{
    char const* what;
    char const* classId;
    QByteArray first;
    QByteArray second;
};

std::vector<LutKind> lutKinds()
{
    return {{"3D", "com.zarn.effect.lut3d", kSwapCube,
             "LUT_3D_SIZE 2\n0 0 0\n0.5 0 0\n0 1 0\n0.5 1 0\n0 0 1\n0.5 0 1\n0 1 1\n0.5 1 1\n"},
            {"1D", "com.zarn.effect.lut1d", "LUT_1D_SIZE 2\n1 1 1\n0 0 0\n",
             "LUT_1D_SIZE 2\n0 0 0\n0.5 0.5 0.5\n"}};
}

QByteArray frameComplete(int frame)
{
    return "Export Job frame complete. " + QByteArray::number(frame) + " ";
}

// Each frame's digest of the TIFF sequence in the folder, as ffmpeg's framemd5 gives them, in frame order.
QStringList frameDigests(QString const& folder)
{
    return pellix::test::ffmpegFrameDigests(folder + QStringLiteral("/*.tif"));
}

} // namespace

// A show LUT replaced by another moved over its name between two exports of one session: the second export
// renders the new table, as an export of a look naming a copy of the new file does, not the table the first
// export read.
TEST_F(ExportLookLutTest, ALutFileReplacedBetweenTwoExportsOfOneSessionIsReadAgain)
{
    for (LutKind const& kind : lutKinds()) {
        SCOPED_TRACE(kind.what);
        QString const show = write(QStringLiteral("show-%1.cube").arg(kind.what), kind.first);
        useLutEffect(*clip, kind.classId, show);
        QString const out = folder(QStringLiteral("first-%1").arg(kind.what));
        ASSERT_EQ(exportInto(out)->getStatus(), BatchJob::Finished);
        std::vector<float> const first = pellix::test::ffmpegFrameSamples(filesBelow(out, "*.tif").value(0));

        QString const revised = write(QStringLiteral("revised-%1.cube").arg(kind.what), kind.second);
        QString const copy = write(QStringLiteral("copy-%1.cube").arg(kind.what), kind.second);
        ASSERT_TRUE(QFile::remove(show));
        ASSERT_TRUE(QFile::rename(revised, show));
        QString const again = folder(QStringLiteral("second-%1").arg(kind.what));
        ASSERT_EQ(exportInto(again)->getStatus(), BatchJob::Finished);
        std::vector<float> const second =
            pellix::test::ffmpegFrameSamples(filesBelow(again, "*.tif").value(0));

        useLutEffect(*clip, kind.classId, copy);
        QString const fresh = folder(QStringLiteral("fresh-%1").arg(kind.what));
        ASSERT_EQ(exportInto(fresh)->getStatus(), BatchJob::Finished);
        std::vector<float> const reference =
            pellix::test::ffmpegFrameSamples(filesBelow(fresh, "*.tif").value(0));
        ASSERT_GT(pellix::test::sampleDifference(reference, first).mean, 0.01) << "the two tables look alike";
        EXPECT_EQ(pellix::test::sampleDifference(second, reference).worst, 0.0);
    }
}

// The viewer shows a LUT file revised in place or replaced by another moved over its name, also for a frame
// it has shown and keeps decoded, as it shows a copy of the new file.
TEST_F(ExportLookLutTest, TheViewerShowsARevisedLutFileForAFrameItKeepsDecoded)
{
    for (LutKind const& kind : lutKinds()) {
        SCOPED_TRACE(kind.what);
        useLutEffect(*clip, kind.classId,
                     write(QStringLiteral("viewer-copy-%1.cube").arg(kind.what), kind.second));
        QImage const reference = viewerFrame();
        ASSERT_FALSE(reference.isNull());
        QString const show = write(QStringLiteral("viewer-show-%1.cube").arg(kind.what), kind.first);
        useLutEffect(*clip, kind.classId, show);
        QImage const first = viewerFrame();
        ASSERT_NE(first, reference) << "the two tables look alike";
        QFile in(show);
        ASSERT_TRUE(in.open(QIODevice::WriteOnly | QIODevice::Truncate));
        in.write(kind.second);
        in.close();
        EXPECT_EQ(viewerFrame(), reference) << "revised in place";
        write(QStringLiteral("viewer-other-%1.cube").arg(kind.what), kind.first);
        ASSERT_EQ(std::rename(QFile::encodeName(folder(QStringLiteral("luts")) +
                                                QStringLiteral("/viewer-other-%1.cube").arg(kind.what))
                                  .constData(),
                              QFile::encodeName(show).constData()),
                  0);
        EXPECT_EQ(viewerFrame(), first) << "replaced by another";
    }
}

// A creative LUT revised in place, then replaced by another file moved over its name, is read again for the
// viewer's frame and the next export, as a look naming a copy of the new file gives them; the look keeps its
// settings and names the same file.
TEST_F(ExportLookLutTest, ACreativeLutRevisedOnDiskIsReadAgainForTheViewerAndTheNextExport)
{
    constexpr char kIdentityCube[] =
        "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
    auto const look = boost::dynamic_pointer_cast<K7QClipLookSettings>(clip->getLookSettings());
    ASSERT_TRUE(look);
    look->EnableCreativeLUT().set(true);
    auto const exported = [this](QString const& name) {
        QString const out = folder(name);
        auto const job = exportInto(out);
        EXPECT_TRUE(job && job->getStatus() == BatchJob::Finished) << name.toStdString();
        return pellix::test::ffmpegFrameSamples(filesBelow(out, "*.tif").value(0));
    };

    look->setCreativeLutPath(write(QStringLiteral("creative-copy.cube"), kSwapCube));
    // An export sets the clip's size for its frames: the viewer's frames are all taken after one.
    std::vector<float> const swappedSamples = exported(QStringLiteral("creative-reference"));
    QImage const swapped = viewerFrame();
    QString const show = write(QStringLiteral("creative-show.cube"), kIdentityCube);
    look->setCreativeLutPath(show);
    QImage const plain = viewerFrame();
    ASSERT_FALSE(plain.isNull());
    ASSERT_NE(plain, swapped) << "the two tables look alike";
    std::vector<float> const plainSamples = exported(QStringLiteral("creative-first"));
    EXPECT_FALSE(clip->rereadChangedCreativeLut()) << "nothing changed";
    QByteArray const settings = QByteArray(reinterpret_cast<char const*>(look->getIps()), 16);

    // The export reads it again on its own, and the viewer then has the table it read.
    write(QStringLiteral("creative-show.cube"), kSwapCube);
    laterTime(show, 10);
    EXPECT_EQ(
        pellix::test::sampleDifference(exported(QStringLiteral("creative-revised")), swappedSamples).worst,
        0.0);
    EXPECT_EQ(look->getCreativeLutPath(), show);
    EXPECT_TRUE(look->getCreativeLutEnabled());
    EXPECT_EQ(QByteArray(reinterpret_cast<char const*>(look->getIps()), 16), settings);
    EXPECT_EQ(viewerFrame(), swapped) << "revised in place";
    EXPECT_FALSE(clip->rereadChangedCreativeLut()) << "read once";

    QString const other = write(QStringLiteral("creative-other.cube"), kIdentityCube);
    laterTime(other, 20);
    ASSERT_EQ(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(show).constData()), 0);
    EXPECT_TRUE(clip->rereadChangedCreativeLut());
    EXPECT_EQ(viewerFrame(), plain) << "replaced by another";
    EXPECT_EQ(
        pellix::test::sampleDifference(exported(QStringLiteral("creative-replaced")), plainSamples).worst,
        0.0);

    // Each way another program leaves the file unreadable drops its table: the look names it as a LUT it
    // cannot read, and the next export ends saying why, as for one missing when the look took it. Once it
    // reads again its table is read again, for the viewer and the export.
    QString const away = show + QStringLiteral(".away");
    struct Lost
    {
        char const* what;
        std::function<void()> make;
        std::function<void()> undo;
        QString reason;
    } const ways[] = {
        {"cut to a table that does not read",
         [&] { write(QStringLiteral("creative-show.cube"), "LUT_3D_SIZE 2\n0 0\n"); },
         [&] { write(QStringLiteral("creative-show.cube"), kIdentityCube); },
         QStringLiteral("line 2 holds only 2 numbers")},
        {"moved away", [&] { ASSERT_TRUE(QFile::rename(show, away)); },
         [&] { ASSERT_TRUE(QFile::rename(away, show)); }, QStringLiteral("the file does not exist")},
        {"replaced by a folder",
         [&] {
             ASSERT_TRUE(QFile::rename(show, away));
             ASSERT_TRUE(QDir().mkdir(show));
         },
         [&] {
             ASSERT_TRUE(QDir().rmdir(show));
             ASSERT_TRUE(QFile::rename(away, show));
         },
         QStringLiteral("is a folder")},
        {"replaced by a FIFO",
         [&] {
             ASSERT_TRUE(QFile::rename(show, away));
             ASSERT_EQ(::mkfifo(QFile::encodeName(show).constData(), 0600), 0);
         },
         [&] {
             ASSERT_TRUE(QFile::remove(show));
             ASSERT_TRUE(QFile::rename(away, show));
         },
         QStringLiteral("FIFO")},
    };
    // Unreadable by its mode is no row: these tests run as root, whom no mode keeps from a file.
    int turn = 3;
    for (Lost const& lost : ways) {
        SCOPED_TRACE(lost.what);
        ASSERT_NO_FATAL_FAILURE(lost.make());
        if (QFileInfo(show).isFile())
            laterTime(show, 10 * ++turn);
        EXPECT_TRUE(clip->rereadChangedCreativeLut());
        EXPECT_TRUE(look->getCreativeLutPath().isEmpty()) << "the old table is still applied";
        EXPECT_EQ(look->unreadCreativeLut().path, show);
        EXPECT_TRUE(look->getCreativeLutEnabled());
        QString const out = folder(QStringLiteral("creative-lost%1").arg(turn));
        auto const job = exportInto(out);
        ASSERT_TRUE(job);
        EXPECT_EQ(job->getStatus(), BatchJob::FinishedWithError);
        QString const said = job->getDescription();
        EXPECT_TRUE(said.contains(QStringLiteral("its creative LUT %1 cannot be read: ").arg(show)))
            << said.toStdString();
        EXPECT_TRUE(said.contains(lost.reason)) << said.toStdString();
        EXPECT_TRUE(filesBelow(out, QStringLiteral("*")).isEmpty());

        ASSERT_NO_FATAL_FAILURE(lost.undo());
        laterTime(show, 10 * ++turn);
        EXPECT_TRUE(clip->rereadChangedCreativeLut()) << "restored";
        EXPECT_EQ(look->getCreativeLutPath(), show);
        EXPECT_TRUE(look->unreadCreativeLut().isEmpty());
        EXPECT_EQ(viewerFrame(), plain);
        EXPECT_EQ(pellix::test::sampleDifference(exported(QStringLiteral("creative-back%1").arg(turn)),
                                                 plainSamples)
                      .worst,
                  0.0);
    }
}

// The window's exports render copies of their clips. A creative LUT revised in place while its clip is not
// shown is read for the export of a copy made after it, as a look naming a copy of the new file gives it.
// Read again for the clip itself, as the viewer does once it shows the clip, the clip's sidecar follows:
// the copy of the old table it kept beside the clip is no longer what the clip applies, and a clip read
// from the sidecar afterwards exports the new table. A file grown past the size a first read takes is not
// read again either: the look names it as a LUT it cannot read, and the export ends saying why.
TEST_F(ExportLookLutTest, ACreativeLutRevisedWhileItsClipIsNotShownIsWhatItsExportsAndItsSidecarHave)
{
    pellix::test::SidecarAutoSaveOn autoSave;
    constexpr char kIdentityCube[] =
        "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
    auto const look = boost::dynamic_pointer_cast<K7QClipLookSettings>(clip->getLookSettings());
    ASSERT_TRUE(look);
    look->EnableCreativeLUT().set(true);
    auto const samplesOf = [this](QString const& name, boost::shared_ptr<TOVA::Clip> const& of) {
        QString const out = folder(name);
        auto const job = exportInto(out, of);
        EXPECT_TRUE(job && job->getStatus() == BatchJob::Finished)
            << name.toStdString() << ": " << (job ? job->getDescription().toStdString() : std::string());
        return pellix::test::ffmpegFrameSamples(filesBelow(out, "*.tif").value(0));
    };
    look->setCreativeLutPath(write(QStringLiteral("creative-copy.cube"), kSwapCube));
    std::vector<float> const swapped = samplesOf(QStringLiteral("creative-reference"), nullptr);
    QString const show = write(QStringLiteral("creative-show.cube"), kIdentityCube);
    look->setCreativeLutPath(show);
    std::vector<float> const plain = samplesOf(QStringLiteral("creative-first"), nullptr);
    ASSERT_GT(pellix::test::sampleDifference(plain, swapped).worst, 0.0) << "the two tables look alike";

    // The clip's own sidecar, as its autosave writes it: the LUT travels beside the clip as a copy.
    clip->setAutoSaveEnabled(true);
    ASSERT_TRUE(autoSave.manager()->isRegistered(clip));
    ASSERT_TRUE(clip->saveToVmk()) << clip->getVmkErrorMessage().toStdString();
    QString const sidecar = clip->getVmkPath(QString());
    auto const sidecarText = [&] {
        QFile in(sidecar);
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
    };
    ASSERT_TRUE(sidecarText().contains(QStringLiteral("lut_path=\"creative-show.cube\"")))
        << sidecarText().toStdString();

    write(QStringLiteral("creative-show.cube"), kSwapCube);
    laterTime(show, 10);
    EXPECT_EQ(pellix::test::sampleDifference(
                  samplesOf(QStringLiteral("creative-copy-of-clip"), clip->copy(false, true)), swapped)
                  .worst,
              0.0);

    EXPECT_TRUE(clip->rereadChangedCreativeLut());
    autoSave.saveWhatIsQueued();
    EXPECT_TRUE(sidecarText().contains(QStringLiteral("lut_path=\"%1\"").arg(show)))
        << sidecarText().toStdString();
    auto const reopened = boost::make_shared<TOVA::K7QClip>(clip->path());
    ASSERT_TRUE(reopened->is_loaded());
    ASSERT_TRUE(reopened->loadVmk()) << reopened->getVmkErrorMessage().toStdString();
    EXPECT_EQ(
        pellix::test::sampleDifference(samplesOf(QStringLiteral("creative-reopened"), reopened), swapped)
            .worst,
        0.0);

    // Grown past 64 MB: nothing of it is read, and the look says it cannot be.
    {
        QFile grown(show);
        ASSERT_TRUE(grown.open(QIODevice::ReadWrite));
        ASSERT_TRUE(grown.resize(65ll * 1024 * 1024));
    }
    laterTime(show, 20);
    EXPECT_TRUE(clip->rereadChangedCreativeLut());
    EXPECT_TRUE(look->getCreativeLutPath().isEmpty());
    EXPECT_EQ(look->unreadCreativeLut().path, show);
    auto const job = exportInto(folder(QStringLiteral("creative-grown")));
    ASSERT_TRUE(job);
    EXPECT_EQ(job->getStatus(), BatchJob::FinishedWithError);
    EXPECT_TRUE(job->getDescription().contains(QStringLiteral("files over 64.0 MB are not read")))
        << job->getDescription().toStdString();
}

// A LUT file moved away while an export runs: every frame has the table checked before the first, as an
// export of a look naming a copy of the file gives them; the export finishes.
TEST_F(ExportLookLutTest, ALutFileMovedAwayDuringAnExportGradesEveryFrame)
{
    JobsClipOptions options;
    options.frames = 24;
    clip = generatedClip(options);
    ASSERT_TRUE(clip);
    clip->setInAndOut(0, 23);
    for (LutKind const& kind : lutKinds()) {
        SCOPED_TRACE(kind.what);
        QString const copy = write(QStringLiteral("copy-%1.cube").arg(kind.what), kind.first);
        useLutEffect(*clip, kind.classId, copy);
        QString const reference = folder(QStringLiteral("reference-%1").arg(kind.what));
        ASSERT_EQ(exportInto(reference)->getStatus(), BatchJob::Finished);

        QString const show = write(QStringLiteral("show-%1.cube").arg(kind.what), kind.first);
        useLutEffect(*clip, kind.classId, show);
        auto const mover = boost::make_shared<pellix::test::ActAtLogLine>(
            frameComplete(2), [show] { return QFile::rename(show, show + QStringLiteral(".moved")); });
        Logger::Instance().addSink(mover);
        QString const out = folder(QStringLiteral("moved-%1").arg(kind.what));
        auto const job = exportInto(out);
        mover->disarm();
        ASSERT_TRUE(mover->done());
        ASSERT_TRUE(job);
        EXPECT_EQ(job->getStatus(), BatchJob::Finished) << job->getDescription().toStdString();
        ASSERT_EQ(filesBelow(out, "*.tif").size(), 24);
        QStringList const frames = frameDigests(out);
        ASSERT_EQ(frames.size(), 24);
        EXPECT_EQ(frames, frameDigests(reference));
    }
}

namespace {

// What becomes of a LUT file while an export runs, at the line the export logs.
struct FileChange
{
    char const* what;
    QByteArray line;
    enum
    {
        RewrittenInPlace,
        ReplacedByAnother,
        Removed
    } how;
};

bool change(FileChange const& c, QString const& file, QByteArray const& bytes)
{
    if (c.how == FileChange::Removed)
        return QFile::remove(file);
    QString const written = c.how == FileChange::RewrittenInPlace ? file : file + QStringLiteral(".new");
    QFile out(written);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        return false;
    out.close();
    return written == file ||
           std::rename(QFile::encodeName(written).constData(), QFile::encodeName(file).constData()) == 0;
}

} // namespace

// A LUT file rewritten in place, or replaced by another moved over its name, after the fourth frame of an
// export: every frame has the table the check before the first read, as an export of a copy of the old file
// gives them, for a 3D, a 1D and a second 3D LUT effect chained to a first; an export after it gives the new
// file's. A file revised after the viewer read it and removed before the first frame: the frames have the
// table the check read, not the one the viewer left in the table cache, and an export after it fails.
TEST_F(ExportLookLutTest, ALutFileRewrittenDuringAnExportGivesEveryFrameTheTableChecked)
{
    JobsClipOptions options;
    options.frames = 24;
    clip = generatedClip(options);
    ASSERT_TRUE(clip);
    clip->setInAndOut(0, 23);
    QString const fixed = write(QStringLiteral("fixed.cube"), lutKinds()[0].second);
    struct Look
    {
        char const* what;
        char const* classId;
        QByteArray first;
        QByteArray second;
        bool chained; // after a 3D LUT effect of its own file
    };
    std::vector<Look> looks;
    for (LutKind const& kind : lutKinds())
        looks.push_back({kind.what, kind.classId, kind.first, kind.second, false});
    looks.push_back({"chained 3D", "com.zarn.effect.lut3d", lutKinds()[0].first, kSwapCube, true});
    looks.back().second = "LUT_3D_SIZE 2\n0 0 0\n0 0 0.5\n0 1 0\n0 1 0.5\n1 0 0\n1 0 0.5\n1 1 0\n1 1 0.5\n";
    FileChange const changes[] = {
        {"rewritten in place", frameComplete(3), FileChange::RewrittenInPlace},
        {"replaced by another", frameComplete(3), FileChange::ReplacedByAnother},
        {"revised after the viewer read it, removed before the first frame",
         "Export Job: Starting Frame: 0\r\n", FileChange::Removed},
    };
    int run = 0;
    for (Look const& look : looks) {
        SCOPED_TRACE(look.what);
        auto const useLook = [&](QString const& file) {
            if (look.chained)
                useLutEffects(*clip, {{"com.zarn.effect.lut3d", fixed}, {look.classId, file}});
            else
                useLutEffect(*clip, look.classId, file);
        };
        // The frames of each table, through a copy no one changes.
        QStringList references[2];
        for (int which : {0, 1}) {
            useLook(write(QStringLiteral("copy%1-%2.cube").arg(which).arg(run),
                          which ? look.second : look.first));
            QString const out = folder(QStringLiteral("reference%1-%2").arg(which).arg(run));
            ASSERT_EQ(exportInto(out)->getStatus(), BatchJob::Finished);
            references[which] = frameDigests(out);
            ASSERT_EQ(references[which].size(), 24);
        }
        ASSERT_NE(references[0].first(), references[1].first()) << "the two tables look alike";

        for (FileChange const& c : changes) {
            SCOPED_TRACE(c.what);
            ++run;
            QString const show = write(QStringLiteral("show-%1.cube").arg(run), look.first);
            useLook(show);
            // The table cache as the viewer leaves it once it has shown the look, then the file revised.
            bool const removed = c.how == FileChange::Removed;
            if (removed) {
                ASSERT_FALSE(viewerFrame().isNull());
                write(QStringLiteral("show-%1.cube").arg(run), look.second);
            }
            auto const act = boost::make_shared<pellix::test::ActAtLogLine>(
                c.line, [&c, show, look] { return change(c, show, look.second); });
            Logger::Instance().addSink(act);
            QString const out = folder(QStringLiteral("changed-%1").arg(run));
            auto const job = exportInto(out);
            act->disarm();
            ASSERT_TRUE(act->done());
            ASSERT_TRUE(job);
            EXPECT_EQ(job->getStatus(), BatchJob::Finished) << job->getDescription().toStdString();
            EXPECT_EQ(frameDigests(out), references[removed ? 1 : 0]);

            QString const after = folder(QStringLiteral("after-%1").arg(run));
            auto const next = exportInto(after);
            ASSERT_TRUE(next);
            if (removed) {
                EXPECT_EQ(next->getStatus(), BatchJob::FinishedWithError);
                EXPECT_TRUE(next->getDescription().contains(
                    QStringLiteral("%1 cannot be read: the file does not exist").arg(show)))
                    << next->getDescription().toStdString();
                continue;
            }
            EXPECT_EQ(next->getStatus(), BatchJob::Finished) << next->getDescription().toStdString();
            EXPECT_EQ(frameDigests(after), references[1]);
        }
    }
}

// A creative LUT rewritten after the fourth frame of an export and read again at once for the look, as the
// viewer does when it shows the clip: every frame has the table the check before the first found, as an
// export of a copy of the old file gives them; the export after it gives the new file's.
TEST_F(ExportLookLutTest, ACreativeLutReadAgainDuringAnExportGivesEveryFrameTheTableChecked)
{
    JobsClipOptions options;
    options.frames = 24;
    clip = generatedClip(options);
    ASSERT_TRUE(clip);
    clip->setInAndOut(0, 23);
    auto const look = boost::dynamic_pointer_cast<K7QClipLookSettings>(clip->getLookSettings());
    ASSERT_TRUE(look);
    look->EnableCreativeLUT().set(true);
    QByteArray const tables[2] = {kSwapCube, lutKinds()[0].second};
    QStringList references[2];
    for (int which : {0, 1}) {
        look->setCreativeLutPath(write(QStringLiteral("creative-copy%1.cube").arg(which), tables[which]));
        QString const out = folder(QStringLiteral("creative-reference%1").arg(which));
        ASSERT_EQ(exportInto(out)->getStatus(), BatchJob::Finished);
        references[which] = frameDigests(out);
        ASSERT_EQ(references[which].size(), 24);
    }
    ASSERT_NE(references[0].first(), references[1].first()) << "the two tables look alike";

    QString const show = write(QStringLiteral("creative-show.cube"), tables[0]);
    look->setCreativeLutPath(show);
    bool readAgain = false;
    auto const act = boost::make_shared<pellix::test::ActAtLogLine>(frameComplete(3), [&] {
        QFile out(show);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(tables[1]) != tables[1].size() ||
            !out.setFileTime(QDateTime::currentDateTimeUtc().addSecs(10), QFileDevice::FileModificationTime))
            return false;
        out.close();
        readAgain = clip->rereadChangedCreativeLut();
        return true;
    });
    Logger::Instance().addSink(act);
    QString const out = folder(QStringLiteral("creative-changed"));
    auto const job = exportInto(out);
    act->disarm();
    ASSERT_TRUE(act->done());
    EXPECT_TRUE(readAgain);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->getStatus(), BatchJob::Finished) << job->getDescription().toStdString();
    EXPECT_EQ(frameDigests(out), references[0]);

    QString const after = folder(QStringLiteral("creative-after"));
    ASSERT_EQ(exportInto(after)->getStatus(), BatchJob::Finished);
    EXPECT_EQ(frameDigests(after), references[1]);
}

// The eyes of a pair exported apart from the window's list of clips are one render: a LUT file both eyes'
// looks name, rewritten in place once the left eye's job has run, gives the right eye's job the table the
// left one's check read, as an export of a copy of the old file gives it; an export after it gives the new.
TEST_F(ExportLookLutTest, TheEyesOfAPairExportedApartHaveTheTableTheFirstCheckRead)
{
    JobsClipOptions options;
    options.frames = 4;
    auto const left = generatedClip(options);
    auto const right = generatedClip(options);
    ASSERT_TRUE(left && right);
    auto const pair = boost::make_shared<TOVA::Clip3d>(left, right, 0);
    pair->setInAndOut(0, 3);
    auto const useFile = [&](QString const& file) {
        useLutEffect(*left, "com.zarn.effect.lut3d", file);
        useLutEffect(*right, "com.zarn.effect.lut3d", file);
    };
    // The jobs of both eyes' exports into the folder, as the window's list queues them.
    auto const eyeJobs = [&](QString const& out) {
        ExportPresetPtr const preset = presetOf(ExportFormat::TIFF, 0, out + QLatin1Char('/'));
        ExportFormat& format = *preset->formats.first();
        format.width = 64;
        format.height = 32;
        format.pixelType = unsigned(ZarnImage::RGB16I);
        format.export3dMode = Export3dSeparateEyes;
        auto const list = boost::make_shared<TestClipListDescription>(preset, ClipptrList{pair});
        list->names.insert(left, filename(QStringLiteral("left"), out + QLatin1Char('/')));
        list->names.insert(right, filename(QStringLiteral("right"), out + QLatin1Char('/')));
        jobs.clear();
        catcher.exportJobs(list);
        EXPECT_EQ(jobs.size(), 2u);
        return std::make_pair(timelineJob(0), timelineJob(1));
    };
    auto const eyeDigests = [](QString const& out, char const* eye) {
        return pellix::test::ffmpegFrameDigests(out + QLatin1Char('/') + QLatin1String(eye) +
                                                QStringLiteral("*.tif"));
    };
    auto const exportBoth = [&](QString const& out, std::function<void()> const& between) {
        auto const [leftJob, rightJob] = eyeJobs(out);
        ASSERT_TRUE(leftJob && rightJob);
        runJob(*leftJob);
        between();
        runJob(*rightJob);
        EXPECT_EQ(leftJob->getStatus(), BatchJob::Finished) << leftJob->getDescription().toStdString();
        EXPECT_EQ(rightJob->getStatus(), BatchJob::Finished) << rightJob->getDescription().toStdString();
    };
    QByteArray const second = lutKinds()[0].second;
    QStringList references[2];
    for (int which : {0, 1}) {
        useFile(write(QStringLiteral("eyes-copy%1.cube").arg(which), which ? second : kSwapCube));
        QString const out = folder(QStringLiteral("eyes-reference%1").arg(which));
        exportBoth(out, [] {});
        references[which] = eyeDigests(out, "right");
        ASSERT_EQ(references[which].size(), 4);
        EXPECT_EQ(eyeDigests(out, "left"), references[which]) << "the eyes are alike";
    }
    ASSERT_NE(references[0].first(), references[1].first()) << "the two tables look alike";

    QString const show = write(QStringLiteral("eyes-show.cube"), kSwapCube);
    useFile(show);
    QString const out = folder(QStringLiteral("eyes-rewritten"));
    exportBoth(out, [&] { write(QStringLiteral("eyes-show.cube"), second); });
    EXPECT_EQ(eyeDigests(out, "left"), references[0]);
    EXPECT_EQ(eyeDigests(out, "right"), references[0]);

    QString const after = folder(QStringLiteral("eyes-after"));
    exportBoth(after, [] {});
    EXPECT_EQ(eyeDigests(after, "right"), references[1]);
}

// A clip the window opened with its own sidecar there but not readable carries the look it was shot with:
// its export (of the copy the window hands the job) ends with an error naming the sidecar and why, before
// any frame; once the sidecar reads again and the clip takes it, the export finishes.
TEST_F(ExportLookLutTest, AnExportOfAClipWhoseOwnSidecarDoesNotReadEndsNamingIt)
{
    clip->getLookSettings()->ExposureCompensation().set(-2.0f);
    ASSERT_TRUE(clip->saveToVmk()) << clip->getVmkErrorMessage().toStdString();
    QString const own = clip->getVmkPaths().value(0);
    QByteArray whole;
    {
        QFile file(own);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        whole = file.readAll();
    }
    ASSERT_TRUE(whole.contains("<kelvin type=\"float\" value=\""));
    auto const replaceWith = [&](QByteArray const& bytes) {
        QFile::remove(own);
        QFile file(own);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    // The value of every look's element of the name and type, the one read among them.
    auto const valueOf = [&](QByteArray const& name, QByteArray const& type, QByteArray const& value) {
        QByteArray bytes = whole;
        QByteArray const element = "<" + name + " type=\"" + type + "\" value=\"";
        EXPECT_TRUE(bytes.contains(element)) << element.constData();
        for (int at = bytes.indexOf(element); at >= 0; at = bytes.indexOf(element, at + 1)) {
            int const from = at + element.size();
            bytes.replace(from, bytes.indexOf('"', from) - from, value);
        }
        return bytes;
    };
    auto const kelvinOf = [&](QByteArray const& value) { return valueOf("kelvin", "float", value); };
    QByteArray const path = QFile::encodeName(own);
    struct Damage
    {
        char const* what;
        std::function<void()> make;
        QString reason; // empty: any
    } const damages[] = {
        {"cut in half", [&] { replaceWith(whole.left(whole.size() / 2)); }, QString()},
        {"a link to nothing",
         [&] {
             QFile::remove(own);
             ASSERT_EQ(::symlink((path + ".gone").constData(), path.constData()), 0);
         },
         QStringLiteral("%1 is a symbolic link to %1.gone, which does not exist").arg(own)},
        {"a link to itself",
         [&] {
             QFile::remove(own);
             ASSERT_EQ(::symlink(path.constData(), path.constData()), 0);
         },
         QStringLiteral("%1 is a symbolic link that leads back to itself").arg(own)},
        {"a white balance that is no number", [&] { replaceWith(kelvinOf("nan")); },
         QStringLiteral("The value \"nan\" of kelvin is not a finite number")},
        {"an endless white balance", [&] { replaceWith(kelvinOf("inf")); },
         QStringLiteral("The value \"inf\" of kelvin is not a finite number")},
        {"a white balance of nothing", [&] { replaceWith(kelvinOf("")); },
         QStringLiteral("The value \"\" of kelvin is not a finite number")},
        {"an ISO that is no number", [&] { replaceWith(valueOf("iso", "int", "abc")); },
         QStringLiteral("The value \"abc\" of iso is not a whole number of 0 or more")},
        {"an ISO below 0", [&] { replaceWith(valueOf("iso", "int", "-800")); },
         QStringLiteral("The value \"-800\" of iso is not a whole number of 0 or more")},
        {"a roll-off that is no number", [&] { replaceWith(valueOf("highlightrolloff", "int", "abc")); },
         QStringLiteral("The value \"abc\" of highlightrolloff is not a whole number")},
        {"a switch that is neither",
         [&] { replaceWith(valueOf("bypassqlm2outputtransform", "bool", "abc")); },
         QStringLiteral("The value \"abc\" of bypassqlm2outputtransform is not true or false")},
        {"two roots", [&] { replaceWith(whole + "<sidecar version=\"2.0\" type=\"TLQ\"/>\n"); },
         QStringLiteral("the file holds more than one document: another element follows its <sidecar> root")},
    };
    int made = 0;
    for (Damage const& damage : damages) {
        SCOPED_TRACE(damage.what);
        ASSERT_NO_FATAL_FAILURE(damage.make());
        auto const opened = boost::dynamic_pointer_cast<TOVA::K7QClip>(ClipFactory::clip(clip->path(), 0));
        ASSERT_TRUE(opened && opened->is_loaded());
        clip = boost::dynamic_pointer_cast<TOVA::K7QClip>(opened->copy(false, true));
        ASSERT_TRUE(clip);
        clip->setInAndOut(0, 0);
        QString const out = folder(QStringLiteral("out-damaged%1").arg(++made));
        auto const job = exportInto(out);
        ASSERT_TRUE(job);
        EXPECT_EQ(job->getStatus(), BatchJob::FinishedWithError);
        QString const said = job->getDescription();
        EXPECT_TRUE(said.startsWith(
            QStringLiteral("the look of %1 cannot be applied: its sidecar %2 cannot be read: ")
                .arg(clip->base_name(), own)))
            << said.toStdString();
        EXPECT_TRUE(said.contains(damage.reason)) << said.toStdString();
        EXPECT_TRUE(filesBelow(out, QStringLiteral("*")).isEmpty());
    }

    replaceWith(whole);
    ASSERT_TRUE(clip->loadVmk()) << clip->getVmkErrorMessage().toStdString();
    QString const mended = folder(QStringLiteral("out-mended"));
    auto const again = exportInto(mended);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getStatus(), BatchJob::Finished) << again->getDescription().toStdString();
    EXPECT_EQ(filesBelow(mended, QStringLiteral("*.tif")).size(), 1);
}

// Two 3D LUT effects with a 1D LUT or levels between them: the exported frame is the frame exported without
// a look, taken through ffmpeg's application of the same effects in the same order. The two cubes swap red
// and blue, so a second cube folded into the first, ahead of the middle effect, would change red in place of
// blue.
TEST_F(ExportLookLutTest, LutEffectsWithAnotherBetweenThemApplyInTheLooksOrder)
{
    QString const swap = write(QStringLiteral("swap.cube"), kSwapCube);
    QString const redDown = write(QStringLiteral("red-down.cube"), "LUT_1D_SIZE 2\n0.9 0 0\n0.1 1 1\n");
    clip->getLookSettings()->getEffectStack()->clearEffects();
    QString const plateOut = folder(QStringLiteral("plate"));
    ASSERT_EQ(exportInto(plateOut)->getStatus(), BatchJob::Finished);
    QString const plate = filesBelow(plateOut, "*.tif").value(0);

    auto effect = [](char const* classId, char const* key, QVariant const& value) {
        auto const made = ZarnImageEffectFactory::createImageEffect(QString::fromLatin1(classId));
        EXPECT_TRUE(made);
        for (auto const& property : made->getProperties())
            if (property->getKeyName() == QLatin1String(key))
                property->setValue(value);
        made->setEnabled(true);
        return made;
    };
    struct Between
    {
        char const* what;
        boost::shared_ptr<ZarnImageEffect> effect;
        QString filter; // ffmpeg's application of the middle effect
    };
    std::vector<Between> const cases{
        {"a 1D LUT", effect("com.zarn.effect.lut1d", "lut_path", redDown),
         QStringLiteral("lut1d=file=") + redDown},
        {"levels on red", effect("com.zarn.effect.levels.v1", "levels_red", QVariantList{0, 1, 255, 0, 64}),
         QStringLiteral("colorlevels=romax=%1").arg(64.0 / 255.0)},
    };
    QString const cube = QStringLiteral("lut3d=file=%1:interp=trilinear").arg(swap);
    for (Between const& c : cases) {
        SCOPED_TRACE(c.what);
        auto const stack = clip->getLookSettings()->getEffectStack();
        stack->clearEffects();
        stack->addEffect(effect("com.zarn.effect.lut3d", "lut_path", swap));
        stack->addEffect(c.effect);
        stack->addEffect(effect("com.zarn.effect.lut3d", "lut_path", swap));
        QString const out = folder(QStringLiteral("graded-%1").arg(c.filter.left(4)));
        ASSERT_EQ(exportInto(out)->getStatus(), BatchJob::Finished);
        std::vector<float> const graded = pellix::test::ffmpegFrameSamples(filesBelow(out, "*.tif").value(0));
        std::vector<float> const expected = pellix::test::ffmpegFrameSamples(
            plate, cube + QLatin1Char(',') + c.filter + QLatin1Char(',') + cube);
        std::vector<float> const folded = pellix::test::ffmpegFrameSamples(plate, c.filter);
        ASSERT_GT(pellix::test::sampleDifference(expected, folded).worst, 0.1) << "the orders look alike";
        EXPECT_LT(pellix::test::sampleDifference(graded, expected).worst, 0.01);
    }
}

// A job made while its creative LUT reads and started after the file changed, as a row of the batch list
// that waits behind another: the job renders the table the file holds at its start, as an export of a look
// naming a copy of that file gives it, or ends with an error naming the file and writes nothing. A file
// the look could not read when the job was made and that reads at its start renders with its table.
TEST_F(ExportLookLutTest, AJobThatWaitedRendersTheCreativeLutAsItStandsAtItsStart)
{
    constexpr char kIdentityCube[] =
        "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
    auto const look = boost::dynamic_pointer_cast<K7QClipLookSettings>(clip->getLookSettings());
    ASSERT_TRUE(look);
    look->EnableCreativeLUT().set(true);
    QByteArray const tables[2] = {kSwapCube, kIdentityCube};
    QStringList references[2];
    for (int which : {0, 1}) {
        look->setCreativeLutPath(write(QStringLiteral("waited-copy%1.cube").arg(which), tables[which]));
        QString const out = folder(QStringLiteral("waited-reference%1").arg(which));
        ASSERT_EQ(exportInto(out)->getStatus(), BatchJob::Finished);
        references[which] = frameDigests(out);
        ASSERT_FALSE(references[which].isEmpty());
    }
    ASSERT_NE(references[0], references[1]) << "the two tables look alike";

    QString const show = folder(QStringLiteral("luts")) + QStringLiteral("/waited-show.cube");
    QString const away = show + QStringLiteral(".away");
    struct Change
    {
        char const* what;
        std::function<void()> beforeMaking; // after the look read the swap table
        std::function<void()> whileWaiting;
        int renders;    // the table the frames have, or -1 for none
        QString reason; // what the error says of the file
    };
    int turn = 0;
    auto const rewrite = [&](QByteArray const& bytes) {
        write(QStringLiteral("waited-show.cube"), bytes);
        laterTime(show, 10 * ++turn);
    };
    std::vector<Change> const changes = {
        {"moved away", nullptr, [&] { ASSERT_TRUE(QFile::rename(show, away)); }, -1,
         QStringLiteral("the file does not exist")},
        {"rewritten in place", nullptr, [&] { rewrite(kIdentityCube); }, 1, QString()},
        {"cut to a table that does not read", nullptr, [&] { rewrite("LUT_3D_SIZE 2\n0 0\n"); }, -1,
         QStringLiteral("line 2 holds only 2 numbers")},
        {"replaced by a folder", nullptr,
         [&] {
             ASSERT_TRUE(QFile::rename(show, away));
             ASSERT_TRUE(QDir().mkdir(show));
         },
         -1, QStringLiteral("folder")},
        {"away when the job was made, back at its start",
         [&] {
             ASSERT_TRUE(QFile::rename(show, away));
             ASSERT_TRUE(clip->rereadChangedCreativeLut());
             ASSERT_EQ(look->unreadCreativeLut().path, show);
         },
         [&] {
             ASSERT_TRUE(QFile::rename(away, show));
             laterTime(show, 10 * ++turn);
         },
         0, QString()},
    };
    for (Change const& change : changes) {
        SCOPED_TRACE(change.what);
        if (QFileInfo::exists(away))
            QFile::remove(away);
        rewrite(kSwapCube);
        look->setCreativeLutPath(show);
        ASSERT_EQ(look->getCreativeLutPath(), show);
        if (change.beforeMaking) {
            ASSERT_NO_FATAL_FAILURE(change.beforeMaking());
        }
        QString const out = folder(QStringLiteral("waited-%1").arg(turn));
        ExportPresetPtr const preset = presetOf(ExportFormat::TIFF, 0, out + QLatin1Char('/'));
        ExportFormat& format = *preset->formats.first();
        format.width = 64;
        format.height = 32;
        format.pixelType = unsigned(ZarnImage::RGB16I);
        auto const description = timelineDescription(preset, {clip});
        description->name = filename(QStringLiteral("shot"), out + QLatin1Char('/'));
        catcher.exportJobs(description);
        auto const job = timelineJob(jobs.size() - 1);
        ASSERT_TRUE(job);
        ASSERT_NO_FATAL_FAILURE(change.whileWaiting());
        runJob(*job);
        if (change.renders < 0) {
            EXPECT_EQ(job->getStatus(), BatchJob::FinishedWithError);
            QString const said = job->getDescription();
            EXPECT_TRUE(said.contains(QStringLiteral("its creative LUT %1 cannot be read: ").arg(show)))
                << said.toStdString();
            EXPECT_TRUE(said.contains(change.reason)) << said.toStdString();
            EXPECT_TRUE(filesBelow(out, QStringLiteral("*")).isEmpty());
        } else {
            EXPECT_EQ(job->getStatus(), BatchJob::Finished) << job->getDescription().toStdString();
            EXPECT_EQ(frameDigests(out), references[change.renders]);
        }
        if (QFileInfo(show).isDir()) {
            ASSERT_TRUE(QDir().rmdir(show));
        }
        if (QFileInfo::exists(away)) {
            ASSERT_TRUE(QFile::rename(away, show));
        }
    }
}
