// Every pixel of a render comes from its own clip's look, in the file's encoding: each eye of a pair (alone,
// apart, in both views of one file), a still's effects on the picture the viewer shows and a linear file
// holding its light, an ACES file converted, sidecars beside the clips and in a master folder, through our
// renderer, the window's export of a clip and its export of a timeline. Plates are written by oiiotool, the
// files read back by oiiotool and exrheader, and the colours computed from the formulas and by OpenColorIO.
#include "RendererTestSupport.h"

#include "clip/ClipFactory.h"
#include "clip/kinds/Clip3d.h"
#include "effects/ZarnImageCDLEffect.h"
#include "export/catcher/ExportJobCatcher.h"
#include "export/catcher/kinds/ExportClipDesc.h"
#include "export/jobs/ExportClipListJobDescriptionConcrete.h"
#include "look/ClipLookSettings.h"
#include "look/OutputTransformSettings.h"
#include "support/StillLookSidecar.h"
#include "support/ToolOutput.h"
#include "timeline/SharedTimelineContext.h"
#include "timeline/TimeLine_Core.h"

#include <OpenColorIO/OpenColorIO.h>

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

using namespace renderertest;

// Named apart: the suites of this folder build in one unit.
namespace lookroads {

namespace OCIO = OCIO_NAMESPACE;

constexpr int kDeadlineMs = 600000;
using Rgb = std::array<double, 3>;

using pellix::test::toolOutput;

// A frame of one colour as a compositing package writes its plates.
void writePlate(QString const& path, Rgb const& rgb, char const* type)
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

// The mean of a movie's first frame as FFmpeg decodes it to 16-bit RGB, on 0 to 1.
Rgb movieMeans(QString const& path)
{
    QProcess decode;
    decode.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                  QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"),
                  QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb48le"),
                  QStringLiteral("-")});
    decode.waitForFinished(kDeadlineMs);
    QByteArray const pixels = decode.readAllStandardOutput();
    Rgb sum{0, 0, 0};
    int const count = pixels.size() / 6;
    EXPECT_GT(count, 0) << path.toStdString() << ": " << decode.readAllStandardError().toStdString();
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k)
            sum[std::size_t(k)] +=
                double(std::uint8_t(pixels[i * 6 + 2 * k]) | std::uint8_t(pixels[i * 6 + 2 * k + 1]) << 8) /
                65535.0;
    return count > 0 ? Rgb{sum[0] / double(count), sum[1] / double(count), sum[2] / double(count)}
                     : Rgb{-1, -1, -1};
}

// The mean of the channels of a file (a view's, named), on 0 to 1 for whole-number samples.
Rgb meansOf(QString const& path, QString const& channels = QStringLiteral("R,G,B"))
{
    if (path.endsWith(QLatin1String(".mov")))
        return movieMeans(path);
    QString const stats = toolOutput(
        QStringLiteral("oiiotool"), {path, QStringLiteral("--ch"), channels, QStringLiteral("--printstats")});
    QRegularExpressionMatch const match =
        QRegularExpression(QStringLiteral("Stats Avg: ([0-9.eE+-]+) ([0-9.eE+-]+) ([0-9.eE+-]+)"
                                          "(?: \\(of (\\d+)\\))?"))
            .match(stats);
    EXPECT_TRUE(match.hasMatch()) << path.toStdString() << ": " << stats.toStdString();
    if (!match.hasMatch())
        return {-1, -1, -1};
    double const top = match.captured(4).isEmpty() ? 1.0 : match.captured(4).toDouble();
    return {match.captured(1).toDouble() / top, match.captured(2).toDouble() / top,
            match.captured(3).toDouble() / top};
}

QString headerOf(QString const& exr)
{
    return toolOutput(QStringLiteral("exrheader"), {exr});
}

double decode709(double v)
{
    return v < 0.081 ? v / 4.5 : std::pow((v + 0.099) / 1.099, 1 / 0.45);
}

Rgb linearOf(Rgb const& code)
{
    return {decode709(code[0]), decode709(code[1]), decode709(code[2])};
}

// OpenColorIO's ACES 2065-1 of linear Rec. 709 light: into ACEScg by its Rec. 709 utility, then its ACEScg
// conversion.
Rgb acesOf(Rgb const& linear)
{
    auto group = OCIO::GroupTransform::Create();
    auto toAp1 = OCIO::BuiltinTransform::Create();
    toAp1->setStyle("UTILITY - ACES-AP1_to_LINEAR-REC709_BFD");
    toAp1->setDirection(OCIO::TRANSFORM_DIR_INVERSE);
    auto toAp0 = OCIO::BuiltinTransform::Create();
    toAp0->setStyle("ACEScg_to_ACES2065-1");
    group->appendTransform(toAp1);
    group->appendTransform(toAp0);
    float rgb[3] = {float(linear[0]), float(linear[1]), float(linear[2])};
    OCIO::Config::CreateRaw()->getProcessor(group)->getDefaultCPUProcessor()->applyRGB(rgb);
    return {rgb[0], rgb[1], rgb[2]};
}

// What a display of OpenColorIO makes of linear Rec. 709 light.
Rgb displayOf(char const* display, Rgb const& linear)
{
    auto group = OCIO::GroupTransform::Create();
    auto toXyz = OCIO::BuiltinTransform::Create();
    toXyz->setStyle("UTILITY - ACES-AP1_to_CIE-XYZ-D65_BFD");
    auto toAp1 = OCIO::BuiltinTransform::Create();
    toAp1->setStyle("UTILITY - ACES-AP1_to_LINEAR-REC709_BFD");
    toAp1->setDirection(OCIO::TRANSFORM_DIR_INVERSE);
    auto out = OCIO::BuiltinTransform::Create();
    out->setStyle(display);
    group->appendTransform(toAp1);
    group->appendTransform(toXyz);
    group->appendTransform(out);
    float rgb[3] = {float(linear[0]), float(linear[1]), float(linear[2])};
    OCIO::Config::CreateRaw()->getProcessor(group)->getDefaultCPUProcessor()->applyRGB(rgb);
    return {rgb[0], rgb[1], rgb[2]};
}

// The linear Rec. 709 light OpenColorIO finds in a display's code values: the display's inverse, then from
// its XYZ by the Rec. 709 utility.
Rgb lightOfDisplay(char const* display, Rgb const& code)
{
    auto group = OCIO::GroupTransform::Create();
    auto fromDisplay = OCIO::BuiltinTransform::Create();
    fromDisplay->setStyle(display);
    fromDisplay->setDirection(OCIO::TRANSFORM_DIR_INVERSE);
    auto toAp1 = OCIO::BuiltinTransform::Create();
    toAp1->setStyle("UTILITY - ACES-AP1_to_CIE-XYZ-D65_BFD");
    toAp1->setDirection(OCIO::TRANSFORM_DIR_INVERSE);
    auto toRec709 = OCIO::BuiltinTransform::Create();
    toRec709->setStyle("UTILITY - ACES-AP1_to_LINEAR-REC709_BFD");
    group->appendTransform(fromDisplay);
    group->appendTransform(toAp1);
    group->appendTransform(toRec709);
    float rgb[3] = {float(code[0]), float(code[1]), float(code[2])};
    OCIO::Config::CreateRaw()->getProcessor(group)->getDefaultCPUProcessor()->applyRGB(rgb);
    return {rgb[0], rgb[1], rgb[2]};
}

void expectNear(Rgb const& got, Rgb const& expected, double tolerance, std::string const& what)
{
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(got[k], expected[k], tolerance) << what << " channel " << k;
}

QStringList filesIn(QString const& folder, QString const& pattern = QStringLiteral("*"))
{
    QStringList files;
    for (QString const& name : QDir(folder).entryList({pattern}, QDir::Files, QDir::Name))
        files << folder + QLatin1Char('/') + name;
    return files;
}

// The output encodings of a render.
enum class Encoding
{
    Display, // 16-bit TIFF, Rec. 709 code values
    Linear,  // OpenEXR
    Aces,    // OpenEXR with "Use ACES"
    MultiView
};

enum class FrontEnd
{
    Renderer, // VOLTrun
    Window,   // File > Export of the clip: the clip list through the job catcher
    Timeline  // a timeline holding the clip, exported whole
};

char const* nameOf(FrontEnd front)
{
    return front == FrontEnd::Renderer ? "VOLTrun" : front == FrontEnd::Window ? "window" : "timeline";
}

class RenderedLookRoadsTest : public RendererTest
{
protected:
    // The window's export renders on the program's shared timeline context.
    RenderedLookRoadsTest() { pellix::test::startSharedTimelineContext(); }
    ~RenderedLookRoadsTest() override { TOVA::Clip::SetMasterVMKPath(QString()); }

    // A preset of the encoding and 3D mode, saved where the renderer finds it and naming the folder.
    // A display encoding is a 16-bit TIFF unless `type` names another format.
    ExportPresetPtr preset(QString const& name, Encoding encoding, int mode, QString const& out,
                           std::function<void(ExportFormat&)> const& more = nullptr, int type = -1)
    {
        bool const exr = encoding != Encoding::Display;
        ExportPresetPtr const p = presetOf(exr         ? ExportFormat::OpenEXR
                                           : type >= 0 ? type
                                                       : ExportFormat::TIFF,
                                           1, out);
        p->name = name;
        ExportFormat& format = *p->formats.first();
        format.export3dMode = Export3dMode(mode);
        if (!exr && type < 0)
            format.pixelType = unsigned(ZarnImage::RGB16I);
        if (encoding == Encoding::Aces)
            format.exporterData = QStringLiteral("<OEXR><ACES value=\"1\"/></OEXR>");
        if (encoding == Encoding::MultiView)
            format.exporterData = QStringLiteral("<OEXR><MultiView value=\"1\"/></OEXR>");
        if (more)
            more(format);
        p->outputTransform = format.outputTransform;
        addTreePreset(p);
        return p;
    }

    // A two-frame DPX sequence of the colour, its still look's CDL slope in the sidecar at `sidecar` (none
    // when empty): the path of its first frame.
    QString stillSequence(QString const& name, Rgb const& colour, double slope = 1.0)
    {
        QString const where = folder(name);
        for (int i = 1; i <= 2; ++i) {
            writePlate(where + QStringLiteral("/%1_%2.dpx").arg(name).arg(i, 4, 10, QLatin1Char('0')), colour,
                       "uint10");
        }
        if (slope != 1.0)
            writeSidecar(where + QStringLiteral("/%1_#.dpx.VMK").arg(name), slope);
        return where + QStringLiteral("/%1_0001.dpx").arg(name);
    }

    static void writeSidecar(QString const& path, double slope, int imageColorSpace = 1, int imageGamma = 1)
    {
        pellix::test::Cdl const cdl{{slope, slope, slope}, {0, 0, 0}, {1, 1, 1}, 1};
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(pellix::test::stillSidecar(
            pellix::test::SidecarForm::Saved,
            pellix::test::effectModule(ZarnImageCDLEffect::ClassId, true, 1, cdl.session()), imageColorSpace,
            imageGamma));
    }

    // The plate's code values in a 10-bit file, graded by the slope.
    static Rgb graded(Rgb const& colour, double slope)
    {
        Rgb out{};
        for (std::size_t k = 0; k < 3; ++k)
            out[k] = std::min(1.0, std::round(colour[k] * 1023) / 1023 * slope);
        return out;
    }

    static Rgb encoded(Rgb const& picture, Encoding encoding)
    {
        if (encoding == Encoding::Display)
            return picture;
        Rgb const linear = linearOf(picture);
        return encoding == Encoding::Aces ? acesOf(linear) : linear;
    }

    struct Run
    {
        int code = -1;
        QString said;
    };

    // Frames 0-1 through the front end into `out`: the renderer given the clip's files, or the job catcher
    // given the clip opened as the window opens it.
    Run render(FrontEnd front, ExportPresetPtr const& p, QStringList const& inputs, QString const& out,
               QStringList const& extra = {})
    {
        Run result;
        if (front == FrontEnd::Renderer) {
            QStringList args{QStringLiteral("--exportPreset"), p->name};
            args << (inputs.size() == 2 ? QStringLiteral("--i3d") : QStringLiteral("--i")) << inputs;
            args << QStringLiteral("--outDir") << out << QStringLiteral("-s") << QStringLiteral("0")
                 << QStringLiteral("-e") << QStringLiteral("1") << extra;
            QProcess run;
            run.start(renderer(), args);
            if (!run.waitForFinished(kDeadlineMs)) {
                run.kill();
                run.waitForFinished(kDeadlineMs);
            }
            result.code = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
            result.said = QString::fromLocal8Bit(run.readAllStandardError());
            return result;
        }
        boost::shared_ptr<TOVA::Clip> clip =
            inputs.size() == 2
                ? ClipFactory::clip3d(ClipFactory::clip(inputs[0], 0), ClipFactory::clip(inputs[1], 0), 0, 0)
                : ClipFactory::clip(inputs[0], 0);
        if (!clip || !clip->is_loaded()) {
            result.said = QStringLiteral("the clip did not open");
            return result;
        }
        clip->setInAndOut(0, 1);
        ExportJobCatcher catcher(boost::shared_ptr<PluginManager>(), nullptr);
        std::vector<BatchJobPtr> made;
        QObject::connect(&catcher, &ExportJobCatcher::addBatchJob,
                         [&made](BatchJobPtr job) { made.push_back(job); });
        auto const copy = boost::make_shared<ExportPreset>(*p);
        copy->outputFolderSelMode = 1;
        copy->outputFolder = out;
        if (front == FrontEnd::Window) {
            catcher.exportJobs(boost::make_shared<ExportClipListJobDescriptionConcrete>(
                copy, QList<boost::shared_ptr<TOVA::Clip>>{clip}));
        } else {
            auto filename = boost::make_shared<ExportJobDescription::Filename>();
            filename->name = QStringLiteral("timeline");
            filename->folder = out + QLatin1Char('/');
            catcher.exportJobs(boost::make_shared<ExportClipDesc>(
                copy, filename, boost::make_shared<TIMELINE::TimeLine_Core>(clip, true)));
        }
        result.code = made.empty() ? -1 : 0;
        for (BatchJobPtr const& job : made) {
            runJob(*job);
            result.said += job->getDescription() + QLatin1Char('\n');
            if (job->getStatus() != BatchJob::Finished)
                result.code = 1;
        }
        return result;
    }
};

Rgb const kLeft{0.8, 0.2, 0.1};
Rgb const kRight{0.3, 0.6, 0.9};
double const kLeftSlope = 0.5;
double const kRightSlope = 0.25;

// What a render of a pair wrote: each file's eye, by the file's name (`_L`, `_R` as the eyes apart are
// named; any file else), and in a two-view file the right view too.
struct EyeFiles
{
    char const* pattern;
    bool rightEye;
    bool withRightView; // a two-view file: its default view the left eye, "right" the right
};

// A pair of DPX stills, each eye graded by its own sidecar's CDL: every 3D mode that renders an eye alone,
// the eyes apart, or both views of one file, writes each eye's own look in the file's encoding (linear light
// of the picture the viewer shows, ACES), through the renderer, the window's export and a timeline's. Right
// Eye Only in OpenEXR wrote code values, and Separate Eyes with MultiView the same two-view file twice.
TEST_F(RenderedLookRoadsTest, EachEyeOfAStillPairRendersItsOwnLookInTheFilesEncoding)
{
    QStringList const pair{stillSequence(QStringLiteral("plateL"), kLeft, kLeftSlope),
                           stillSequence(QStringLiteral("plateR"), kRight, kRightSlope)};
    struct Road
    {
        int mode;
        Encoding encoding;
        std::vector<EyeFiles> files;
        std::vector<FrontEnd> fronts;
    };
    std::vector<FrontEnd> const all{FrontEnd::Renderer, FrontEnd::Window, FrontEnd::Timeline};
    std::vector<FrontEnd> const clips{FrontEnd::Renderer, FrontEnd::Window};
    Road const roads[] = {
        {Export3dRightEyeOnly, Encoding::Linear, {{"*", true, false}}, all},
        {Export3dRightEyeOnly, Encoding::Aces, {{"*", true, false}}, all},
        {Export3dLeftEyeOnly, Encoding::Linear, {{"*", false, false}}, all},
        {Export3dSeparateEyes, Encoding::Linear, {{"*_L.*", false, false}, {"*_R.*", true, false}}, clips},
        {Export3dSeparateEyes, Encoding::Aces, {{"*_L.*", false, false}, {"*_R.*", true, false}}, clips},
        {Export3dSeparateEyes, Encoding::MultiView, {{"*_L.*", false, false}, {"*_R.*", true, false}}, clips},
        {Export3dRightEyeOnly, Encoding::MultiView, {{"*", true, false}}, all},
        {Export3dDisabled, Encoding::MultiView, {{"*", false, true}}, all},
        {Export3dSideBySide, Encoding::MultiView, {{"*", false, true}}, all},
    };
    int n = 0;
    for (Road const& road : roads) {
        for (FrontEnd const front : road.fronts) {
            std::string const trace = "mode " + std::to_string(road.mode) + ", encoding " +
                                      std::to_string(int(road.encoding)) + ", " + nameOf(front);
            SCOPED_TRACE(trace);
            QString const out = folder(QStringLiteral("eyes%1").arg(n++));
            ExportPresetPtr const p = preset(QStringLiteral("Eyes %1").arg(n), road.encoding, road.mode, out);
            Run const run = render(front, p, pair, out);
            ASSERT_EQ(run.code, 0) << run.said.right(3000).toStdString();
            Encoding const file = road.encoding == Encoding::MultiView ? Encoding::Linear : road.encoding;
            QStringList const written = filesIn(out);
            int expectedFiles = 0;
            for (EyeFiles const& eye : road.files) {
                QStringList const files = filesIn(out, QLatin1String(eye.pattern));
                ASSERT_EQ(files.size(), 2) << eye.pattern << ": " << written.join(' ').toStdString();
                expectedFiles += int(files.size());
                Rgb const own = eye.rightEye ? encoded(graded(kRight, kRightSlope), file)
                                             : encoded(graded(kLeft, kLeftSlope), file);
                for (QString const& path : files) {
                    expectNear(meansOf(path), own, 0.004, path.toStdString());
                    if (road.encoding == Encoding::Display)
                        continue;
                    QString const header = headerOf(path);
                    EXPECT_EQ(header.contains(QStringLiteral("acesImageContainerFlag")),
                              road.encoding == Encoding::Aces)
                        << header.toStdString();
                    EXPECT_EQ(header.contains(QStringLiteral("multiView")), eye.withRightView)
                        << header.toStdString();
                    if (eye.withRightView)
                        expectNear(meansOf(path, QStringLiteral("right.R,right.G,right.B")),
                                   encoded(graded(kRight, kRightSlope), file), 0.004, path.toStdString());
                }
            }
            EXPECT_EQ(written.size(), expectedFiles) << written.join(' ').toStdString();
        }
    }
}

// A pair whose sidecars stand in a master folder, each under the name the program gives it there: the
// renderer given the folder grades each eye by its own there, in every 3D mode; an eye the folder holds none
// for takes what the window gives it, its sidecar beside it, else the look it was shot with, and the renderer
// says which. The right eye took the left eye's sidecar.
TEST_F(RenderedLookRoadsTest, AMasterFolderGivesEachEyeItsOwnSidecar)
{
    QString const master = folder(QStringLiteral("master"));
    struct Right
    {
        char const* name;
        double inMaster; // 0: none there
        double beside;   // 0: none beside the clip
        double expected;
        char const* said; // what the renderer says of the right eye; empty for nothing
    } const rights[] = {
        {"its own in the folder", kRightSlope, 0.75, kRightSlope, ""},
        {"its own beside it", 0, 0.75, 0.75, "the right eye takes the look of its sidecar "},
        {"none", 0, 0, 1.0, "the right eye takes the look the clip was shot with instead"},
    };
    struct Mode
    {
        int mode;
        Encoding encoding;
        std::vector<EyeFiles> files;
    } const modes[] = {
        {Export3dSeparateEyes, Encoding::Display, {{"*_L.*", false, false}, {"*_R.*", true, false}}},
        {Export3dRightEyeOnly, Encoding::Display, {{"*", true, false}}},
        {Export3dDisabled, Encoding::MultiView, {{"*", false, true}}},
    };
    int n = 0;
    for (Right const& right : rights) {
        SCOPED_TRACE(right.name);
        QString const tag = QStringLiteral("m%1").arg(&right - rights);
        QStringList const pair{
            stillSequence(tag + QStringLiteral("L"), kLeft),
            stillSequence(tag + QStringLiteral("R"), kRight, right.beside ? right.beside : 1.0)};
        for (int eye = 0; eye < 2; ++eye) {
            double const slope = eye == 0 ? kLeftSlope : right.inMaster;
            auto const clip = ClipFactory::clip(pair[eye], 0);
            ASSERT_TRUE(clip && clip->is_loaded());
            if (slope != 0) {
                ASSERT_NO_FATAL_FAILURE(writeSidecar(clip->getVmkPath(master), slope));
            }
        }
        Rgb const rightPicture = graded(kRight, right.expected);
        for (Mode const& m : modes) {
            SCOPED_TRACE(m.mode);
            QString const out = folder(QStringLiteral("master-out%1").arg(n++));
            ExportPresetPtr const p = preset(QStringLiteral("Master %1").arg(n), m.encoding, m.mode, out);
            Run const run =
                render(FrontEnd::Renderer, p, pair, out, {QStringLiteral("--masterVMKFolder"), master});
            ASSERT_EQ(run.code, 0) << run.said.right(3000).toStdString();
            QString const said =
                *right.said ? QLatin1String(right.said) : QLatin1String("the right eye takes");
            EXPECT_EQ(run.said.contains(said), *right.said != '\0') << run.said.right(3000).toStdString();
            EXPECT_FALSE(run.said.contains(QLatin1String("the left eye takes"))) << run.said.toStdString();
            Encoding const file = m.encoding == Encoding::MultiView ? Encoding::Linear : m.encoding;
            for (EyeFiles const& eye : m.files) {
                QStringList const files = filesIn(out, QLatin1String(eye.pattern));
                ASSERT_EQ(files.size(), 2) << eye.pattern;
                for (QString const& path : files) {
                    expectNear(meansOf(path),
                               encoded(eye.rightEye ? rightPicture : graded(kLeft, kLeftSlope), file), 0.004,
                               path.toStdString());
                    if (eye.withRightView)
                        expectNear(meansOf(path, QStringLiteral("right.R,right.G,right.B")),
                                   encoded(rightPicture, file), 0.004, path.toStdString());
                }
            }
        }
        // What the window gives the eyes with that master folder: the same.
        TOVA::Clip::SetMasterVMKPath(master);
        QString const out = folder(QStringLiteral("master-window%1").arg(&right - rights));
        Run const run = render(
            FrontEnd::Window,
            preset(QStringLiteral("Master window"), Encoding::Display, Export3dSeparateEyes, out), pair, out);
        TOVA::Clip::SetMasterVMKPath(QString());
        ASSERT_EQ(run.code, 0) << run.said.toStdString();
        for (QString const& path : filesIn(out, QStringLiteral("*_R.*")))
            expectNear(meansOf(path), rightPicture, 0.004, path.toStdString());
        for (QString const& path : filesIn(out, QStringLiteral("*_L.*")))
            expectNear(meansOf(path), graded(kLeft, kLeftSlope), 0.004, path.toStdString());
    }
}

// A still's CDL acts on the picture the viewer shows, in every output encoding: a linear file holds that
// picture's light (it held the CDL of linear light), an ACES file its light in ACES 2065-1 (it held Rec. 709
// light under ACES primaries), an output at Gamma 2.6 or in sRGB its code values by the curve (2.6 was
// refused, sRGB a pure 2.2 power); through the renderer, the window's export and a timeline's. OpenColorIO
// gives the ACES, DCI-P3 and sRGB values.
TEST_F(RenderedLookRoadsTest, AStillsEffectsActOnThePictureInEveryEncoding)
{
    Rgb const plate{0.9, 0.5, 0.1};
    double const slope = 0.5;
    auto const transform = [](int colorSpace, int gamma) {
        return [=](ExportFormat& format) {
            format.outputTransform.setOutputTransformEnabled(true);
            format.outputTransform.setColorSpace(OutputTransformSettings::OtsColorSpace(colorSpace));
            format.outputTransform.setGamma(OutputTransformSettings::OtsGamma(gamma));
        };
    };
    auto const times = [](double k, Rgb const& v) { return Rgb{k * v[0], k * v[1], k * v[2]}; };
    Rgb const code = graded(plate, 1.0);
    Rgb const light = linearOf(code);
    auto const power = [](Rgb const& v, double p) {
        return Rgb{std::pow(v[0], p), std::pow(v[1], p), std::pow(v[2], p)};
    };
    struct Road
    {
        char const* name;
        Encoding encoding;
        std::function<void(ExportFormat&)> more;
        int imageColorSpace, imageGamma; // the still's own
        Rgb expected;
        int type = -1; // a display encoding's format other than 16-bit TIFF
        int files = 2;
        double tolerance = 0.004;
    } const roads[] = {
        {"linear", Encoding::Linear, nullptr, 1, 1, linearOf(times(slope, code))},
        // Linear light in whole-number samples: it failed for the half floats a linear OpenEXR takes.
        {"linear TIFF", Encoding::Display, transform(1, 0), 1, 1, linearOf(times(slope, code))},
        {"linear DPX", Encoding::Display, transform(1, 0), 1, 1, linearOf(times(slope, code)),
         ExportFormat::DPX},
        {"linear JPEG", Encoding::Display, transform(1, 0), 1, 1, linearOf(times(slope, code)),
         ExportFormat::JPEG, 2, 0.01},
        {"linear ProRes", Encoding::Display, transform(1, 0), 1, 1, linearOf(times(slope, code)),
         ExportFormat::AppleProRes, 1, 0.006},
        {"ACES", Encoding::Aces, nullptr, 1, 1, acesOf(linearOf(times(slope, code)))},
        {"Rec. 709 at 2.6", Encoding::Display, transform(1, 1002), 1, 1, times(slope, power(light, 1 / 2.6))},
        {"DCI-P3 at 2.6", Encoding::Display, transform(1001, 1002), 1, 1,
         times(slope, displayOf("DISPLAY - CIE-XYZ-D65_to_G2.6-P3-DCI-BFD", light))},
        {"DCI-P3 at 2.6 of a DCI-P3 still at 2.2", Encoding::Display, transform(1001, 1002), 1001, 1001,
         times(slope, power(power(code, 2.2), 1 / 2.6))},
        {"sRGB", Encoding::Display, transform(4, 8), 1, 1,
         times(slope, displayOf("DISPLAY - CIE-XYZ-D65_to_sRGB", light))},
    };
    int n = 0;
    for (Road const& road : roads) {
        QString const name = QStringLiteral("still%1").arg(&road - roads);
        QString const first = stillSequence(name, plate);
        ASSERT_NO_FATAL_FAILURE(
            writeSidecar(QFileInfo(first).absolutePath() + QStringLiteral("/%1_#.dpx.VMK").arg(name), slope,
                         road.imageColorSpace, road.imageGamma));
        for (FrontEnd const front : {FrontEnd::Renderer, FrontEnd::Window, FrontEnd::Timeline}) {
            SCOPED_TRACE(std::string(road.name) + ", " + nameOf(front));
            QString const out = folder(QStringLiteral("still-out%1").arg(n++));
            ExportPresetPtr const p =
                preset(QStringLiteral("Still %1").arg(n), road.encoding, 0, out, road.more, road.type);
            Run const run = render(front, p, {first}, out);
            EXPECT_EQ(run.code, 0) << run.said.right(3000).toStdString();
            QStringList const files = filesIn(out);
            EXPECT_EQ(files.size(), road.files) << files.join(' ').toStdString();
            for (QString const& path : files) {
                expectNear(meansOf(path), road.expected, road.tolerance, path.toStdString());
                if (road.encoding == Encoding::Aces) {
                    QString const header = headerOf(path);
                    EXPECT_TRUE(header.contains(QStringLiteral("acesImageContainerFlag (type int): 1")))
                        << header.toStdString();
                    EXPECT_TRUE(
                        header.contains(QRegularExpression(QStringLiteral("red +\\(0.7347 0.2653\\)"))))
                        << header.toStdString();
                }
            }
        }
    }
}

// Whether oiiotool finds the two files' pictures (a view's channels of the first) the same.
::testing::AssertionResult samePicture(QString const& file, QString const& other,
                                       QString const& channels = QStringLiteral("R,G,B"))
{
    int code = -1;
    QString const said = toolOutput(QStringLiteral("oiiotool"),
                                    {file, QStringLiteral("--ch"), channels, QStringLiteral("--chnames"),
                                     QStringLiteral("R,G,B"), other, QStringLiteral("--diff"),
                                     QStringLiteral("--fail"), QStringLiteral("0.002")},
                                    &code);
    if (code == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << file.toStdString() << " against " << other.toStdString() << ": " << said.toStdString();
}

// A pair of raw clips, each eye's own exposure in its sidecar: Right Eye Only in OpenEXR holds the right eye
// as it renders to OpenEXR on its own, through the renderer and a timeline's export (it held the right eye's
// display code values: only the pair's active eye, the left, was given the file's encoding).
TEST_F(RenderedLookRoadsTest, TheRightEyeOfARawPairAloneRendersItsOwnLinearLight)
{
    JobsClipOptions options;
    options.frames = 2;
    auto const leftClip = generatedClip(options);
    auto const rightClip = generatedClip(options);
    leftClip->getLookSettings()->ExposureCompensation().set(-1.5f);
    rightClip->getLookSettings()->ExposureCompensation().set(1.0f);
    ASSERT_TRUE(leftClip->saveToVmk()) << leftClip->getVmkErrorMessage().toStdString();
    ASSERT_TRUE(rightClip->saveToVmk()) << rightClip->getVmkErrorMessage().toStdString();
    int n = 0;
    auto const renderInto = [&](FrontEnd front, int mode, QStringList const& inputs) {
        QString const out = folder(QStringLiteral("raw%1").arg(n++));
        Run const run =
            render(front, preset(QStringLiteral("Raw %1").arg(n), Encoding::Linear, mode, out), inputs, out);
        EXPECT_EQ(run.code, 0) << run.said.right(3000).toStdString();
        return filesIn(out);
    };
    // Each eye on its own: the right eye's are the reference, the left's another picture.
    QStringList const right = renderInto(FrontEnd::Renderer, 0, {rightClip->path()});
    QStringList const left = renderInto(FrontEnd::Renderer, 0, {leftClip->path()});
    ASSERT_EQ(right.size(), 2);
    ASSERT_EQ(left.size(), 2);
    ASSERT_FALSE(samePicture(left[0], right[0]));
    for (FrontEnd const front : {FrontEnd::Renderer, FrontEnd::Timeline}) {
        SCOPED_TRACE(nameOf(front));
        QStringList const files =
            renderInto(front, Export3dRightEyeOnly, {leftClip->path(), rightClip->path()});
        ASSERT_EQ(files.size(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(samePicture(files[i], right[i]));
    }
}

// A raw clip of colour rendered to TIFF into every colour space and every gamma curve the export dialog
// offers: each is developed into its own picture, none falls back on the camera's RGB or on linear light,
// and XYZ, which the raw development has no output for, is refused before a frame, naming it, with nothing
// written; through the renderer and the window's export. XYZ rendered camera RGB, only logged.
TEST_F(RenderedLookRoadsTest, ARawClipRendersEachOutputTheDialogOffersOrRefusesItNamed)
{
    JobsClipOptions options;
    options.frames = 2;
    // A colour, not a grey, so that the gamuts part.
    options.mosaic = [](k7q::ClipSpec const& spec, unsigned, std::uint64_t) {
        std::uint32_t const top = (1u << spec.bitDepth) - 1;
        std::vector<std::uint16_t> sites(std::size_t(spec.width) * spec.height);
        for (std::uint32_t y = 0; y < spec.height; ++y)
            for (std::uint32_t x = 0; x < spec.width; ++x)
                sites[std::size_t(y) * spec.width + x] =
                    std::uint16_t(x % 2 == 0 && y % 2 == 0   ? top * 7 / 10
                                  : x % 2 == 1 && y % 2 == 1 ? top / 10
                                                             : top * 3 / 10);
        return sites;
    };
    QString const clip = generatedClip(options)->path();
    auto const transform = [](int colorSpace, int gamma) {
        return [=](ExportFormat& format) {
            format.outputTransform.setOutputTransformEnabled(true);
            format.outputTransform.setColorSpace(OutputTransformSettings::OtsColorSpace(colorSpace));
            format.outputTransform.setGamma(OutputTransformSettings::OtsGamma(gamma));
        };
    };
    int n = 0;
    auto const renderInto = [&](FrontEnd front, int colorSpace, int gamma, Run* ran) {
        QString const out = folder(QStringLiteral("raw-out%1").arg(n++));
        *ran = render(front,
                      preset(QStringLiteral("Raw out %1").arg(n), Encoding::Display, 0, out,
                             transform(colorSpace, gamma)),
                      {clip}, out);
        return out;
    };
    struct Output
    {
        int colorSpace, gamma;
        char const* refused; // empty: rendered
    };
    // The export dialog's TIFF row: its colour spaces at BT1886, its curves in Rec. 709.
    std::vector<Output> outputs;
    for (int const space : {1, 106, 5, 1003, 1002, 1004, 1001, 1005})
        outputs.push_back(
            {space, 1005, space == 1002 ? "No development into XYZ/BT1886: frames refused" : ""});
    for (int const gamma : {1004, 1007, 108, 0, 1008, 1001, 1002})
        outputs.push_back({1, gamma, ""});
    for (FrontEnd const front : {FrontEnd::Renderer, FrontEnd::Window}) {
        SCOPED_TRACE(nameOf(front));
        Run reference;
        QStringList const cameraRgb = filesIn(renderInto(front, 0, 1005, &reference));
        ASSERT_EQ(reference.code, 0) << reference.said.right(3000).toStdString();
        ASSERT_EQ(cameraRgb.size(), 2);
        QStringList const linear = filesIn(renderInto(front, 1, 0, &reference));
        ASSERT_EQ(linear.size(), 2);
        for (Output const& o : outputs) {
            SCOPED_TRACE(std::to_string(o.colorSpace) + "/" + std::to_string(o.gamma));
            Run run;
            QString const out = renderInto(front, o.colorSpace, o.gamma, &run);
            if (*o.refused) {
                EXPECT_NE(run.code, 0);
                EXPECT_TRUE(run.said.contains(QLatin1String(o.refused)))
                    << run.said.right(3000).toStdString();
                EXPECT_FALSE(QFileInfo::exists(out) && !QDir(out).isEmpty())
                    << QDir(out).entryList().join(' ').toStdString();
                continue;
            }
            ASSERT_EQ(run.code, 0) << run.said.right(3000).toStdString();
            QStringList const files = filesIn(out);
            ASSERT_EQ(files.size(), 2);
            // The development's camera RGB is its wide gamut.
            if (o.colorSpace != 1003) {
                EXPECT_FALSE(samePicture(files[0], cameraRgb[0]));
            }
            if (o.gamma != 0) {
                EXPECT_FALSE(samePicture(files[0], linear[0]));
            }
        }
    }
}

// An RGBA TIFF sequence of associated alpha (oiiotool's default) renders its colour samples as stored, its
// picture over black, through the renderer and the window's export: it rendered them divided by the alpha
// and clipped (0.1 became 0.2, 0.6 white).
TEST_F(RenderedLookRoadsTest, AnRgbaTiffOfAssociatedAlphaRendersItsStoredSamples)
{
    QString const where = folder(QStringLiteral("rgba"));
    for (int i = 1; i <= 2; ++i) {
        int code = -1;
        QString const said = toolOutput(
            QStringLiteral("oiiotool"),
            {QStringLiteral("--pattern"), QStringLiteral("constant:color=0.1,0.3,0.6,0.5"),
             QStringLiteral("32x16"), QStringLiteral("4"), QStringLiteral("-d"), QStringLiteral("uint16"),
             QStringLiteral("-o"), where + QStringLiteral("/rgba_%1.tif").arg(i, 4, 10, QLatin1Char('0'))},
            &code);
        ASSERT_EQ(code, 0) << said.toStdString();
    }
    int n = 0;
    for (FrontEnd const front : {FrontEnd::Renderer, FrontEnd::Window}) {
        SCOPED_TRACE(nameOf(front));
        QString const out = folder(QStringLiteral("rgba-out%1").arg(n++));
        Run const run = render(front, preset(QStringLiteral("RGBA %1").arg(n), Encoding::Display, 0, out),
                               {where + QStringLiteral("/rgba_0001.tif")}, out);
        ASSERT_EQ(run.code, 0) << run.said.right(3000).toStdString();
        QStringList const files = filesIn(out);
        ASSERT_EQ(files.size(), 2);
        for (QString const& path : files)
            expectNear(meansOf(path), {0.1, 0.3, 0.6}, 0.002, path.toStdString());
    }
}

// A linear file holds a still's light whole: a float TIFF's scene light above 1, and a DCI-P3 still's green
// outside Rec. 709 with its red below 0 (as OpenColorIO converts it), in linear light and in ACES, through
// the renderer and the window's export. They were stopped at 1 and at 0.
TEST_F(RenderedLookRoadsTest, ALinearFileHoldsAStillsSceneLightAndWiderGamut)
{
    struct Plate
    {
        char const* name;
        char const* type;
        Rgb colour;
        int imageColorSpace, imageGamma;
        Rgb light; // linear Rec. 709
    } const plates[] = {
        {"scene", "float", {4.0, 8.0, 0.5}, 1, 0, {4.0, 8.0, 0.5}},
        {"p3",
         "uint16",
         {0.2, 0.9, 0.1},
         1001,
         1002,
         lightOfDisplay("DISPLAY - CIE-XYZ-D65_to_G2.6-P3-DCI-BFD", {0.2, 0.9, 0.1})},
    };
    ASSERT_LT(plates[1].light[0], -0.05) << "the DCI-P3 green lies outside Rec. 709";
    int n = 0;
    for (Plate const& plate : plates) {
        QString const where = folder(QLatin1String(plate.name));
        for (int i = 1; i <= 2; ++i) {
            int code = -1;
            QString const said =
                toolOutput(QStringLiteral("oiiotool"),
                           {QStringLiteral("--pattern"),
                            QStringLiteral("constant:color=%1,%2,%3")
                                .arg(plate.colour[0])
                                .arg(plate.colour[1])
                                .arg(plate.colour[2]),
                            QStringLiteral("32x16"), QStringLiteral("3"), QStringLiteral("-d"),
                            QLatin1String(plate.type), QStringLiteral("-o"),
                            where + QStringLiteral("/%1_%2.tif")
                                        .arg(QLatin1String(plate.name))
                                        .arg(i, 4, 10, QLatin1Char('0'))},
                           &code);
            ASSERT_EQ(code, 0) << said.toStdString();
        }
        ASSERT_NO_FATAL_FAILURE(
            writeSidecar(where + QStringLiteral("/%1_#.tif.VMK").arg(QLatin1String(plate.name)), 1.0,
                         plate.imageColorSpace, plate.imageGamma));
        QString const first = where + QStringLiteral("/%1_0001.tif").arg(QLatin1String(plate.name));
        for (Encoding const encoding : {Encoding::Linear, Encoding::Aces})
            for (FrontEnd const front : {FrontEnd::Renderer, FrontEnd::Window}) {
                SCOPED_TRACE(std::string(plate.name) + ", encoding " + std::to_string(int(encoding)) + ", " +
                             nameOf(front));
                QString const out = folder(QStringLiteral("light%1").arg(n++));
                Run const run =
                    render(front, preset(QStringLiteral("Light %1").arg(n), encoding, 0, out), {first}, out);
                EXPECT_EQ(run.code, 0) << run.said.right(3000).toStdString();
                QStringList const files = filesIn(out);
                EXPECT_EQ(files.size(), 2);
                Rgb const expected = encoding == Encoding::Aces ? acesOf(plate.light) : plate.light;
                for (QString const& path : files) {
                    Rgb const got = meansOf(path);
                    for (std::size_t k = 0; k < 3; ++k)
                        EXPECT_NEAR(got[k], expected[k], 0.004 * std::max(1.0, std::fabs(expected[k])))
                            << path.toStdString() << " channel " << k;
                }
            }
    }
}

} // namespace lookroads
