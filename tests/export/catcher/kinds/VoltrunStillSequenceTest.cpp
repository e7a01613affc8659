// Our renderer over still sequences written by another program: sequences of one name each rendered with
// their own look and frames, beside the clips and from a master sidecar folder; a folder holding two
// paddings of one number rendered as the sequence opened; a damaged frame ending the render naming it.
#include "RendererTestSupport.h"

#include "clip/ClipFactory.h"
#include "clip/kinds/StillSequenceClip.h"
#include "effects/ZarnImage3DLutEffect.h"
#include "effects/ZarnImageCDLEffect.h"
#include "effects/ZarnImageEffectStack.h"
#include "effects/ZarnImageLevelsEffect.h"
#include "effects/ZarnImageSaturationEffect.h"
#include "export/catcher/ExportJobCatcher.h"
#include "export/catcher/kinds/ExportClipDesc.h"
#include "look/ClipLookSettings.h"
#include "look/OutputTransformSettings.h"
#include "support/StillLookSidecar.h"
#include "support/ToolOutput.h"
#include "timeline/TimeLine_Core.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

using namespace renderertest;
using pellix::test::Cdl;
using pellix::test::effectModule;
using pellix::test::SidecarForm;
using pellix::test::stillSidecar;

// Named apart: the suites of this folder build in one unit.
namespace stillrender {

constexpr int kDeadlineMs = 600000;

using pellix::test::toolOutput;

// A frame of one colour in the given sample type, written by oiiotool as a compositing package writes its
// plates.
void writeColour(QString const& path, std::array<double, 3> const& rgb, char const* type)
{
    int code = -1;
    QString const said =
        toolOutput(QStringLiteral("oiiotool"),
                   {QStringLiteral("--pattern"),
                    QStringLiteral("constant:color=%1,%2,%3").arg(rgb[0]).arg(rgb[1]).arg(rgb[2]),
                    QStringLiteral("32x16"), QStringLiteral("3"), QStringLiteral("-d"), QLatin1String(type),
                    QStringLiteral("-o"), path},
                   &code);
    ASSERT_EQ(code, 0) << said.toStdString();
}

// The mean of each channel of a rendered frame as oiiotool reads it, on 0 to 1.
std::array<double, 3> channelMeans(QString const& path)
{
    QString const stats = toolOutput(QStringLiteral("oiiotool"), {QStringLiteral("--stats"), path});
    QRegularExpressionMatch const match =
        QRegularExpression(QStringLiteral("Stats Avg: ([0-9.eE+-]+) ([0-9.eE+-]+) ([0-9.eE+-]+)"))
            .match(stats);
    EXPECT_TRUE(match.hasMatch()) << path.toStdString() << ": " << stats.toStdString();
    if (!match.hasMatch())
        return {-1, -1, -1};
    // Integer samples are given in their own steps, floats as they are.
    double const scale = path.endsWith(QLatin1String(".exr")) ? 1.0 : 65535.0;
    return {match.captured(1).toDouble() / scale, match.captured(2).toDouble() / scale,
            match.captured(3).toDouble() / scale};
}

// The mean of each channel of every frame of a movie, decoded by ffmpeg to 16-bit RGB.
std::vector<std::array<double, 3>> movieMeans(QString const& movie)
{
    QProcess decode;
    decode.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), movie,
                  QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                  QStringLiteral("rgb48le"), QStringLiteral("-")});
    if (!decode.waitForFinished(kDeadlineMs))
        return {};
    QByteArray const bytes = decode.readAllStandardOutput();
    int const frameBytes = 32 * 16 * 3 * 2;
    std::vector<std::array<double, 3>> means;
    for (int at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        std::array<double, 3> sum{0, 0, 0};
        auto const* samples = reinterpret_cast<unsigned char const*>(bytes.constData() + at);
        for (int i = 0; i < 32 * 16 * 3; ++i)
            sum[std::size_t(i % 3)] += (samples[2 * i] | (samples[2 * i + 1] << 8)) / 65535.0;
        means.push_back({sum[0] / 512, sum[1] / 512, sum[2] / 512});
    }
    return means;
}

// The Rec. 709 curve and its inverse, as the standard gives them.
double encode709(double x)
{
    return x < 0.018 ? 4.5 * x : 1.099 * std::pow(x, 0.45) - 0.099;
}
double decode709(double v)
{
    return v < 0.081 ? v / 4.5 : std::pow((v + 0.099) / 1.099, 1 / 0.45);
}

// A 16-bit frame of one colour, written by oiiotool as a compositing package writes its plates.
void writePlate(QString const& path, double value)
{
    int code = -1;
    QString const said =
        toolOutput(QStringLiteral("oiiotool"),
                   {QStringLiteral("--pattern"), QStringLiteral("constant:color=%1,%1,%1").arg(value),
                    QStringLiteral("32x16"), QStringLiteral("3"), QStringLiteral("-d"),
                    QStringLiteral("uint16"), QStringLiteral("-o"), path},
                   &code);
    ASSERT_EQ(code, 0) << said.toStdString();
}

// The red channel's mean of a rendered 16-bit frame as oiiotool reads it, on 0 to 1.
double meanOf(QString const& path)
{
    QString const stats = toolOutput(QStringLiteral("oiiotool"), {QStringLiteral("--stats"), path});
    QRegularExpressionMatch const match =
        QRegularExpression(QStringLiteral("Stats Avg: ([0-9.eE+-]+)")).match(stats);
    EXPECT_TRUE(match.hasMatch()) << path.toStdString() << ": " << stats.toStdString();
    return match.hasMatch() ? match.captured(1).toDouble() / 65535.0 : -1.0;
}

// The files a render wrote, in name order.
QStringList rendered(QString const& folder)
{
    QStringList files;
    for (QString const& name : QDir(folder).entryList(QDir::Files, QDir::Name))
        files << folder + QLatin1Char('/') + name;
    return files;
}

// Each frame the render wrote into `folder`, in order, has the red mean given for it.
void expectFrameMeans(QString const& folder, std::vector<double> const& means, QString const& said)
{
    QStringList const frames = rendered(folder);
    ASSERT_EQ(frames.size(), int(means.size())) << said.right(2000).toStdString();
    for (int i = 0; i < frames.size(); ++i)
        EXPECT_NEAR(meanOf(frames[i]), means[std::size_t(i)], 0.004) << frames[i].toStdString();
}

struct RenderRun
{
    int code = -1;
    QString error;
};

RenderRun render(QString const& preset, QString const& clip, QString const& out, int last,
                 QStringList const& extra = {})
{
    QProcess run;
    run.start(renderer(), QStringList{QStringLiteral("--exportPreset"), preset, QStringLiteral("--i"), clip,
                                      QStringLiteral("--outDir"), out, QStringLiteral("-s"),
                                      QStringLiteral("0"), QStringLiteral("-e"), QString::number(last)} +
                              extra);
    RenderRun result;
    if (!run.waitForFinished(kDeadlineMs)) {
        run.kill();
        run.waitForFinished(kDeadlineMs);
        result.error = QStringLiteral("the render did not end");
        return result;
    }
    result.code = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
    result.error = QString::fromLocal8Bit(run.readAllStandardError());
    return result;
}

class VoltrunStillSequenceTest : public RendererTest
{
protected:
    VoltrunStillSequenceTest()
    {
        ExportPresetPtr const plates = presetOf(ExportFormat::TIFF);
        plates->name = QStringLiteral("Plates");
        addTreePreset(plates);
    }
};

// A TIFF and a DPX sequence of one shot side by side, and one of that name in another folder. The TIFF
// one is graded (Levels, output white 100) and loses its second frame; each renders frame by frame with
// its own look and frames, whether the sidecars sit beside the clips or in the master folder.
TEST_F(VoltrunStillSequenceTest, SequencesOfOneNameRenderEachWithItsOwnLookAndFrames)
{
    for (bool inMaster : {false, true}) {
        SCOPED_TRACE(inMaster ? "master folder" : "beside the clips");
        QString const tag = inMaster ? QStringLiteral("m") : QStringLiteral("b");
        QString const shots = folder(QStringLiteral("shots") + tag);
        QString const other = folder(QStringLiteral("other") + tag);
        QString const master = inMaster ? folder(QStringLiteral("master") + tag) : QString();
        for (int i = 1; i <= 3; ++i) {
            writePlate(shots + QStringLiteral("/shot_%1.tif").arg(i, 4, 10, QLatin1Char('0')), 0.2 * i);
            writePlate(shots + QStringLiteral("/shot_%1.dpx").arg(i, 4, 10, QLatin1Char('0')), 0.2 * i);
            writePlate(other + QStringLiteral("/shot_%1.tif").arg(i, 4, 10, QLatin1Char('0')), 0.2 * i);
        }
        QString const saved = TOVA::Clip::MasterVMKPath();
        TOVA::Clip::SetMasterVMKPath(master);
        {
            auto const tiff =
                boost::make_shared<TOVA::StillSequenceClip>(shots + QStringLiteral("/shot_0001.tif"));
            ASSERT_TRUE(tiff->is_loaded());
            auto const levels = boost::make_shared<ZarnImageLevelsEffect>();
            levels->setRgbLevels({0.0f, 1.0f, 255.0f, 0.0f, 100.0f});
            tiff->getLookSettings()->getEffectStack()->addEffect(levels);
            tiff->getFileMapTransaction();
            ASSERT_TRUE(tiff->applyCmd(TOVA::DeleteCmd{1, 2}));
            tiff->commitFileMapTransaction();
            ASSERT_TRUE(tiff->saveToVmk());
        }
        TOVA::Clip::SetMasterVMKPath(saved);
        QStringList const masterArgs =
            inMaster ? QStringList{QStringLiteral("--masterVMKFolder"), master} : QStringList();

        struct Expected
        {
            char const* name;
            QString clip;
            int last;
            std::vector<double> means;
        } const expected[] = {
            {"the graded tiff",
             shots + QStringLiteral("/shot_0002.tif"),
             1,
             {0.2 * 100 / 255, 0.6 * 100 / 255}},
            {"the dpx beside it", shots + QStringLiteral("/shot_0001.dpx"), 2, {0.2, 0.4, 0.6}},
            {"the tiff of another folder", other + QStringLiteral("/shot_0003.tif"), 2, {0.2, 0.4, 0.6}},
        };
        for (Expected const& e : expected) {
            SCOPED_TRACE(e.name);
            QString const out = folder(QStringLiteral("out%1-%2").arg(tag).arg(&e - expected));
            RenderRun const run = render(QStringLiteral("Plates"), e.clip, out, e.last, masterArgs);
            ASSERT_EQ(run.code, 0) << run.error.right(2000).toStdString();
            ASSERT_NO_FATAL_FAILURE(expectFrameMeans(out, e.means, run.error));
        }
    }
}

// A sidecar stored under the name every sequence of one name shared before, beside the clips or in the
// master folder: the one sequence of that name renders with it, saying so; beside a DPX sequence of that
// name it is left, and the render names both.
TEST_F(VoltrunStillSequenceTest, TheSharedNameOfBeforeIsReadByItsOneClaimantOnly)
{
    struct Case
    {
        char const* name;
        bool inMaster;
        bool withDpx;
    } const cases[] = {
        {"beside, alone", false, false},
        {"beside, with a dpx sequence", false, true},
        {"master folder, alone", true, false},
        {"master folder, with a dpx sequence", true, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const shots = folder(QStringLiteral("shared-") + QLatin1String(c.name));
        QString const master = folder(QStringLiteral("shared-master-") + QLatin1String(c.name));
        for (int i = 1; i <= 2; ++i) {
            writePlate(shots + QStringLiteral("/shot_%1.tif").arg(i, 4, 10, QLatin1Char('0')), 0.4);
            if (c.withDpx)
                writePlate(shots + QStringLiteral("/shot_%1.dpx").arg(i, 4, 10, QLatin1Char('0')), 0.4);
        }
        QString const shared = (c.inMaster ? master : shots) + QStringLiteral("/shot_.VMK");
        {
            auto const tiff =
                boost::make_shared<TOVA::StillSequenceClip>(shots + QStringLiteral("/shot_0001.tif"));
            ASSERT_TRUE(tiff->is_loaded());
            auto const levels = boost::make_shared<ZarnImageLevelsEffect>();
            levels->setRgbLevels({0.0f, 1.0f, 255.0f, 0.0f, 100.0f});
            tiff->getLookSettings()->getEffectStack()->addEffect(levels);
            ASSERT_TRUE(tiff->saveToVmk(shared));
        }
        QString const out = folder(QStringLiteral("shared-out-") + QLatin1String(c.name));
        RenderRun const run =
            render(QStringLiteral("Plates"), shots + QStringLiteral("/shot_0001.tif"), out, 1,
                   c.inMaster ? QStringList{QStringLiteral("--masterVMKFolder"), master} : QStringList());
        std::string const tail = run.error.right(2000).toStdString();
        ASSERT_EQ(run.code, 0) << tail;
        EXPECT_TRUE(run.error.contains(shared)) << tail;
        EXPECT_EQ(run.error.contains(QStringLiteral("shot_0001.dpx")), c.withDpx) << tail;
        QStringList const frames = rendered(out);
        ASSERT_EQ(frames.size(), 2) << tail;
        for (QString const& frame : frames)
            EXPECT_NEAR(meanOf(frame), c.withDpx ? 0.4 : 0.4 * 100 / 255, 0.004) << frame.toStdString();
    }
}

// Two paddings of one number, and a number of neither: the render takes the files written as the opened one
// is, in number order, and names the files left out.
TEST_F(VoltrunStillSequenceTest, TwoPaddingsOfOneNumberRenderTheSequenceOpenedNamingTheOthers)
{
    QString const shots = folder(QStringLiteral("paddings"));
    for (int i = 1; i <= 3; ++i) {
        writePlate(shots + QStringLiteral("/s_%1.tif").arg(i, 3, 10, QLatin1Char('0')), 0.1 * i);
        writePlate(shots + QStringLiteral("/s_%1.tif").arg(i, 4, 10, QLatin1Char('0')), 0.5 + 0.1 * i);
    }
    writePlate(shots + QStringLiteral("/s_10.tif"), 0.95);
    struct Case
    {
        char const* opened;
        std::vector<double> means;
        char const* leftOut;
    } const cases[] = {
        {"s_0002.tif",
         {0.6, 0.7, 0.8},
         "4 files of the sequence's name are numbered or written otherwise and are "
         "not among its frames: s_001.tif, s_002.tif, s_003.tif, s_10.tif"},
        {"s_003.tif",
         {0.1, 0.2, 0.3},
         "4 files of the sequence's name are numbered or written otherwise and are "
         "not among its frames: s_0001.tif, s_0002.tif, s_0003.tif, s_10.tif"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.opened);
        QString const out = folder(QStringLiteral("out-") + QLatin1String(c.opened));
        RenderRun const run =
            render(QStringLiteral("Plates"), shots + QLatin1Char('/') + QLatin1String(c.opened), out, 2);
        ASSERT_EQ(run.code, 0) << run.error.right(2000).toStdString();
        EXPECT_TRUE(run.error.contains(QLatin1String(c.leftOut))) << run.error.right(2000).toStdString();
        ASSERT_NO_FATAL_FAILURE(expectFrameMeans(out, c.means, run.error));
    }
}

// Sets a short field of a TIFF's first directory, as a tool that gets one field wrong leaves it.
void setTiffShort(QString const& path, quint16 tag, quint16 value)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    bool const little = bytes.startsWith("II");
    auto u16 = [&](int at) {
        return quint16(little ? (uchar(bytes[at]) | uchar(bytes[at + 1]) << 8)
                              : (uchar(bytes[at]) << 8 | uchar(bytes[at + 1])));
    };
    auto u32 = [&](int at) {
        return little ? quint32(u16(at)) | quint32(u16(at + 2)) << 16 : quint32(u16(at)) << 16 | u16(at + 2);
    };
    int const directory = int(u32(4));
    for (int i = 0; i < u16(directory); ++i) {
        int const entry = directory + 2 + 12 * i;
        if (u16(entry) == tag) {
            bytes[entry + 8] = char(little ? value & 0xFF : value >> 8);
            bytes[entry + 9] = char(little ? value >> 8 : value & 0xFF);
            ASSERT_TRUE(file.seek(0));
            ASSERT_EQ(file.write(bytes), bytes.size());
            return;
        }
    }
    FAIL() << "no field " << tag << " in " << path.toStdString();
}

// A frame cut short or emptied on the way, or whose header lays out colour planes stored apart where its
// strips hold them together (read on, it comes out as stripes): the render ends at it, naming the file and
// what is wrong with it, with the frames before it written.
TEST_F(VoltrunStillSequenceTest, ADamagedFrameEndsTheRenderNamingItsFileAndWhy)
{
    constexpr qint64 planesApart = -1;
    struct Case
    {
        char const* extension;
        qint64 keep;
    } const cases[] = {{"dpx", 5000}, {"tif", 300}, {"tif", 0}, {"tif", planesApart}};
    for (Case const& c : cases) {
        QString const name = QStringLiteral("%1-%2").arg(QLatin1String(c.extension)).arg(c.keep);
        SCOPED_TRACE(name.toStdString());
        QString const shots = folder(QStringLiteral("damaged-") + name);
        for (int i = 1; i <= 3; ++i)
            writePlate(shots + QStringLiteral("/cut_%1.%2")
                                   .arg(i, 4, 10, QLatin1Char('0'))
                                   .arg(QLatin1String(c.extension)),
                       0.25 * i);
        QString const damaged = shots + QStringLiteral("/cut_0002.") + QLatin1String(c.extension);
        if (c.keep == planesApart)
            ASSERT_NO_FATAL_FAILURE(setTiffShort(damaged, 284, 2)); // PlanarConfiguration: separate
        else
            ASSERT_TRUE(QFile::resize(damaged, c.keep));
        QString const out = folder(QStringLiteral("out-") + name);
        RenderRun const run =
            render(QStringLiteral("Plates"),
                   shots + QStringLiteral("/cut_0001.") + QLatin1String(c.extension), out, 2);
        std::string const tail = run.error.right(2000).toStdString();
        EXPECT_EQ(run.code, 1) << tail;
        // The reason is the reader's own words, after the file's name.
        EXPECT_TRUE(run.error.contains(QRegularExpression(QStringLiteral("frame 1 could not be made: ") +
                                                          QRegularExpression::escape(damaged) +
                                                          QStringLiteral(": [A-Za-z]"))))
            << tail;
        EXPECT_FALSE(run.error.contains(QStringLiteral("could not be made: Aborted"))) << tail;
        if (c.keep == planesApart) {
            EXPECT_TRUE(
                run.error.contains(QStringLiteral("Damaged TIFF (its header lays out 3 strips (its 3 colour "
                                                  "planes stored apart), but strip 2 holds no bytes)")))
                << tail;
        }
        EXPECT_EQ(rendered(out).size(), 1) << tail;
    }
}

// Four DPX frames, the first cut and put back after the third, saved beside them. The folder copied with
// its sidecar and the copy's frames written anew renders the copy's frames in the edited order; the
// original renamed renders its own, and where the folder was written it renders as before.
TEST_F(VoltrunStillSequenceTest, AnEditedSequenceRendersItsOwnFramesWhereverItsFolderGoes)
{
    QString const home = folder(QStringLiteral("moves"));
    QString const plates = home + QStringLiteral("/plates");
    QDir().mkpath(plates);
    auto const frame = [](QString const& where, int i) {
        return where + QStringLiteral("/shot_%1.dpx").arg(i, 4, 10, QLatin1Char('0'));
    };
    for (int i = 1; i <= 4; ++i)
        ASSERT_NO_FATAL_FAILURE(writePlate(frame(plates, i), 0.1 * i));
    {
        auto const clip = boost::make_shared<TOVA::StillSequenceClip>(frame(plates, 1));
        ASSERT_TRUE(clip->is_loaded());
        clip->getFileMapTransaction();
        ASSERT_TRUE(clip->applyCmd(TOVA::DeleteCmd{0, 1}));
        ASSERT_TRUE(
            clip->applyCmd(TOVA::InsertCmd{2, {TOVA::StillSequenceFile(0, frame(plates, 1))}, false}));
        clip->commitFileMapTransaction();
        ASSERT_TRUE(clip->saveToVmk());
    }
    QString const copy = home + QStringLiteral("/plates-copy");
    int code = -1;
    QString const said = toolOutput(QStringLiteral("cp"), {QStringLiteral("-a"), plates, copy}, &code);
    ASSERT_EQ(code, 0) << said.toStdString();
    for (int i = 1; i <= 4; ++i)
        ASSERT_NO_FATAL_FAILURE(writePlate(frame(copy, i), 0.5 + 0.1 * i));

    struct Case
    {
        char const* name;
        QString opened;
        std::vector<double> means;
    };
    std::vector<Case> cases{{"the original where it was written", frame(plates, 3), {0.2, 0.3, 0.1, 0.4}},
                            {"the copy", frame(copy, 2), {0.7, 0.8, 0.6, 0.9}}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const out = folder(QStringLiteral("moves-out-%1").arg(&c - cases.data()));
        RenderRun const run = render(QStringLiteral("Plates"), c.opened, out, 3);
        ASSERT_EQ(run.code, 0) << run.error.right(2000).toStdString();
        ASSERT_NO_FATAL_FAILURE(expectFrameMeans(out, c.means, run.error));
    }
    QString const renamed = home + QStringLiteral("/plates \u00e4 renamed");
    ASSERT_TRUE(QDir().rename(plates, renamed));
    QString const out = folder(QStringLiteral("moves-out-renamed"));
    RenderRun const run = render(QStringLiteral("Plates"), frame(renamed, 4), out, 3);
    ASSERT_EQ(run.code, 0) << run.error.right(2000).toStdString();
    ASSERT_NO_FATAL_FAILURE(expectFrameMeans(out, {0.2, 0.3, 0.1, 0.4}, run.error));
}

// Sequences of (0.5, 0.2, 0.3) marked in other gammas and colour spaces, as DPX of 10 bits and TIFF of 8
// and 16: a TIFF and a ProRes render hold the Rec. 709 picture the viewer shows, an OpenEXR render the
// linear light, each by the formula.
TEST_F(VoltrunStillSequenceTest, ASequencesGammaAndColourSpaceReachEveryRender)
{
    ExportPresetPtr const exr = presetOf(ExportFormat::OpenEXR);
    exr->name = QStringLiteral("Linear EXR");
    addTreePreset(exr);
    ExportPresetPtr const movie = presetOf(ExportFormat::AppleProRes);
    movie->name = QStringLiteral("Movie");
    movie->formats.first()->proResCodecType = 0x61703468u; // ap4h, 4:4:4
    addTreePreset(movie);

    std::array<double, 3> const plate{0.5, 0.2, 0.3};
    using Curve = std::function<double(double)>;
    Curve const fromLinear = [](double v) { return v; };
    Curve const from709 = [](double v) { return decode709(v); };
    Curve const from22 = [](double v) { return std::pow(v, 2.2); };
    Curve const from26 = [](double v) { return std::pow(v, 2.6); };
    struct Case
    {
        char const* name;
        char const* extension;
        char const* type;
        ClipLookTypes::GammaCurveType gamma;
        Curve toLinear; // the plate's code values to linear light
    } const cases[] = {
        {"linear dpx 10", "dpx", "uint10", ClipLookTypes::GammaLinear, fromLinear},
        {"linear tiff 16", "tif", "uint16", ClipLookTypes::GammaLinear, fromLinear},
        {"linear tiff 8", "tif", "uint8", ClipLookTypes::GammaLinear, fromLinear},
        {"rec 709 tiff 16", "tif", "uint16", ClipLookTypes::GammaRec709, from709},
        {"gamma 2.2 dpx 10", "dpx", "uint10", ClipLookTypes::Gamma2_2, from22},
        {"gamma 2.6 tiff 16", "tif", "uint16", ClipLookTypes::Gamma2_6, from26},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const tag = QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-'));
        QString const shots = folder(QStringLiteral("gamma-") + tag);
        for (int i = 1; i <= 2; ++i)
            ASSERT_NO_FATAL_FAILURE(writeColour(shots + QStringLiteral("/g_%1.%2")
                                                            .arg(i, 4, 10, QLatin1Char('0'))
                                                            .arg(QLatin1String(c.extension)),
                                                plate, c.type));
        QString const first = shots + QStringLiteral("/g_0001.") + QLatin1String(c.extension);
        {
            auto const clip = boost::make_shared<TOVA::StillSequenceClip>(first);
            ASSERT_TRUE(clip->is_loaded());
            clip->setGammaCurve(c.gamma);
            ASSERT_TRUE(clip->saveToVmk());
        }
        // The plate's own code values, as the file holds them.
        std::array<double, 3> code = plate;
        if (QLatin1String(c.type) == QLatin1String("uint8"))
            for (double& v : code)
                v = std::round(v * 255) / 255;
        std::array<double, 3> linear{}, shown{};
        for (std::size_t k = 0; k < 3; ++k) {
            linear[k] = c.toLinear(code[k]);
            shown[k] = encode709(linear[k]);
        }
        struct Output
        {
            char const* preset;
            std::array<double, 3> expected;
            double tolerance;
        } const outputs[] = {{"Plates", shown, 0.003}, {"Linear EXR", linear, 0.003}, {"Movie", shown, 0.01}};
        for (Output const& o : outputs) {
            SCOPED_TRACE(o.preset);
            QString const out = folder(QStringLiteral("gamma-out-%1-%2").arg(tag).arg(&o - outputs));
            RenderRun const run = render(QLatin1String(o.preset), first, out, 1);
            ASSERT_EQ(run.code, 0) << run.error.right(2000).toStdString();
            std::vector<std::array<double, 3>> means;
            for (QString const& file : rendered(out)) {
                if (file.endsWith(QLatin1String(".mov")))
                    means = movieMeans(file);
                else
                    means.push_back(channelMeans(file));
            }
            ASSERT_EQ(means.size(), 2u) << run.error.right(2000).toStdString();
            for (std::array<double, 3> const& m : means)
                for (std::size_t k = 0; k < 3; ++k)
                    EXPECT_NEAR(m[k], o.expected[k], o.tolerance) << "channel " << k;
        }
    }
}

// A cube of `edge` points a side mapping each channel to its square root, as a grading package writes one.
void writeRootCube(QString const& path, int edge)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream text(&file);
    text << "LUT_3D_SIZE " << edge << "\n";
    for (int b = 0; b < edge; ++b)
        for (int g = 0; g < edge; ++g)
            for (int r = 0; r < edge; ++r)
                text << QString::number(std::sqrt(r / double(edge - 1)), 'f', 6) << ' '
                     << QString::number(std::sqrt(g / double(edge - 1)), 'f', 6) << ' '
                     << QString::number(std::sqrt(b / double(edge - 1)), 'f', 6) << "\n";
}

// A graded Rec. 709 sequence (a square-root cube) applies its grade to the output's code values: a Rec. 709
// render, and a BT1886 one (the Rec. 709 signal its display shows), follow the formula.
// An output whose curve or gamut the still conversion lacks (the log encoding of the wide gamut, that curve
// alone, the wide gamut in linear light) ends the render naming the clip and the conversion, and writes no
// file claiming a space it does not hold.
TEST_F(VoltrunStillSequenceTest, AGradedSequenceRendersInTheOutputsEncodingOrIsRefused)
{
    struct Output
    {
        char const* preset;
        int colorSpace, gamma;
        char const* refusedTo; // empty: rendered
    } const outputs[] = {{"Display", 1, 1, ""},
                         {"Broadcast", 1, 1005, ""},
                         {"Grading", 1003, 1007, "ZARNWideGamutRGB/LogM4P"},
                         {"Log", 1, 1007, "REC 709/LogM4P"},
                         {"Wide linear", 1003, 0, "ZARNWideGamutRGB/Linear"}};
    auto const presetFor = [](Output const& o, int mode, QString const& out) {
        ExportPresetPtr const preset = presetOf(ExportFormat::TIFF, mode, out);
        preset->name = QLatin1String(o.preset);
        preset->formats.first()->outputTransform.setColorSpace(
            OutputTransformSettings::OtsColorSpace(o.colorSpace));
        preset->formats.first()->outputTransform.setGamma(OutputTransformSettings::OtsGamma(o.gamma));
        preset->outputTransform = preset->formats.first()->outputTransform;
        return preset;
    };
    for (Output const& o : outputs)
        addTreePreset(presetFor(o, 0, QString()));
    QString const cube = folder(QStringLiteral("cubes")) + QStringLiteral("/root.cube");
    ASSERT_NO_FATAL_FAILURE(writeRootCube(cube, 17));

    struct Grade
    {
        char const* name;
        double plate;
        std::function<void(ClipLookSettings&)> grade;
        double expected; // the formula on the plate's code value
    } const grades[] = {
        {"square-root cube", 0.25,
         [&](ClipLookSettings& look) {
             auto const lut = boost::make_shared<ZarnImage3DLutEffect>();
             lut->setLutPath(cube);
             lut->setLutEdgeLength(17);
             look.getEffectStack()->addEffect(lut);
         },
         0.5},
    };
    for (Grade const& g : grades) {
        SCOPED_TRACE(g.name);
        QString const tag = QString::fromLatin1(g.name).replace(QLatin1Char(' '), QLatin1Char('-'));
        QString const shots = folder(QStringLiteral("graded-") + tag);
        for (int i = 1; i <= 2; ++i)
            ASSERT_NO_FATAL_FAILURE(
                writePlate(shots + QStringLiteral("/g_%1.tif").arg(i, 4, 10, QLatin1Char('0')), g.plate));
        QString const first = shots + QStringLiteral("/g_0001.tif");
        {
            auto const clip = boost::make_shared<TOVA::StillSequenceClip>(first);
            ASSERT_TRUE(clip->is_loaded());
            ASSERT_NO_FATAL_FAILURE(g.grade(*clip->getLookSettings()));
            ASSERT_TRUE(clip->saveToVmk());
        }
        auto const said = [](Output const& o) {
            return QStringLiteral("frame 0 could not be made: g_: No colour conversion from REC709/REC709 "
                                  "to %1: frames refused")
                .arg(QLatin1String(o.refusedTo));
        };
        for (Output const& o : outputs) {
            SCOPED_TRACE(o.preset);
            QString const out = folder(QStringLiteral("graded-out-%1-%2").arg(tag).arg(&o - outputs));
            RenderRun const run = render(QLatin1String(o.preset), first, out, 1);
            bool const refused = *o.refusedTo != '\0';
            if (!refused) {
                ASSERT_EQ(run.code, 0) << run.error.right(2000).toStdString();
                ASSERT_NO_FATAL_FAILURE(expectFrameMeans(out, {g.expected, g.expected}, run.error));
            } else {
                EXPECT_NE(run.code, 0);
                EXPECT_TRUE(run.error.contains(said(o))) << run.error.right(2000).toStdString();
                EXPECT_TRUE(rendered(out).isEmpty());
            }

            // The window's road: the job catcher given the clip, as File > Export hands it over.
            QString const windowOut =
                folder(QStringLiteral("graded-window-%1-%2").arg(tag).arg(&o - outputs));
            auto const clip = ClipFactory::clip(first, 0);
            ASSERT_TRUE(clip && clip->is_loaded());
            clip->setInAndOut(0, 1);
            ExportJobCatcher catcher(boost::shared_ptr<PluginManager>(), nullptr);
            std::vector<BatchJobPtr> made;
            QObject::connect(&catcher, &ExportJobCatcher::addBatchJob,
                             [&made](BatchJobPtr job) { made.push_back(job); });
            auto filename = boost::make_shared<ExportJobDescription::Filename>();
            filename->name = QStringLiteral("g");
            filename->folder = windowOut + QLatin1Char('/');
            catcher.exportJobs(
                boost::make_shared<ExportClipDesc>(presetFor(o, 1, windowOut), filename,
                                                   boost::make_shared<TIMELINE::TimeLine_Core>(clip, true)));
            ASSERT_EQ(made.size(), 1u);
            runJob(*made.front());
            QString const description = made.front()->getDescription();
            if (!refused) {
                EXPECT_EQ(made.front()->getStatus(), BatchJob::Finished) << description.toStdString();
                ASSERT_NO_FATAL_FAILURE(expectFrameMeans(windowOut, {g.expected, g.expected}, description));
            } else {
                EXPECT_EQ(made.front()->getStatus(), BatchJob::FinishedWithError);
                EXPECT_TRUE(description.contains(said(o))) << description.toStdString();
                EXPECT_TRUE(rendered(windowOut).isEmpty());
            }
        }
    }
}

// The colour ffmpeg's lut3d filter makes of `rgb` through the cube, from a 16-bit plate of it.
std::array<double, 3> ffmpegCube(QString const& cube, std::array<double, 3> const& rgb,
                                 QString const& scratch)
{
    QString const plate = scratch + QStringLiteral("/cube-in.tif");
    writeColour(plate, rgb, "uint16");
    QProcess filter;
    filter.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), plate,
                  QStringLiteral("-vf"), QStringLiteral("lut3d=file=%1:interp=trilinear").arg(cube),
                  QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"),
                  QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb48le"),
                  QStringLiteral("-")});
    if (!filter.waitForFinished(kDeadlineMs))
        return {-1, -1, -1};
    QByteArray const bytes = filter.readAllStandardOutput();
    if (bytes.size() < 6)
        return {-1, -1, -1};
    auto const* samples = reinterpret_cast<unsigned char const*>(bytes.constData());
    return {(samples[0] | (samples[1] << 8)) / 65535.0, (samples[2] | (samples[3] << 8)) / 65535.0,
            (samples[4] | (samples[5] << 8)) / 65535.0};
}

// A still's effects in each sidecar form, DPX and TIFF: the effect stack's CDL, a saturation effect beside
// the CDL switched off, the CDL before a square-root cube; each renders through VOLTrun and the window's
// export road by the formula on the plate's code values (the cube by ffmpeg's lut3d), though the still's
// look reads colour version 3. The look's own CDL has no stage in a still's graph and changes nothing.
TEST_F(VoltrunStillSequenceTest, AStillsEffectsRenderByTheirFormulaInEverySidecarForm)
{
    std::array<double, 3> const plate{0.55, 0.30, 0.20};
    Cdl const cdl{{1.20, 0.90, 1.00}, {0.05, -0.02, 0.00}, {2.00, 1.00, 0.50}, 0.80};
    QString const cube = folder(QStringLiteral("still-cubes")) + QStringLiteral("/root.cube");
    ASSERT_NO_FATAL_FAILURE(writeRootCube(cube, 17));
    QByteArray lutSession;
    {
        ZarnImage3DLutEffect lut;
        lut.setLutPath(cube);
        lut.setLutEdgeLength(17);
        lutSession = lut.getSessionData();
    }
    QByteArray saturationSession;
    {
        ZarnImageSaturationEffect saturation;
        saturation.setValue(1.5f);
        saturationSession = saturation.getSessionData();
    }
    using Expect = std::function<std::array<double, 3>(std::array<double, 3> const&)>;
    QString const scratch = folder(QStringLiteral("still-cube-scratch"));
    struct Grade
    {
        char const* name;
        QByteArray effects;
        Expect expected;
    } const grades[] = {
        {"cdl", effectModule(ZarnImageCDLEffect::ClassId, true, 1, cdl.session()),
         [&](auto const& in) { return cdl.apply(in); }},
        {"cdl disabled, saturation",
         effectModule(ZarnImageCDLEffect::ClassId, false, 1, cdl.session()) +
             effectModule(ZarnImageSaturationEffect::ClassId, true, 2, saturationSession),
         [](auto const& in) {
             return Cdl::applySaturation(in, 1.5, {0.212671, 0.715160, 0.072169});
         }},
        {"cdl then cube",
         effectModule(ZarnImageCDLEffect::ClassId, true, 1, cdl.session()) +
             effectModule(ZarnImage3DLutEffect::ClassId, true, 2, lutSession),
         [&](auto const& in) { return ffmpegCube(cube, cdl.apply(in), scratch); }},
    };
    struct Form
    {
        char const* name;
        SidecarForm form;
    } const forms[] = {{"as saved", SidecarForm::Saved},
                       {"with the look's cdl", SidecarForm::WithSettingsModule},
                       {"older without marker", SidecarForm::OlderWithoutMarker}};
    struct Plate
    {
        char const* extension;
        char const* type;
        double steps;
    } const plates[] = {{"dpx", "uint10", 1023}, {"tif", "uint16", 65535}};
    for (Grade const& g : grades)
        for (Form const& f : forms)
            for (Plate const& p : plates) {
                SCOPED_TRACE(
                    QStringLiteral("%1, %2, %3")
                        .arg(QLatin1String(g.name), QLatin1String(f.name), QLatin1String(p.extension))
                        .toStdString());
                QString const tag = QStringLiteral("%1-%2-%3")
                                        .arg(&g - grades)
                                        .arg(&f - forms)
                                        .arg(QLatin1String(p.extension));
                QString const shots = folder(QStringLiteral("effects-") + tag);
                for (int i = 1; i <= 2; ++i)
                    ASSERT_NO_FATAL_FAILURE(writeColour(shots + QStringLiteral("/e_%1.%2")
                                                                    .arg(i, 4, 10, QLatin1Char('0'))
                                                                    .arg(QLatin1String(p.extension)),
                                                        plate, p.type));
                QString const first = shots + QStringLiteral("/e_0001.") + QLatin1String(p.extension);
                {
                    QFile sidecar(shots + QStringLiteral("/e_#.") + QLatin1String(p.extension) +
                                  QStringLiteral(".VMK"));
                    ASSERT_TRUE(sidecar.open(QIODevice::WriteOnly));
                    sidecar.write(stillSidecar(f.form, g.effects));
                }
                std::array<double, 3> code{};
                for (std::size_t k = 0; k < 3; ++k)
                    code[k] = std::round(plate[k] * p.steps) / p.steps;
                std::array<double, 3> const expected = g.expected(code);

                auto const expectFrames = [&](QString const& out, QString const& said) {
                    QStringList const frames = rendered(out);
                    ASSERT_EQ(frames.size(), 2) << said.right(2000).toStdString();
                    for (QString const& frame : frames) {
                        std::array<double, 3> const m = channelMeans(frame);
                        for (std::size_t k = 0; k < 3; ++k)
                            EXPECT_NEAR(m[k], expected[k], 0.004) << frame.toStdString() << " channel " << k;
                    }
                };
                QString const out = folder(QStringLiteral("effects-out-") + tag);
                RenderRun const run = render(QStringLiteral("Plates"), first, out, 1);
                ASSERT_EQ(run.code, 0) << run.error.right(2000).toStdString();
                ASSERT_NO_FATAL_FAILURE(expectFrames(out, run.error));

                // The window's road: the job catcher given the clip, as File > Export hands it over.
                QString const windowOut = folder(QStringLiteral("effects-window-") + tag);
                auto const clip = ClipFactory::clip(first, 0);
                ASSERT_TRUE(clip && clip->is_loaded());
                clip->setInAndOut(0, 1);
                ExportJobCatcher catcher(boost::shared_ptr<PluginManager>(), nullptr);
                std::vector<BatchJobPtr> made;
                QObject::connect(&catcher, &ExportJobCatcher::addBatchJob,
                                 [&made](BatchJobPtr job) { made.push_back(job); });
                auto filename = boost::make_shared<ExportJobDescription::Filename>();
                filename->name = QStringLiteral("e");
                filename->folder = windowOut + QLatin1Char('/');
                catcher.exportJobs(boost::make_shared<ExportClipDesc>(
                    presetOf(ExportFormat::TIFF, 1, windowOut), filename,
                    boost::make_shared<TIMELINE::TimeLine_Core>(clip, true)));
                ASSERT_EQ(made.size(), 1u);
                runJob(*made.front());
                EXPECT_EQ(made.front()->getStatus(), BatchJob::Finished)
                    << made.front()->getDescription().toStdString();
                ASSERT_NO_FATAL_FAILURE(expectFrames(windowOut, made.front()->getDescription()));
            }
}

} // namespace stillrender
