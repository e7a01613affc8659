// Our renderer given a look whose LUT files another program rewrites once the run has checked them: every
// frame of the run, each eye's of a pair rendered apart too, has the tables its check read, as a run of
// copies of the old files gives them; a run started after it gives the new files' frames.
#include "RendererTestSupport.h"
#include "support/ActAtLogLine.h"
#include "support/FfmpegSamples.h"

#include "clip/ClipFactory.h"
#include "clip/kinds/Clip3d.h"
#include "core/Logger.h"
#include "decode/ZarnImage.h"
#include "effects/ZarnEffectProperty.h"
#include "effects/ZarnImageEffectFactory.h"
#include "effects/ZarnImageEffectStack.h"
#include "look/ClipLookSettings.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <utility>
#include <vector>

using namespace renderertest;

// Named: the suites of this folder are built as one unit.
namespace voltruntablehold {

constexpr char kThreeD[] = "com.zarn.effect.lut3d";
constexpr char kOneD[] = "com.zarn.effect.lut1d";

// Two tables of each kind, as a grading system writes them, that give pictures apart from each other.
QByteArray const kSwap3D = "LUT_3D_SIZE 2\n0 0 0\n0 0 1\n0 1 0\n0 1 1\n1 0 0\n1 0 1\n1 1 0\n1 1 1\n";
QByteArray const kHalfRed3D =
    "LUT_3D_SIZE 2\n0 0 0\n0.5 0 0\n0 1 0\n0.5 1 0\n0 0 1\n0.5 0 1\n0 1 1\n0.5 1 1\n";
QByteArray const kInvert1D = "LUT_1D_SIZE 2\n1 1 1\n0 0 0\n";
QByteArray const kHalf1D = "LUT_1D_SIZE 2\n0 0 0\n0.5 0.5 0.5\n";

struct RunEnd
{
    int code = -1;
    QByteArray error;
    bool changed = false;
};

class VoltrunTableHoldTest : public RendererTest
{
protected:
    QString write(QString const& name, QByteArray const& bytes) const
    {
        QString const path = folder(QStringLiteral("luts")) + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    // A 16-bit TIFF preset of the stereo mode that leaves the size to the clip, in the tree the renderer
    // reads: the renderer says so once the look is checked, before the first frame.
    static QString tiffPreset(int mode)
    {
        ExportPresetPtr const preset = presetOf(ExportFormat::TIFF);
        preset->name = QStringLiteral("Tiff %1").arg(mode);
        preset->formats.first()->pixelType = unsigned(ZarnImage::RGB16I);
        preset->formats.first()->export3dMode = Export3dMode(mode);
        addTreePreset(preset);
        return preset->name;
    }

    // The clip's own sidecar with LUT effects of the kinds naming the files, in order, and nothing else.
    static void saveLook(TOVA::Clip& clip, std::vector<std::pair<char const*, QString>> const& effects)
    {
        auto const stack = clip.getLookSettings()->getEffectStack();
        stack->clearEffects();
        for (auto const& [classId, file] : effects) {
            auto const effect = ZarnImageEffectFactory::createImageEffect(QString::fromLatin1(classId));
            ASSERT_TRUE(effect);
            for (auto const& property : effect->getProperties())
                if (property->getKeyName() == QLatin1String("lut_path"))
                    property->setValue(file);
            effect->setEnabled(true);
            stack->addEffect(effect);
        }
        ASSERT_TRUE(clip.saveToVmk()) << clip.getVmkErrorMessage().toStdString();
    }

    // A run of the renderer. With a change, its standard error is a pipe kept full from the start, so that
    // the renderer waits at the first line it prints, the note on the size its frames take, which comes
    // once the look is checked and before any frame is built: the change is made while it waits there.
    RunEnd render(QStringList const& args, std::function<bool()> const& change = {}) const
    {
        RunEnd ended;
        QProcess run;
        run.setStandardOutputFile(QProcess::nullDevice());
        if (!change) {
            run.start(renderer(), args);
            if (!run.waitForFinished(600000))
                return ended;
            ended.error = run.readAllStandardError();
            ended.code = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
            return ended;
        }
        QString const pipe = folder(QStringLiteral("pipes")) + QStringLiteral("/stderr%1").arg(++mPipes);
        QByteArray const pipeName = QFile::encodeName(pipe);
        if (::mkfifo(pipeName.constData(), 0600) != 0)
            return ended;
        // Read and written here, so that neither end waits for the other to open.
        int const fd = ::open(pipeName.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return ended;
        ::fcntl(fd, F_SETPIPE_SZ, 4096);
        char const filler[512] = {};
        while (::write(fd, filler, sizeof filler) > 0) {
        }
        run.setStandardErrorFile(pipe);
        run.start(renderer(), args);
        QDeadlineTimer const deadline(240000);
        QString const wchan = QStringLiteral("/proc/%1/wchan").arg(run.processId());
        while (run.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            QFile waits(wchan);
            if (waits.open(QIODevice::ReadOnly) && waits.readAll().contains("pipe_write")) {
                ended.changed = change();
                break;
            }
            run.waitForFinished(10);
        }
        char buffer[65536];
        while (!deadline.hasExpired()) {
            ssize_t const got = ::read(fd, buffer, sizeof buffer);
            if (got > 0)
                ended.error += QByteArray(buffer, int(got));
            else if (run.state() == QProcess::NotRunning)
                break;
            else
                run.waitForFinished(50);
        }
        ::close(fd);
        QFile::remove(pipe);
        ended.error.replace('\0', QByteArray());
        ended.code = run.state() == QProcess::NotRunning && run.exitStatus() == QProcess::NormalExit
                         ? run.exitCode()
                         : -1;
        return ended;
    }

    // Each frame's digest of the TIFF files of the folder whose names begin with the set, in frame order.
    static QStringList frameDigests(QString const& out, QString const& set = QString())
    {
        return pellix::test::ffmpegFrameDigests(out + QLatin1Char('/') + set + QStringLiteral("*.tif"));
    }

    static bool rewriteInPlace(QString const& file, QByteArray const& bytes)
    {
        QFile out(file);
        return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
    }

    // The run's first line is the size note: the change came after its check and before its frames.
    static void expectChangedBeforeTheFrames(RunEnd const& ended)
    {
        ASSERT_TRUE(ended.changed);
        EXPECT_TRUE(ended.error.startsWith("VOLTrun: the export preset "))
            << ended.error.left(2000).toStdString();
        EXPECT_EQ(ended.code, 0) << ended.error.right(2000).toStdString();
    }

    mutable int mPipes = 0;
};

// A 3D, a 1D and a second 3D LUT effect chained to the first, the files of the last two rewritten in place
// once the run has checked the look, before its first frame.
TEST_F(VoltrunTableHoldTest, LutFilesRewrittenAfterTheCheckGiveEveryFrameTheTablesChecked)
{
    JobsClipOptions options;
    options.frames = 24;
    auto const clip = generatedClip(options);
    ASSERT_TRUE(clip);
    QString const preset = tiffPreset(0);
    auto const args = [&](QString const& out) {
        return QStringList{QStringLiteral("--exportPreset"),
                           preset,
                           QStringLiteral("--i"),
                           clip->path(),
                           QStringLiteral("--outDir"),
                           out,
                           QStringLiteral("-s"),
                           QStringLiteral("0"),
                           QStringLiteral("-e"),
                           QStringLiteral("23")};
    };
    QString const fixed = write(QStringLiteral("fixed.cube"), kHalfRed3D);
    auto const useFiles = [&](QString const& oneD, QString const& chained) {
        saveLook(*clip, {{kThreeD, fixed}, {kOneD, oneD}, {kThreeD, chained}});
    };
    // The frames of the old and of the new tables, through copies no one changes.
    QStringList references[2];
    for (int which : {0, 1}) {
        useFiles(write(QStringLiteral("copy%1-1d.cube").arg(which), which ? kHalf1D : kInvert1D),
                 write(QStringLiteral("copy%1.cube").arg(which), which ? kHalfRed3D : kSwap3D));
        QString const out = folder(QStringLiteral("reference%1").arg(which));
        RunEnd const ended = render(args(out));
        ASSERT_EQ(ended.code, 0) << ended.error.right(2000).toStdString();
        references[which] = frameDigests(out);
        ASSERT_EQ(references[which].size(), 24);
    }
    ASSERT_NE(references[0].first(), references[1].first()) << "the two looks look alike";

    QString const show1D = write(QStringLiteral("show-1d.cube"), kInvert1D);
    QString const show = write(QStringLiteral("show.cube"), kSwap3D);
    useFiles(show1D, show);
    QString const out = folder(QStringLiteral("rewritten"));
    expectChangedBeforeTheFrames(render(
        args(out), [&] { return rewriteInPlace(show1D, kHalf1D) && rewriteInPlace(show, kHalfRed3D); }));
    EXPECT_EQ(frameDigests(out), references[0]);

    QString const after = folder(QStringLiteral("after"));
    RunEnd const next = render(args(after));
    EXPECT_EQ(next.code, 0) << next.error.right(2000).toStdString();
    EXPECT_EQ(frameDigests(after), references[1]);
}

// A pair rendered as separate eyes, one render after the other, both eyes' looks naming one 3D LUT file,
// rewritten in place once the run has checked both looks: each eye has the table the check read.
TEST_F(VoltrunTableHoldTest, BothEyesOfAPairRenderedApartHaveTheTableTheRunChecked)
{
    JobsClipOptions options;
    options.frames = 8;
    auto const leftClip = generatedClip(options);
    auto const rightClip = generatedClip(options);
    ASSERT_TRUE(leftClip && rightClip);
    QString const preset = tiffPreset(Export3dSeparateEyes);
    auto const args = [&](QString const& out) {
        return QStringList{QStringLiteral("--exportPreset"),
                           preset,
                           QStringLiteral("--i3d"),
                           leftClip->path(),
                           rightClip->path(),
                           QStringLiteral("--outDir"),
                           out,
                           QStringLiteral("-s"),
                           QStringLiteral("0"),
                           QStringLiteral("-e"),
                           QStringLiteral("7")};
    };
    auto const useFile = [&](QString const& file) {
        saveLook(*leftClip, {{kThreeD, file}});
        saveLook(*rightClip, {{kThreeD, file}});
    };
    QStringList const sets = {leftClip->name() + QStringLiteral("_L"),
                              rightClip->name() + QStringLiteral("_R")};
    QStringList references[2][2];
    for (int which : {0, 1}) {
        useFile(write(QStringLiteral("copy%1.cube").arg(which), which ? kHalfRed3D : kSwap3D));
        QString const out = folder(QStringLiteral("reference%1").arg(which));
        RunEnd const ended = render(args(out));
        ASSERT_EQ(ended.code, 0) << ended.error.right(2000).toStdString();
        for (int eye : {0, 1}) {
            references[which][eye] = frameDigests(out, sets[eye]);
            ASSERT_EQ(references[which][eye].size(), 8) << eye;
        }
    }
    ASSERT_NE(references[0][1].first(), references[1][1].first()) << "the two tables look alike";

    QString const show = write(QStringLiteral("show.cube"), kSwap3D);
    useFile(show);
    QString const out = folder(QStringLiteral("rewritten"));
    expectChangedBeforeTheFrames(render(args(out), [&] { return rewriteInPlace(show, kHalfRed3D); }));
    for (int eye : {0, 1})
        EXPECT_EQ(frameDigests(out, sets[eye]), references[0][eye]) << eye;
}

// The window's renderer job of a preset that renders frame by frame, one run a frame: a 3D and a 1D LUT
// effect whose files are rewritten in place before its third run give every frame the tables its first run
// read, as a job of copies of the old files gives them; a job after it gives the new files' frames, and a
// file the renderer refuses is named as the look names it.
TEST_F(VoltrunTableHoldTest, TheWindowsFrameByFrameJobGivesEveryRunTheFilesTheFirstRead)
{
    JobsClipOptions options;
    options.frames = 4;
    auto const clip = generatedClip(options);
    ASSERT_TRUE(clip);
    clip->setInAndOut(0, 3);
    ExportJobVoltrun::setRendererFolder(QStringLiteral(TEST_PROGRAM_FOLDER));
    ExportPresetPtr const preset = presetOf(ExportFormat::TIFF);
    preset->name = QStringLiteral("Frame by frame");
    preset->formats.first()->pixelType = unsigned(ZarnImage::RGB16I);
    preset->useVoltrun = true;
    preset->useVoltrunFrameOnly = true;
    addTreePreset(preset);
    auto const renderInto = [&](QString const& out) {
        preset->outputFolder = out;
        ExportJobVoltrun job(clip, preset);
        runJob(job);
        EXPECT_EQ(job.getStatus(), BatchJob::Finished) << job.getDescription().toStdString();
    };
    QStringList references[2];
    for (int which : {0, 1}) {
        saveLook(
            *clip,
            {{kThreeD, write(QStringLiteral("frames-copy%1.cube").arg(which), which ? kHalfRed3D : kSwap3D)},
             {kOneD,
              write(QStringLiteral("frames-copy%1-1d.cube").arg(which), which ? kHalf1D : kInvert1D)}});
        QString const out = folder(QStringLiteral("frames-reference%1").arg(which));
        renderInto(out);
        references[which] = frameDigests(out);
        ASSERT_EQ(references[which].size(), 4);
    }
    ASSERT_NE(references[0].first(), references[1].first()) << "the two looks look alike";

    QString const show = write(QStringLiteral("frames-show.cube"), kSwap3D);
    QString const show1D = write(QStringLiteral("frames-show-1d.cube"), kInvert1D);
    saveLook(*clip, {{kThreeD, show}, {kOneD, show1D}});
    auto const act = boost::make_shared<pellix::test::ActAtLogLine>(
        " -s 2 -e 2 ", [&] { return rewriteInPlace(show, kHalfRed3D) && rewriteInPlace(show1D, kHalf1D); });
    Logger::Instance().addSink(act);
    QString const out = folder(QStringLiteral("frames-rewritten"));
    renderInto(out);
    act->disarm();
    ASSERT_TRUE(act->done());
    EXPECT_EQ(frameDigests(out), references[0]);

    QString const after = folder(QStringLiteral("frames-after"));
    renderInto(after);
    EXPECT_EQ(frameDigests(after), references[1]);

    // A file the renderer refuses is named as the look names it, not by the job's copy.
    QString const cut = write(QStringLiteral("frames-cut.cube"), kSwap3D.left(26));
    saveLook(*clip, {{kThreeD, cut}});
    preset->outputFolder = folder(QStringLiteral("frames-cut"));
    ExportJobVoltrun job(clip, preset);
    runJob(job);
    EXPECT_EQ(job.getStatus(), BatchJob::FinishedWithError);
    EXPECT_TRUE(job.getDescription().contains(
        QStringLiteral("its 3D LUT effect %1 cannot be read: it holds 2 of the 8 entries").arg(cut)))
        << job.getDescription().toStdString();
}

} // namespace voltruntablehold
