// Our renderer as a user or Pellix Pro calls it: the preset Pellix Pro saved, a look that cannot be read,
// an output folder that cannot be made and options it cannot take each end as they should, and say why.
#include "RendererTestSupport.h"
#include "support/FfmpegSamples.h"

#include "clip/kinds/Clip3d.h"
#include "decode/ZarnImage.h"
#include "decode/sdk/LutFunctions.h"
#include "effects/ZarnEffectProperty.h"
#include "effects/ZarnImageEffectFactory.h"
#include "effects/ZarnImageEffectStack.h"
#include "export/catcher/kinds/ExportJobVoltrunScript.h"
#include "export/formats/ExportPresetWriter.h"
#include "look/ClipLookSettings.h"
#include "look/ClipLookTypes.h"
#include "platform/k7qsdk/ReferenceDevelopment.h"
#include "sidecar/VmkClipRecord.h"
#include "sidecar/VmkLoader.h"

#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>

using namespace renderertest;

// Named, its cases too: the suites of this folder are built as one unit.
namespace voltrunoptions {

struct Ended
{
    int code = -1;
    QByteArray out;
    QByteArray error;
};

Ended runRenderer(QStringList const& args)
{
    QProcess run;
    run.start(renderer(), args);
    Ended ended;
    if (!run.waitForFinished(600000))
        return ended;
    ended.code = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
    ended.out = run.readAllStandardOutput();
    ended.error = run.readAllStandardError();
    return ended;
}

class VoltrunOptionsTest : public RendererTest
{
protected:
    QStringList arguments(QString const& out, QStringList const& more = {}) const
    {
        return QStringList{QStringLiteral("--exportPreset"),
                           QStringLiteral("Nowhere"),
                           QStringLiteral("--i"),
                           clip->path(),
                           QStringLiteral("--outDir"),
                           out,
                           QStringLiteral("-s"),
                           QStringLiteral("0"),
                           QStringLiteral("-e"),
                           QStringLiteral("1")} +
               more;
    }

    // A 16-bit TIFF preset of the name, in the tree the renderer reads.
    static void addTiffPreset(QString const& name)
    {
        ExportPresetPtr const preset = presetOf(ExportFormat::TIFF);
        preset->name = name;
        preset->formats.first()->pixelType = unsigned(ZarnImage::RGB16I);
        addTreePreset(preset);
    }
    // The first frame of a run of frames 0-1 with the preset into the folder, as ffmpeg reads it (and its
    // file); the run's end in `ended`.
    std::vector<float> firstFrame(QString const& preset, QString const& out, QStringList const& options,
                                  Ended& ended, QString* file = nullptr) const
    {
        QStringList args = arguments(out, options);
        args[1] = preset;
        ended = runRenderer(args);
        EXPECT_EQ(ended.code, 0) << ended.error.toStdString();
        QStringList const frames = QDir(out).entryList({QStringLiteral("*.tif")}, QDir::Files, QDir::Name);
        if (file)
            *file = frames.isEmpty() ? QString() : QDir(out).filePath(frames.first());
        return frames.isEmpty() ? std::vector<float>()
                                : pellix::test::ffmpegFrameSamples(QDir(out).filePath(frames.first()));
    }

    boost::shared_ptr<TOVA::K7QClip> const clip = [this] {
        JobsClipOptions options;
        options.frames = 4;
        return generatedClip(options);
    }();
};

TEST_F(VoltrunOptionsTest, APresetSavedByPellixProRendersInItsFormatWhenAnExportRunsTheRenderer)
{
    // Where Pellix Pro's export panel keeps the presets the user saved.
    QString const tree =
        qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/zarn/Pellix/Presets/ExportPresets");
    QDir().mkpath(tree);
    ExportPresetPtr const preset = presetOf(ExportFormat::DPX, 1, folder(QStringLiteral("dailies")));
    preset->useVoltrun = true;
    ExportPresetWriter writer(tree + QStringLiteral("/Dailies.xml"));
    writer.addPresets({preset});
    ASSERT_TRUE(writer.save());

    ExportJobVoltrun::setRendererFolder(QStringLiteral(TEST_PROGRAM_FOLDER));
    clip->setInAndOut(0, 2);
    ExportJobVoltrun job(clip, preset);
    runJob(job);
    EXPECT_EQ(job.getStatus(), BatchJob::Finished);
    QStringList const files = QDir(preset->outputFolder).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 3) << files.join(QLatin1Char(' ')).toStdString();
    for (QString const& name : files) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(name.endsWith(QStringLiteral(".dpx")));
        QFile file(preset->outputFolder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray const magic = file.read(4); // either byte order
        EXPECT_TRUE(magic == "SDPX" || magic == "XPDS") << magic.toStdString();
    }

    // A pair's job hands the renderer both eyes' looks in one sidecar path, which it reads.
    auto const stereo = boost::make_shared<TOVA::Clip3d>(clip, generatedClip(), 0);
    stereo->setInAndOut(0, 1);
    preset->outputFolder = folder(QStringLiteral("pair"));
    ExportJobVoltrun pair(stereo, preset);
    runJob(pair);
    EXPECT_EQ(pair.getStatus(), BatchJob::Finished);
    EXPECT_EQ(QDir(preset->outputFolder).entryList({QStringLiteral("*.dpx")}, QDir::Files).size(), 2);
}

TEST_F(VoltrunOptionsTest, AnExportWhosePresetTheRendererCannotFindEndsWithErrorNamingIt)
{
    ExportPresetPtr const preset = presetOf(ExportFormat::DPX, 1, folder(QStringLiteral("lost")));
    preset->name = QStringLiteral("Gone Since");
    preset->useVoltrun = true;
    ExportJobVoltrun::setRendererFolder(QStringLiteral(TEST_PROGRAM_FOLDER));
    clip->setInAndOut(0, 1);
    ExportJobVoltrun job(clip, preset);
    runJob(job);
    EXPECT_EQ(job.getStatus(), BatchJob::FinishedWithError);
    EXPECT_TRUE(job.getDescription().contains(QStringLiteral("no export preset is named \"Gone Since\"")))
        << job.getDescription().toStdString();
    EXPECT_TRUE(QDir(preset->outputFolder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(VoltrunOptionsTest, APresetWhoseFormatCannotBeWrittenSaysWhyWithoutVerbose)
{
    // A DNx preset without its codec settings: the writer refuses it before any frame.
    QString const tree =
        qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/VOLTrun/Presets/ExportPresets");
    QDir().mkpath(tree);
    ExportPresetPtr const preset = presetOf(ExportFormat::AvidDNX);
    preset->name = QStringLiteral("Bare DNx");
    ExportPresetWriter writer(tree + QStringLiteral("/Bare.xml"));
    writer.addPresets({preset});
    ASSERT_TRUE(writer.save());
    QStringList args = arguments(folder(QStringLiteral("bare")));
    args[1] = preset->name;
    Ended const ended = runRenderer(args);
    EXPECT_NE(ended.code, 0);
    EXPECT_NE(ended.code, -1);
    EXPECT_TRUE(ended.error.contains("Invalid export settings for Avid export")) << ended.error.toStdString();
    EXPECT_TRUE(ended.error.contains("VOLTrun: the render ended Error")) << ended.error.toStdString();
}

TEST_F(VoltrunOptionsTest, ALookThatCannotBeReadEndsTheRenderBeforeAnyFrame)
{
    QString const looks = folder(QStringLiteral("looks"));
    // Under the clip's own sidecar name, as the program writes it in a master folder.
    QString const broken = clip->getVmkPath(looks);
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a look at all\n");
    file.close();
    struct Case
    {
        char const* what;
        QStringList options;
        QString named;
    };
    std::vector<Case> const cases{
        {"a missing look",
         {QStringLiteral("--loadVMK"), looks + QStringLiteral("/missing.VMK")},
         looks + QStringLiteral("/missing.VMK")},
        {"a look that is no sidecar", {QStringLiteral("--loadVMK"), broken}, broken},
        {"the clip's own look in the master folder", {QStringLiteral("--masterVMKFolder"), looks}, broken},
    };
    int n = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        QString const out = QString::fromStdString(home.path()) + QStringLiteral("/look%1").arg(++n);
        Ended const ended = runRenderer(arguments(out, c.options));
        EXPECT_NE(ended.code, 0);
        EXPECT_NE(ended.code, -1);
        EXPECT_TRUE(ended.error.contains("VOLTrun: cannot read the look " + c.named.toLocal8Bit()))
            << ended.error.toStdString();
        EXPECT_FALSE(ended.error.contains("Export Job frame complete.")) << ended.error.toStdString();
        EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

// The clip's own sidecar beside its media, there but not readable (cut to half, emptied, of a version no
// reader takes, a stray "<"): the run ends before any frame with the status of a look given that does not
// read, naming the file and the reader's reason; a look given on the command line renders whatever the
// clip's own sidecar holds, and a clip without one renders as shot.
TEST_F(VoltrunOptionsTest, AClipsOwnSidecarThatDoesNotReadEndsTheRunNamingItAndWhy)
{
    addTiffPreset(QStringLiteral("Own"));
    clip->getLookSettings()->ExposureCompensation().set(-2.0f);
    ASSERT_TRUE(clip->saveToVmk()) << clip->getVmkErrorMessage().toStdString();
    QString const own = clip->getVmkPaths().value(0);
    QFile saved(own);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << own.toStdString();
    QByteArray const whole = saved.readAll();
    saved.close();
    ASSERT_TRUE(whole.contains("version=\"2.0\"")) << whole.toStdString();
    QString const given = folder(QStringLiteral("given")) + QStringLiteral("/given.VMK");
    ASSERT_TRUE(QFile::copy(own, given));
    Ended ended;
    std::vector<float> const graded =
        firstFrame(QStringLiteral("Own"), folder(QStringLiteral("graded")), {}, ended);
    ASSERT_FALSE(graded.empty());

    QByteArray stray = whole;
    stray.insert(stray.indexOf("<sidecar"), '<');
    struct Case
    {
        char const* what;
        QByteArray bytes;
    };
    std::vector<Case> const cases{
        {"cut to half", whole.left(whole.size() / 2)},
        {"emptied", QByteArray()},
        {"of version 9.0", QByteArray(whole).replace("version=\"2.0\"", "version=\"9.0\"")},
        {"with a stray <", stray},
    };
    int n = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(own);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        QString const out = QString::fromStdString(home.path()) + QStringLiteral("/own%1").arg(++n);
        QStringList args = arguments(out);
        args[1] = QStringLiteral("Own");
        ended = runRenderer(args);
        EXPECT_EQ(ended.code, 4) << ended.error.toStdString();
        QByteArray const said = "VOLTrun: cannot read the look " + own.toLocal8Bit() + ": ";
        int const at = ended.error.indexOf(said);
        ASSERT_GE(at, 0) << ended.error.toStdString();
        EXPECT_GT(ended.error.indexOf('\n', at) - at, said.size() + 2) << "no reason given";
        EXPECT_FALSE(ended.error.contains("Export Job frame complete.")) << ended.error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));

        std::vector<float> const named =
            firstFrame(QStringLiteral("Own"), folder(QStringLiteral("named%1").arg(n)),
                       {QStringLiteral("--loadVMK"), given}, ended);
        EXPECT_EQ(pellix::test::sampleDifference(named, graded).worst, 0.0);
    }
    ASSERT_TRUE(QFile::remove(own));
    std::vector<float> const shot =
        firstFrame(QStringLiteral("Own"), folder(QStringLiteral("shot")), {}, ended);
    EXPECT_GT(pellix::test::sampleDifference(shot, graded).mean, 0.01);
}

// A master sidecar folder holds each clip's look under the clip's own sidecar name, as the program saves it
// there: the renderer takes it, named on its command line or by the window's batch script of a preset with
// the folder; a folder without it says which file was looked for and which look was rendered instead.
TEST_F(VoltrunOptionsTest, AMasterSidecarFolderGivesTheRenderTheClipsOwnSavedLook)
{
    addTiffPreset(QStringLiteral("Master"));
    QString const master = folder(QStringLiteral("master sidecars"));
    QString const own = clip->getVmkPath(master);
    // The segment's file name is not the sidecar's.
    ASSERT_NE(QFileInfo(own).completeBaseName(), QFileInfo(clip->path()).completeBaseName());
    clip->getLookSettings()->ExposureCompensation().set(-2.0f);
    ASSERT_TRUE(clip->saveToVmk(own)) << clip->getVmkErrorMessage().toStdString();

    Ended ended;
    auto rendered = [&](QString const& name, QStringList const& options) {
        return firstFrame(QStringLiteral("Master"), folder(name), options, ended);
    };
    std::vector<float> const named = rendered(QStringLiteral("named"), {QStringLiteral("--loadVMK"), own});
    std::vector<float> const shot = rendered(QStringLiteral("shot"), {});
    ASSERT_FALSE(named.empty());
    ASSERT_GT(pellix::test::sampleDifference(named, shot).mean, 0.01) << "the saved look changes nothing";

    std::vector<float> const fromMaster =
        rendered(QStringLiteral("from master"), {QStringLiteral("--masterVMKFolder"), master});
    EXPECT_EQ(pellix::test::sampleDifference(fromMaster, named).worst, 0.0);

    // The window's script for a preset with the folder: the line it writes renders with the master look.
    ExportPresetPtr const preset = presetOf(ExportFormat::TIFF, 1);
    preset->name = QStringLiteral("Master");
    preset->generateVoltrunBatchScript = true;
    preset->voltrunVmkPath = master;
    preset->outputFolder = folder(QStringLiteral("scripted"));
    ExportJobVoltrun::setRendererFolder(QStringLiteral(TEST_PROGRAM_FOLDER));
    ExportJobVoltrunScript script({clip}, preset);
    script.setName(QStringLiteral("night"));
    script.setFolder(folder(QStringLiteral("scripts")) + QLatin1Char('/'));
    clip->setInAndOut(0, 0);
    runJob(script);
    ASSERT_EQ(script.getStatus(), BatchJob::Finished) << script.getDescription().toStdString();
    QProcess sh;
    sh.start(QStringLiteral("sh"), {folder(QStringLiteral("scripts")) + QStringLiteral("/night.batch")});
    ASSERT_TRUE(sh.waitForFinished(600000));
    EXPECT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();
    QStringList const scripted = QDir(preset->outputFolder).entryList({QStringLiteral("*.tif")}, QDir::Files);
    ASSERT_EQ(scripted.size(), 1) << scripted.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(
        pellix::test::sampleDifference(
            pellix::test::ffmpegFrameSamples(QDir(preset->outputFolder).filePath(scripted.first())), named)
            .worst,
        0.0);

    // A folder without the clip's look: the run renders the look the clip opened with, and says so.
    QString const empty = folder(QStringLiteral("no sidecars"));
    std::vector<float> const without =
        rendered(QStringLiteral("without"), {QStringLiteral("--masterVMKFolder"), empty});
    EXPECT_EQ(pellix::test::sampleDifference(without, shot).worst, 0.0);
    EXPECT_TRUE(ended.error.contains("VOLTrun: the master sidecar folder holds no " +
                                     clip->getVmkPath(empty).toLocal8Bit() +
                                     "; the render takes the look the clip was shot with instead"))
        << ended.error.toStdString();
}

// A cube of edge 2 that swaps red and blue.
constexpr char kSwapCube[] = "LUT_3D_SIZE 2\n0 0 0\n0 0 1\n0 1 0\n0 1 1\n1 0 0\n1 0 1\n1 1 0\n1 1 1\n";

// A look whose creative LUT or LUT effect cannot be read is not rendered without it: the run ends with the
// look's own status before any frame, naming the file and why; one switched off renders.
TEST_F(VoltrunOptionsTest, ALookWhoseLutCannotBeReadEndsTheRunNamingTheFileAndWhy)
{
    QString const luts = folder(QStringLiteral("luts"));
    auto write = [&](QString const& name, QByteArray const& bytes, std::uintmax_t size = 0) {
        QString const path = luts + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // Sparse: zero bytes up to the size.
        if (size)
            std::filesystem::resize_file(path.toStdString(), size);
        return path;
    };
    QString const good = write(QStringLiteral("good.cube"), kSwapCube);
    QString const cut = write(QStringLiteral("cut.cube"), QByteArray(kSwapCube).left(26));
    QString const large = write(QStringLiteral("large.cube"), kSwapCube, 65ull * 1024 * 1024);
    QString const longLine =
        write(QStringLiteral("long.cube"),
              QByteArray("LUT_3D_SIZE 2\n# ") + QByteArray(5000, 'x') + "\n" + QByteArray(kSwapCube).mid(14));
    QString const missing = luts + QStringLiteral("/gone.cube");
    // Files the render's LUT readers refuse, shaped as other programs write them: a lattice of another
    // program's formats damaged or cut short, a 1D table cut short, a shot list, a table saved as CSV.
    QString const damagedSpi =
        write(QStringLiteral("damaged.spi3d"), "SPILUT 1.0\n3 3\n2 2 2\n0 0 0 0 0 0\n1 0 0 one 0 0\n");
    QString const cutFlame =
        write(QStringLiteral("cut.3dl"), "0 255 511 767 1023\n0 0 0\n0 0 1023\n0 0 2047\n"
                                         "0 0 3069\n0 0 4095\n0 1023 0\n0 1023 1023\n");
    // Tables the colour library reads as they stand and renders wrong: a NaN entry, a domain of no width, a
    // document nested past what any LUT holds.
    QByteArray nanSpi = "SPILUT 1.0\n3 3\n2 2 2\n";
    for (int i = 0; i < 8; ++i)
        nanSpi += QStringLiteral("%1 %2 %3 %4 %2 %3\n")
                      .arg(i & 1)
                      .arg(i >> 1 & 1)
                      .arg(i >> 2)
                      .arg(i & 1 ? QStringLiteral("nan") : QStringLiteral("0"))
                      .toLatin1();
    QString const nanTable = write(QStringLiteral("nan.spi3d"), nanSpi);
    QString const flatCsp = write(QStringLiteral("flat.csp"),
                                  "CSPLUTV100\n3D\n\n2\n0.5 0.5\n0 1\n2\n0.5 0.5\n0 1\n2\n0.5 0.5\n0 1\n\n"
                                  "2 2 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n");
    QByteArray deep = "<?xml version=\"1.0\"?>\n<ProcessList id=\"a\" compCLFversion=\"3\">";
    for (int i = 0; i < 20000; ++i)
        deep += "<Description>";
    QString const deepClf = write(QStringLiteral("deep.clf"), deep);
    QString const cutOneD = write(QStringLiteral("cut1d.cube"), "LUT_1D_SIZE 3\n0 0 0\n");
    QString const notLut = write(QStringLiteral("shots.cube"), "Shot list for day 3\n");
    QString const csv = write(QStringLiteral("ramp.csv"), "0,0,0\n1,1,1\n");
    char const* const oneD = "com.zarn.effect.lut1d";

    // The look as the program saves it, with the creative LUT on.
    auto const look = clip->getLookSettings();
    void* const lut = K7QSDK::Load3DLut(good.toUtf8().constData(), nullptr);
    ASSERT_NE(lut, nullptr);
    look->CreativeLUT().set(lut);
    look->EnableCreativeLUT().set(true);
    QString const saved = folder(QStringLiteral("looks")) + QStringLiteral("/graded.VMK");
    ASSERT_TRUE(clip->saveToVmk(saved)) << clip->getVmkErrorMessage().toStdString();
    QString xml;
    {
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        xml = QString::fromUtf8(file.readAll());
    }
    QRegularExpression const named(QStringLiteral("lut_path=\"[^\"]*\""));
    ASSERT_TRUE(xml.contains(named)) << xml.toStdString();
    ASSERT_TRUE(xml.contains(QStringLiteral("lut_enabled=\"true\""))) << xml.toStdString();
    int n = 0;
    // The saved look naming another file, or with its LUT switched off.
    auto lookNaming = [&](QString const& file, bool enabled) {
        QString text = xml;
        text.replace(named, QStringLiteral("lut_path=\"%1\"").arg(file));
        if (!enabled)
            text.replace(QStringLiteral("lut_enabled=\"true\""), QStringLiteral("lut_enabled=\"false\""));
        QString const path = folder(QStringLiteral("looks")) + QStringLiteral("/look%1.VMK").arg(++n);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
        return path;
    };
    // A look with no creative LUT and a 3D (or 1D) LUT effect naming the file.
    auto effectLook = [&](QString const& file, char const* classId = "com.zarn.effect.lut3d", int edge = 32) {
        look->CreativeLUT().set(nullptr);
        look->EnableCreativeLUT().set(false);
        auto const effect = ZarnImageEffectFactory::createImageEffect(QString::fromLatin1(classId));
        EXPECT_TRUE(effect);
        for (auto const& property : effect->getProperties())
            if (property->getKeyName() == QLatin1String("lut_path"))
                property->setValue(file);
            else if (property->getKeyName() == QLatin1String("edge_length"))
                property->setValue(edge);
        effect->setEnabled(true);
        look->getEffectStack()->clearEffects();
        look->getEffectStack()->addEffect(effect);
        QString const path = folder(QStringLiteral("looks")) + QStringLiteral("/look%1.VMK").arg(++n);
        EXPECT_TRUE(clip->saveToVmk(path)) << clip->getVmkErrorMessage().toStdString();
        look->getEffectStack()->clearEffects();
        return path;
    };

    ExportPresetPtr const preset = presetOf(ExportFormat::DPX);
    preset->name = QStringLiteral("Graded");
    addTreePreset(preset);
    struct Case
    {
        char const* what;
        QString look;
        QString file;
        QString kind;
        QByteArray reason;
    };
    std::vector<Case> const cases{
        {"a missing creative LUT", lookNaming(missing, true), missing, "creative LUT",
         "the file does not exist"},
        {"a cut short creative LUT", lookNaming(cut, true), cut, "creative LUT",
         "it holds 2 of the 8 entries"},
        {"a creative LUT over 64 MiB", lookNaming(large, true), large, "creative LUT",
         "files over 64.0 MB are not read"},
        {"a creative LUT with a line over 4 KiB", lookNaming(longLine, true), longLine, "creative LUT",
         "line 2 is longer than 4 KB"},
        {"a missing 3D LUT effect", effectLook(missing), missing, "3D LUT effect", "the file does not exist"},
        {"a 3D LUT effect with a line over 4 KiB", effectLook(longLine), longLine, "3D LUT effect",
         "line 2 is longer than 4 KB"},
        {"a 3D LUT effect on a damaged .spi3d", effectLook(damagedSpi), damagedSpi, "3D LUT effect",
         "cannot be parsed as a floating-point triplet"},
        {"a 3D LUT effect on a .spi3d holding a NaN", effectLook(nanTable), nanTable, "3D LUT effect",
         "its 3D table holds a NaN at the red, green, blue point 1 0 0"},
        {"a 3D LUT effect on a .csp of a domain of no width", effectLook(flatCsp), flatCsp, "3D LUT effect",
         "its input domain has no width"},
        {"a 3D LUT effect on a deeply nested .clf", effectLook(deepClf), deepClf, "3D LUT effect",
         "its XML is not read: elements nest deeper than 256 levels"},
        {"a 3D LUT effect on a cut short .3dl", effectLook(cutFlame), cutFlame, "3D LUT effect",
         "Cannot infer 3D LUT size"},
        {"a 3D LUT effect of edge 0", effectLook(good, "com.zarn.effect.lut3d", 0), good, "3D LUT effect",
         "its edge length 0 is outside 2 to 256"},
        {"a 3D LUT effect of edge -3", effectLook(good, "com.zarn.effect.lut3d", -3), good, "3D LUT effect",
         "its edge length -3 is outside 2 to 256"},
        {"a 1D LUT effect on a file that is no LUT", effectLook(notLut, oneD), notLut, "1D LUT effect",
         "line 1 holds the word"},
        {"a 1D LUT effect on a cut short .cube", effectLook(cutOneD, oneD), cutOneD, "1D LUT effect",
         "it holds 1 entries where its LUT_1D_SIZE gives 3"},
        {"a 1D LUT effect on a .csv", effectLook(csv, oneD), csv, "1D LUT effect", "Unsupported file type"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        QString const out =
            QString::fromStdString(home.path()) + QStringLiteral("/unapplied%1").arg(&c - &cases[0]);
        QStringList args = arguments(out, {QStringLiteral("--loadVMK"), c.look, QStringLiteral("--verbose")});
        args[1] = preset->name;
        Ended const ended = runRenderer(args);
        EXPECT_EQ(ended.code, 5) << ended.error.toStdString();
        // The look's reader says why too, where --verbose asks for it.
        if (c.kind == QLatin1String("creative LUT")) {
            QByteArray const said = "Creative LUT " + c.file.toLocal8Bit() + " is not a readable LUT file: ";
            int const at = ended.error.indexOf(said);
            EXPECT_GE(at, 0) << ended.error.toStdString();
            EXPECT_TRUE(ended.error.mid(at, ended.error.indexOf('\n', at) - at).contains(c.reason))
                << ended.error.toStdString();
        }
        QByteArray const line = "VOLTrun: the look of " + clip->base_name().toLocal8Bit() +
                                " cannot be applied: its " + c.kind.toLocal8Bit() + " " +
                                c.file.toLocal8Bit() + " cannot be read: ";
        EXPECT_TRUE(ended.error.contains(line)) << ended.error.toStdString();
        EXPECT_TRUE(ended.error.contains(c.reason)) << ended.error.toStdString();
        EXPECT_FALSE(ended.error.contains("Export Job frame complete.")) << ended.error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
    }

    // The window's renderer job of a clip whose look came back with the LUT gone: the job ends with the
    // renderer's reason.
    ASSERT_TRUE(clip->loadVmk(lookNaming(missing, true))) << clip->getVmkErrorMessage().toStdString();
    ExportJobVoltrun::setRendererFolder(QStringLiteral(TEST_PROGRAM_FOLDER));
    preset->useVoltrun = true;
    preset->outputFolder = folder(QStringLiteral("window"));
    clip->setInAndOut(0, 1);
    {
        ExportJobVoltrun job(clip, preset);
        runJob(job);
        EXPECT_EQ(job.getStatus(), BatchJob::FinishedWithError);
        EXPECT_TRUE(job.getDescription().contains(
            QStringLiteral("its creative LUT %1 cannot be read: the file does not exist").arg(missing)))
            << job.getDescription().toStdString();
        EXPECT_TRUE(QDir(preset->outputFolder).entryList({QStringLiteral("*.dpx")}, QDir::Files).isEmpty());
    }

    // Switched off, the missing LUT is no failure.
    QString const out = folder(QStringLiteral("switched-off"));
    QStringList args = arguments(out, {QStringLiteral("--loadVMK"), lookNaming(missing, false)});
    args[1] = preset->name;
    Ended const ended = runRenderer(args);
    EXPECT_EQ(ended.code, 0) << ended.error.toStdString();
    EXPECT_EQ(QDir(out).entryList({QStringLiteral("*.dpx")}, QDir::Files).size(), 2);
}

// LUT values past what a picture holds: a creative LUT's entries of 10 or 1e30 clip to white as entries of 8
// do, never to black; a LUT effect that multiplies by 10 gives what ffmpeg's reading of the same file gives
// the ungraded frame, clipped; an entry that is not finite ends the run naming the file and its line. A look
// file without effects renders without the LUT effects of the clip's own sidecar.
TEST_F(VoltrunOptionsTest, LutValuesPastTheRangeClipAsTheyDoUpTo8AndNeverRenderBlack)
{
    addTiffPreset(QStringLiteral("Past"));
    QString const luts = folder(QStringLiteral("luts"));
    auto write = [&](QString const& name, QByteArray const& text) {
        QString const path = luts + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    };
    // Every entry the same.
    auto constant = [&](QByteArray const& value) {
        QByteArray text = "LUT_3D_SIZE 2\n";
        for (int i = 0; i < 8; ++i)
            text += value + ' ' + value + ' ' + value + '\n';
        return write(QStringLiteral("constant %1.cube").arg(QString::fromLatin1(value)), text);
    };
    // Ten times the input, in a 3D lattice (red fastest) or a 1D table.
    auto gain = [&](bool threeD) {
        QByteArray text = threeD ? "LUT_3D_SIZE 5\n" : "LUT_1D_SIZE 5\n";
        for (int i = 0; i < (threeD ? 125 : 5); ++i)
            for (int c = 0; c < 3; ++c)
                text += QByteArray::number(2.5 * (threeD ? (i / (c == 0   ? 1
                                                                 : c == 1 ? 5
                                                                          : 25)) %
                                                               5
                                                         : i)) +
                        (c < 2 ? ' ' : '\n');
        return write(threeD ? QStringLiteral("gain3d.cube") : QStringLiteral("gain1d.cube"), text);
    };
    auto const look = clip->getLookSettings();
    int looks = 0;
    // The clip's look saved with the creative LUT, or with a LUT effect of the class on the file.
    auto saved = [&](QString const& file, char const* effectClass) {
        look->getEffectStack()->clearEffects();
        void* lut = nullptr;
        if (!effectClass) {
            lut = K7QSDK::Load3DLut(file.toUtf8().constData(), nullptr);
            EXPECT_NE(lut, nullptr) << file.toStdString();
        } else {
            auto const effect = ZarnImageEffectFactory::createImageEffect(QString::fromLatin1(effectClass));
            for (auto const& property : effect->getProperties())
                if (property->getKeyName() == QLatin1String("lut_path"))
                    property->setValue(file);
            effect->setEnabled(true);
            look->getEffectStack()->addEffect(effect);
        }
        look->CreativeLUT().set(lut);
        look->EnableCreativeLUT().set(lut != nullptr);
        QString const path = folder(QStringLiteral("looks")) + QStringLiteral("/past%1.VMK").arg(++looks);
        EXPECT_TRUE(clip->saveToVmk(path)) << clip->getVmkErrorMessage().toStdString();
        look->getEffectStack()->clearEffects();
        look->CreativeLUT().set(nullptr);
        look->EnableCreativeLUT().set(false);
        return path;
    };
    // The first frame of a run with the look (none when empty), and where it was written.
    QString frame;
    auto rendered = [&](QString const& lookFile) {
        Ended ended;
        return firstFrame(QStringLiteral("Past"), folder(QStringLiteral("past%1").arg(++looks)),
                          lookFile.isEmpty() ? QStringList()
                                             : QStringList{QStringLiteral("--loadVMK"), lookFile},
                          ended, &frame);
    };

    std::vector<float> const eight = rendered(saved(constant("8"), nullptr));
    ASSERT_FALSE(eight.empty());
    EXPECT_GT(*std::min_element(eight.begin(), eight.end()), 0.99f) << "entries of 8 are not white";
    for (QByteArray const& value : {QByteArray("10"), QByteArray("1e30")}) {
        SCOPED_TRACE(value.toStdString());
        EXPECT_EQ(pellix::test::sampleDifference(rendered(saved(constant(value), nullptr)), eight).worst,
                  0.0);
    }

    std::vector<float> const plain = rendered(QString());
    ASSERT_FALSE(plain.empty());
    QString const plainFrame = frame;
    // The clip's look as shot, without effects or a creative LUT.
    QString const bare = folder(QStringLiteral("looks")) + QStringLiteral("/bare.VMK");
    ASSERT_TRUE(clip->saveToVmk(bare)) << clip->getVmkErrorMessage().toStdString();
    struct Effect
    {
        char const* what;
        char const* effectClass;
        bool threeD;
        char const* filter;
    } const effects[] = {
        {"3D LUT effect", "com.zarn.effect.lut3d", true, "lut3d"},
        {"1D LUT effect", "com.zarn.effect.lut1d", false, "lut1d"},
    };
    for (Effect const& e : effects) {
        SCOPED_TRACE(e.what);
        QString const file = gain(e.threeD);
        std::vector<float> const graded = rendered(saved(file, e.effectClass));
        std::vector<float> const reference = pellix::test::ffmpegFrameSamples(
            plainFrame, QStringLiteral("%1=file=%2").arg(QString::fromLatin1(e.filter), file));
        pellix::test::SampleDifference const d = pellix::test::sampleDifference(graded, reference);
        EXPECT_LT(d.worst, 2.0 / 255.0) << "mean " << d.mean;
        EXPECT_GT(pellix::test::sampleDifference(graded, plain).worst, 0.25) << "the LUT changed nothing";

        // The clip's own sidecar holds the LUT effect; a look file without effects given with --loadVMK is
        // the whole look the render takes, and renders the frame ungraded.
        QString const own = clip->getVmkPath(QString());
        ASSERT_TRUE(QFile::copy(saved(file, e.effectClass), own));
        EXPECT_EQ(pellix::test::sampleDifference(rendered(bare), plain).worst, 0.0);
        ASSERT_TRUE(QFile::remove(own));
    }

    // An entry that is not a finite number, on its second line.
    for (Effect const& e : effects)
        for (QByteArray const& value : {QByteArray("nan"), QByteArray("inf")}) {
            SCOPED_TRACE(std::string(e.what) + " " + value.toStdString());
            QByteArray text = e.threeD ? "LUT_3D_SIZE 2\n" : "LUT_1D_SIZE 2\n";
            text += value + " 0 0\n" +
                    (e.threeD ? "0 0 1\n0 1 0\n0 1 1\n1 0 0\n1 0 1\n1 1 0\n1 1 1\n" : "1 1 1\n");
            QString const file =
                write(QStringLiteral("%1 %2.cube").arg(e.filter, QString::fromLatin1(value)), text);
            QStringList args = arguments(folder(QStringLiteral("nonfinite%1").arg(++looks)),
                                         {QStringLiteral("--loadVMK"), saved(file, e.effectClass)});
            args[1] = QStringLiteral("Past");
            Ended const ended = runRenderer(args);
            EXPECT_EQ(ended.code, 5) << ended.error.toStdString();
            EXPECT_TRUE(ended.error.contains("its " + QByteArray(e.what) + " " + file.toLocal8Bit() +
                                             " cannot be read: line 2 holds a"))
                << ended.error.toStdString();
        }
}

TEST_F(VoltrunOptionsTest, EachOptionItCannotTakeIsNamedAndEndsTheRunWithoutWriting)
{
    QString const out = QString::fromStdString(home.path()) + QStringLiteral("/options");
    QStringList const base = arguments(out);
    // A preset the runs find: the output folder is made only once the preset is known.
    ExportPresetPtr const preset = presetOf(ExportFormat::DPX);
    preset->name = QStringLiteral("Nowhere");
    addTreePreset(preset);
    auto replaced = [&](int at, QString const& value) {
        QStringList args = base;
        args[at] = value;
        return args;
    };
    struct Case
    {
        char const* what;
        QStringList args;
        QByteArray said;
    };
    std::vector<Case> const cases{
        {"an unknown option", base + QStringList{QStringLiteral("--frobnicate")},
         "VOLTrun: unknown option --frobnicate"},
        {"a first frame that is no number", replaced(7, QStringLiteral("abc")),
         "VOLTrun: a frame is a whole number from 0: -s abc"},
        {"a negative last frame", replaced(9, QStringLiteral("-4")),
         "VOLTrun: a frame is a whole number from 0: -e -4"},
        {"a last frame before the first", replaced(7, QStringLiteral("3")),
         "VOLTrun: the last frame comes before the first: -s 3 -e 1"},
        {"an option without its value", base.mid(0, 9), "VOLTrun: a value is missing after -e"},
        {"no clip", base.mid(4), "VOLTrun: no clip given: --i CLIP or --i3d LEFT RIGHT"},
        {"no output folder", base.mid(0, 4) + base.mid(6), "VOLTrun: no output folder given: --outDir DIR"},
        {"no frame range", base.mid(0, 6), "VOLTrun: no frame range given: -s FIRST -e LAST"},
        {"a pair whose right eye is missing",
         {QStringLiteral("--i3d"), clip->path(), QStringLiteral("/nowhere/right.K7Q"),
          QStringLiteral("--outDir"), out, QStringLiteral("-s"), QStringLiteral("0"), QStringLiteral("-e"),
          QStringLiteral("1")},
         "VOLTrun: cannot open /nowhere/right.K7Q"},
        {"an output folder that cannot be made", replaced(5, QStringLiteral("/proc/self/no/such/folder")),
         "VOLTrun: cannot make the output folder /proc/self/no/such/folder"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Ended const ended = runRenderer(c.args);
        EXPECT_NE(ended.code, 0);
        EXPECT_NE(ended.code, -1);
        EXPECT_TRUE(ended.error.contains(c.said)) << ended.error.toStdString();
        EXPECT_FALSE(ended.error.contains("Export Job frame complete.")) << ended.error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
    }

    // Asked for, the usage is the answer, on standard output.
    Ended const help = runRenderer({QStringLiteral("--help")});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.startsWith("usage: VOLTrun --exportPreset NAME")) << help.out.toStdString();
    EXPECT_TRUE(help.error.isEmpty()) << help.error.toStdString();
}

TEST_F(VoltrunOptionsTest, AMovieWithoutATransformOfItsOwnShowsTheLooksPictureTaggedAsWritten)
{
    // The wrapper's preset stores no transform (-1, -1): its movie is the look's picture, tagged as such,
    // the same as a movie asked for in the look's own colour space and gamma.
    struct Case
    {
        char const* name;
        int colorSpace, gamma;
    };
    QByteArray pictures[2];
    QJsonObject videos[2];
    int n = 0;
    for (Case const& c : {Case{"Own", 1, 1005}, Case{"None", -1, -1}}) {
        SCOPED_TRACE(c.name);
        ExportPresetPtr const preset = presetOf(ExportFormat::AppleProRes);
        preset->name = QString::fromLatin1(c.name);
        preset->formats.first()->proResCodecType = 0x6170636fu; // apco, as the wrapper writes
        preset->formats.first()->outputTransform.setColorSpace(c.colorSpace);
        preset->formats.first()->outputTransform.setGamma(c.gamma);
        preset->outputTransform = preset->formats.first()->outputTransform;
        addTreePreset(preset);
        QString const out = folder(QString::fromLatin1(c.name));
        QStringList args = arguments(out);
        args[1] = preset->name;
        Ended const ended = runRenderer(args);
        ASSERT_EQ(ended.code, 0) << ended.error.toStdString();
        QStringList const movies = QDir(out).entryList({QStringLiteral("*.mov")}, QDir::Files);
        ASSERT_EQ(movies.size(), 1);
        QString const movie = QDir(out).filePath(movies.first());
        for (QJsonValue const stream : probeMedia(movie).value("streams").toArray())
            if (stream.toObject().value("codec_type").toString() == QLatin1String("video"))
                videos[n] = stream.toObject();
        QProcess decode;
        decode.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), movie,
                      QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"),
                      QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb48le"),
                      QStringLiteral("-")});
        ASSERT_TRUE(decode.waitForFinished(600000));
        pictures[n++] = decode.readAllStandardOutput();
    }
    ASSERT_FALSE(pictures[0].isEmpty());
    EXPECT_TRUE(pictures[0] == pictures[1]) << "the movie without a transform shows another picture";
    for (char const* tag : {"color_primaries", "color_transfer", "color_space"})
        EXPECT_EQ(videos[1].value(tag).toString(), videos[0].value(tag).toString()) << tag;
    EXPECT_EQ(videos[1].value("color_primaries").toString(), QStringLiteral("bt709"));
}

TEST_F(VoltrunOptionsTest, APrimaryDevelopmentPresetRendersTheLogPlateOfTheClipsLook)
{
    // A graded look without tone map or roll-off, dark enough that its linear picture stays below white.
    auto const look = clip->getLookSettings();
    look->OutputToneMap().set(ClipLookTypes::ToneMapType(3));
    look->RollOff().set(ClipLookTypes::RollOffType(0));
    look->ExposureCompensation().set(-5.0f);
    look->Saturation().set(1.35f);
    clip->setInAndOut(0, 0);
    ExportJobVoltrun::setRendererFolder(QStringLiteral(TEST_PROGRAM_FOLDER));

    // The renderer job's first frame, a 16-bit TIFF, as ffmpeg reads it.
    auto render = [&](char const* name, std::function<void(ExportPreset&, ExportFormat&)> const& configure) {
        ExportPresetPtr const preset = presetOf(ExportFormat::TIFF, 1, folder(QString::fromLatin1(name)));
        preset->name = QString::fromLatin1(name);
        preset->useVoltrun = true;
        ExportFormat& format = *preset->formats.first();
        format.pixelType = unsigned(ZarnImage::RGB16I);
        configure(*preset, format);
        addTreePreset(preset);
        ExportJobVoltrun job(clip, preset);
        runJob(job);
        EXPECT_EQ(job.getStatus(), BatchJob::Finished) << job.getDescription().toStdString();
        QStringList const frames =
            QDir(preset->outputFolder).entryList({QStringLiteral("*.tif")}, QDir::Files);
        std::vector<double> samples;
        if (frames.size() != 1) {
            ADD_FAILURE() << name << ": " << frames.join(QLatin1Char(' ')).toStdString();
            return samples;
        }
        QProcess decode;
        decode.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                      QDir(preset->outputFolder).filePath(frames.first()), QStringLiteral("-f"),
                      QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb48le"),
                      QStringLiteral("-")});
        EXPECT_TRUE(decode.waitForFinished(600000));
        QByteArray const bytes = decode.readAllStandardOutput();
        for (int i = 0; i + 1 < bytes.size(); i += 2)
            samples.push_back((uchar(bytes[i]) | uchar(bytes[i + 1]) << 8) / 65535.0);
        return samples;
    };
    std::vector<double> const linear = render("Linear", [](ExportPreset&, ExportFormat& f) {
        f.imagePipeline = QStringLiteral("Full");
        f.outputTransform.setColorSpace(OutputTransformSettings::OtsColorSpace(1003));
        f.outputTransform.setGamma(OutputTransformSettings::OtsGamma(0));
    });
    ASSERT_FALSE(linear.empty());
    // The pipeline named by the format, or only by the preset as a script's preset names it, its transform
    // left on.
    for (bool byPreset : {false, true}) {
        SCOPED_TRACE(byPreset ? "by the preset" : "by the format");
        std::vector<double> const plate = render(
            byPreset ? "PresetPrimary" : "FormatPrimary", [byPreset](ExportPreset& p, ExportFormat& f) {
                (byPreset ? p.imagePipeline : f.imagePipeline) = QStringLiteral("Primary");
                if (byPreset)
                    f.imagePipeline.clear();
            });
        ASSERT_EQ(plate.size(), linear.size());
        // Where the linear picture neither clips nor sinks into its last codes, the plate is its log curve.
        std::size_t compared = 0;
        double worst = 0;
        for (std::size_t i = 0; i < plate.size(); ++i) {
            if (linear[i] < 0.001 || linear[i] > 0.95)
                continue;
            ++compared;
            worst = std::max(worst, std::fabs(plate[i] - reference::logM4P(linear[i])));
        }
        EXPECT_GT(compared, plate.size() / 2);
        EXPECT_LT(worst, 2e-3);
    }
}

// A log preset renders the scene's log values whatever the look's tone map and roll-off, which are display
// steps: the LUT creator's display cube, applied by ffmpeg to the LogM4P render, gives the display render.
TEST_F(VoltrunOptionsTest, ALogPresetOfTheDefaultLookCarriesNoToneMapSoTheLutCreatorsCubeGivesTheDisplay)
{
    // The default look's tone map (Medium Contrast) and roll-off (Soft), bright enough for the roll-off.
    auto const look = clip->getLookSettings();
    look->OutputToneMap().set(ClipLookTypes::ToneMapType(1));
    look->RollOff().set(ClipLookTypes::RollOffType(3));
    look->ExposureCompensation().set(0.6f);
    clip->setInAndOut(0, 0);
    ExportJobVoltrun::setRendererFolder(QStringLiteral(TEST_PROGRAM_FOLDER));

    // The renderer job's first frame, a 16-bit TIFF, as ffmpeg reads it after the filter.
    auto render = [&](char const* name, int colorSpace, int gamma, QString const& filter = QString()) {
        ExportPresetPtr const preset = presetOf(ExportFormat::TIFF, 1, folder(QString::fromLatin1(name)));
        preset->name = QString::fromLatin1(name);
        preset->useVoltrun = true;
        ExportFormat& format = *preset->formats.first();
        format.pixelType = unsigned(ZarnImage::RGB16I);
        format.imagePipeline = QStringLiteral("Full");
        format.outputTransform.setColorSpace(OutputTransformSettings::OtsColorSpace(colorSpace));
        format.outputTransform.setGamma(OutputTransformSettings::OtsGamma(gamma));
        addTreePreset(preset);
        ExportJobVoltrun job(clip, preset);
        runJob(job);
        EXPECT_EQ(job.getStatus(), BatchJob::Finished) << job.getDescription().toStdString();
        QStringList const frames =
            QDir(preset->outputFolder).entryList({QStringLiteral("*.tif")}, QDir::Files);
        std::vector<float> samples;
        if (frames.size() != 1) {
            ADD_FAILURE() << name << ": " << frames.join(QLatin1Char(' ')).toStdString();
            return samples;
        }
        return pellix::test::ffmpegFrameSamples(QDir(preset->outputFolder).filePath(frames.first()), filter);
    };
    std::vector<float> const display = render("Display", 1, 1005);
    ASSERT_FALSE(display.empty());
    QString const cube = folder(QStringLiteral("cubes")) + QStringLiteral("/display.cube");
    ASSERT_EQ(TOVA::K7QClip::saveCreativeLut(
                  ClipLookTypes::ColorSpaceType(1), ClipLookTypes::GammaCurveType(1005),
                  ClipLookTypes::ToneMapType(1), ClipLookTypes::RollOffType(3), 10000, 33, cube),
              0);
    std::vector<float> const graded = render("LogM4P", 1003, 1007, QStringLiteral("lut3d=file=") + cube);
    ASSERT_EQ(graded.size(), display.size());
    pellix::test::SampleDifference const d = pellix::test::sampleDifference(graded, display);
    EXPECT_LT(d.mean, 1e-3);
    // The lattice rounds the corners where a channel clips.
    EXPECT_LT(d.worst, 0.03) << "mean " << d.mean;
}

// A look holding a creative LUT: the render reads the clip's folder and writes only its frames, where it
// was asked to; no copy of the LUT goes beside the clip, nor beside the look.
TEST_F(VoltrunOptionsTest, ALooksCreativeLutStaysWhereItIsAndTheClipsFolderIsLeftAsItWas)
{
    QString const lut = folder(QStringLiteral("luts")) + QStringLiteral("/good.cube");
    {
        QFile file(lut);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n");
    }
    void* const table = K7QSDK::Load3DLut(lut.toUtf8().constData(), nullptr);
    ASSERT_NE(table, nullptr);
    auto const look = clip->getLookSettings();
    look->CreativeLUT().set(table);
    look->EnableCreativeLUT().set(true);
    QString const lookFile = folder(QStringLiteral("creative-looks")) + QStringLiteral("/graded.VMK");
    ASSERT_TRUE(clip->saveToVmk(lookFile)) << clip->getVmkErrorMessage().toStdString();
    {
        QFile written(lookFile);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_TRUE(written.readAll().contains("lut_path=\"" + lut.toUtf8() + "\"")) << "named where it is";
    }

    QDir const camera = QFileInfo(clip->path()).absoluteDir();
    auto const listing = [&camera] {
        return camera.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    };
    QStringList const before = listing();
    ExportPresetPtr const preset = presetOf(ExportFormat::DPX);
    preset->name = QStringLiteral("Creative");
    addTreePreset(preset);
    QString const out = folder(QStringLiteral("creative"));
    QStringList args = arguments(out, {QStringLiteral("--loadVMK"), lookFile});
    args[1] = preset->name;
    Ended const ended = runRenderer(args);
    ASSERT_EQ(ended.code, 0) << ended.error.toStdString();
    EXPECT_FALSE(QDir(out).entryList({QStringLiteral("*.dpx")}, QDir::Files).isEmpty());
    EXPECT_EQ(listing(), before);
    EXPECT_FALSE(QFileInfo::exists(camera.filePath(QStringLiteral("good.cube"))));
    EXPECT_TRUE(QDir(out).entryList({QStringLiteral("*.cube")}, QDir::Files).isEmpty());
    EXPECT_EQ(QDir(QFileInfo(lookFile).absolutePath()).entryList(QDir::Files), QStringList{"graded.VMK"});
}

// Each number and switch a sidecar holds, written by the program for a look with every effect kind: a value
// there that is no finite number (nan, inf, -inf), or no value of its kind at all, is damage. The reader
// refuses the file naming the value and what held it, and the renderer ends before any frame naming the file
// and the value, as it does for any look that does not read.
TEST_F(VoltrunOptionsTest, ASidecarValueThatDoesNotReadEndsTheRunNamingTheFileAndTheValue)
{
    addTiffPreset(QStringLiteral("Finite"));
    auto const look = clip->getLookSettings();
    look->ExposureCompensation().set(-1.0f);
    look->getEffectStack()->clearEffects();
    for (char const* id :
         {"com.zarn.effect.saturation", "com.zarn.effect.filmlook.v1", "com.zarn.effect.unsharpmask.v1",
          "com.zarn.effect.highpass.v1", "com.zarn.effect.levels.v1", "com.zarn.effect.cdl",
          "com.zarn.effect.smpte", "com.zarn.effect.alchemygroup"}) {
        auto const effect = ZarnImageEffectFactory::createImageEffect(QLatin1String(id));
        ASSERT_TRUE(effect && effect->isImplemented()) << id;
        effect->setEnabled(true);
        look->getEffectStack()->addEffect(effect);
    }
    ASSERT_TRUE(clip->saveToVmk()) << clip->getVmkErrorMessage().toStdString();
    QString const own = clip->getVmkPaths().value(0);
    QByteArray whole;
    {
        QFile file(own);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        whole = file.readAll();
    }

    // Every place a number is written, in each look that holds it: the spans of its text, and the name the
    // reader gives it.
    struct Place
    {
        QString what;
        QString name;
        std::vector<std::pair<int, int>> spans;
    };
    std::vector<Place> places;
    QString const text = QString::fromUtf8(whole);
    auto const add = [&](QString const& what, QString const& name, int from, int to) {
        for (Place& p : places) {
            if (p.what == what) {
                p.spans.emplace_back(from, to);
                return;
            }
        }
        places.push_back({what, name, {{from, to}}});
    };
    QRegularExpression const lookValue(QStringLiteral("<(\\w+) type=\"float\" value=\"([^\"]*)\""));
    for (auto it = lookValue.globalMatch(text); it.hasNext();) {
        auto const m = it.next();
        add(QStringLiteral("look value ") + m.captured(1), m.captured(1), m.capturedStart(2),
            m.capturedEnd(2));
    }
    QRegularExpression const module(QStringLiteral("<module name=\"([^\"]+)\"[^>]*>(.*?)</module>"),
                                    QRegularExpression::DotMatchesEverythingOption);
    QRegularExpression const attribute(QStringLiteral("(\\w+)=\"(-?[0-9][0-9.eE+-]*)\""));
    std::set<QString> kinds;
    std::vector<std::pair<QString, std::pair<int, int>>> effects; // each effect module's content
    for (auto it = module.globalMatch(text); it.hasNext();) {
        auto const m = it.next();
        if (m.captured(1) == QLatin1String("K7QIPS"))
            continue;
        kinds.insert(m.captured(1));
        effects.push_back({m.captured(1), {m.capturedStart(2), m.capturedEnd(2)}});
        for (auto at = attribute.globalMatch(text.mid(m.capturedStart(2), m.capturedLength(2)));
             at.hasNext();) {
            auto const a = at.next();
            add(m.captured(1) + QLatin1Char(' ') + a.captured(1), a.captured(1),
                m.capturedStart(2) + a.capturedStart(2), m.capturedStart(2) + a.capturedEnd(2));
        }
    }
    // The look's CDL, and the CDL effect's own.
    QRegularExpression const cdl(QStringLiteral("<(Slope|Offset|Power|Saturation)>([^ <]+)"));
    for (auto it = cdl.globalMatch(text); it.hasNext();) {
        auto const m = it.next();
        QString holder = QStringLiteral("CDL");
        for (auto const& effect : effects)
            if (m.capturedStart() >= effect.second.first && m.capturedStart() < effect.second.second)
                holder = effect.first;
        add(holder + QLatin1Char(' ') + m.captured(1), m.captured(1), m.capturedStart(2), m.capturedEnd(2));
    }
    // The fixture holds what the table is about.
    EXPECT_EQ(kinds.size(), 8u);
    for (char const* held : {"look value kelvin", "CDL Slope", "CDL Saturation", "com.zarn.effect.cdl Power",
                             "com.zarn.effect.filmlook.v1 strength", "com.zarn.effect.levels.v1 levels_rgb1"})
        EXPECT_TRUE(std::any_of(places.begin(), places.end(), [&](Place const& p) { return p.what == held; }))
            << held;

    char const* const values[] = {"nan", "inf", "-inf"};
    int n = 0;
    for (Place const& place : places) {
        ++n;
        for (char const* value : values) {
            SCOPED_TRACE((place.what + QLatin1Char(' ') + QLatin1String(value)).toStdString());
            QString damaged = text;
            for (auto span = place.spans.rbegin(); span != place.spans.rend(); ++span)
                damaged.replace(span->first, span->second - span->first, QLatin1String(value));
            QByteArray const named = "The value \"" + QByteArray(value) + "\" of ";

            auto const record = boost::make_shared<VmkClipRecord>(clip->path(), 0);
            VmkLoader loader;
            EXPECT_FALSE(loader.loadVmk(damaged.toUtf8(), record));
            QByteArray const why = loader.getErrorMessage().toUtf8();
            EXPECT_TRUE(why.contains(named) && why.contains(place.name.toUtf8())) << why.toStdString();

            // The renderer reads the same reader's verdict: each place once, the values taken in turn.
            if (value != values[n % 3])
                continue;
            {
                QFile file(own);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(damaged.toUtf8());
            }
            QString const out = QString::fromStdString(home.path()) + QStringLiteral("/finite%1").arg(n);
            QStringList args = arguments(out);
            args[1] = QStringLiteral("Finite");
            Ended const ended = runRenderer(args);
            EXPECT_EQ(ended.code, 4) << ended.error.toStdString();
            int const at = ended.error.indexOf("VOLTrun: cannot read the look " + own.toLocal8Bit() + ": ");
            EXPECT_GE(at, 0) << ended.error.toStdString();
            QByteArray const line =
                at < 0 ? QByteArray() : ended.error.mid(at, ended.error.indexOf('\n', at) - at);
            EXPECT_TRUE(line.contains(named) && line.contains(place.name.toUtf8())) << line.toStdString();
            EXPECT_FALSE(QFileInfo::exists(out));
        }
    }

    // A word or an empty text where a number or a switch stands is damage just the same, of every kind the
    // file holds: each float, whole number and switch of the look, each number of an effect and of a CDL.
    // The reader refuses each; the renderer ends once for each kind.
    QRegularExpression const typed(QStringLiteral("<(\\w+) type=\"(int|bool)\" value=\"([^\"]*)\""));
    std::vector<std::pair<QString, Place>> kinded;
    for (Place const& place : places)
        kinded.push_back({place.what.section(QLatin1Char(' '), 0, 0), place});
    for (auto it = typed.globalMatch(text); it.hasNext();) {
        auto const m = it.next();
        // Read past, only in a look preset, or only of a clip with sound: no value of this look.
        if (m.captured(1) == QLatin1String("creative3dlutenabled") ||
            m.captured(1) == QLatin1String("video_slate_position"))
            continue;
        auto const found = std::find_if(kinded.begin(), kinded.end(), [&](auto const& k) {
            return k.second.what == QStringLiteral("look %1 ").arg(m.captured(2)) + m.captured(1);
        });
        if (found != kinded.end())
            found->second.spans.emplace_back(m.capturedStart(3), m.capturedEnd(3));
        else
            kinded.push_back({m.captured(2),
                              {QStringLiteral("look %1 ").arg(m.captured(2)) + m.captured(1),
                               m.captured(1),
                               {{m.capturedStart(3), m.capturedEnd(3)}}}});
    }
    for (char const* held :
         {"look int iso", "look int outputtonemap", "look bool bypassqlm2outputtransform", "look int in"})
        EXPECT_TRUE(std::any_of(kinded.begin(), kinded.end(), [&](auto const& k) {
            return k.second.what == held;
        })) << held;
    // Of a file that holds both lists of looks the first is not read: its values are no look's.
    int const read = std::max(0, text.indexOf(QLatin1String("<looks2")));
    std::set<QString> rendered;
    for (auto const& [kind, place] : kinded) {
        if (std::none_of(place.spans.begin(), place.spans.end(),
                         [&](auto const& span) { return span.first >= read; }))
            continue;
        for (char const* value : {"abc", ""}) {
            SCOPED_TRACE(
                (place.what + QStringLiteral(" \"") + QLatin1String(value) + QLatin1Char('"')).toStdString());
            QString damaged = text;
            for (auto span = place.spans.rbegin(); span != place.spans.rend(); ++span)
                damaged.replace(span->first, span->second - span->first, QLatin1String(value));
            // A text of numbers that lost one names the text it holds now, the look's CDL as the effect's.
            bool const ofCdl = place.what.contains(QLatin1String("com.zarn.effect.cdl")) ||
                               place.what.startsWith(QLatin1String("CDL "));
            QString const named = ofCdl && !*value && place.name != QLatin1String("Saturation")
                                      ? QStringLiteral("is not three numbers")
                                      : QStringLiteral("the value \"%1\" of ").arg(QLatin1String(value));
            auto const record = boost::make_shared<VmkClipRecord>(clip->path(), 0);
            VmkLoader loader;
            EXPECT_FALSE(loader.loadVmk(damaged.toUtf8(), record));
            QString const why = loader.getErrorMessage();
            EXPECT_TRUE(why.contains(named, Qt::CaseInsensitive) && why.contains(place.name))
                << why.toStdString();
            if (!rendered.insert(kind).second)
                continue;
            {
                QFile file(own);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(damaged.toUtf8());
            }
            QString const out = QString::fromStdString(home.path()) + QStringLiteral("/unread-") + kind;
            QStringList args = arguments(out);
            args[1] = QStringLiteral("Finite");
            Ended const ended = runRenderer(args);
            EXPECT_EQ(ended.code, 4) << ended.error.toStdString();
            EXPECT_TRUE(QString::fromLocal8Bit(ended.error).contains(named, Qt::CaseInsensitive))
                << ended.error.toStdString();
            EXPECT_FALSE(QFileInfo::exists(out));
        }
    }
}

// Of a sidecar the program wrote, an entry held twice (the later would win) and a name or a place that reads
// as nothing of its kind (a framing, a label, an effect's order, the masks' mode, a primary that names
// nothing there) end the run naming the file and the entry, said once; an effect kind the user added twice
// renders.
TEST_F(VoltrunOptionsTest, AnEntryHeldTwiceOrANameThatNamesNothingEndsTheRunNamingTheFileAndTheEntry)
{
    addTiffPreset(QStringLiteral("Once"));
    ASSERT_TRUE(clip->saveToVmk()) << clip->getVmkErrorMessage().toStdString();
    QString const own = clip->getVmkPaths().value(0);
    QByteArray whole;
    {
        QFile file(own);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        whole = file.readAll();
    }
    int const looks2 = whole.indexOf("<looks2");
    ASSERT_GE(looks2, 0) << whole.toStdString();
    QByteArray const block = whole.mid(looks2, whole.indexOf("</looks2>") + 9 - looks2);
    // The first `from` at or after `after`, replaced.
    auto const replaced = [&](QByteArray const& after, QByteArray const& from, QByteArray const& to) {
        int const start = whole.indexOf(after);
        int const at = start < 0 ? -1 : whole.indexOf(from, start);
        EXPECT_GE(at, 0) << from.toStdString();
        return at < 0 ? QByteArray() : QByteArray(whole).replace(at, from.size(), to);
    };
    auto const repeated = [&](QByteArray const& after, QByteArray const& element) {
        int const start = whole.indexOf(after);
        int const at = start < 0 ? -1 : whole.indexOf(element, start);
        int const end = at < 0 ? -1 : whole.indexOf("/>", at) + 2;
        EXPECT_GE(at, 0) << element.toStdString();
        return at < 0 ? QByteArray() : QByteArray(whole).insert(end, whole.mid(at, end - at));
    };
    QByteArray const kelvin = "<kelvin type=\"float\" value=\"";
    QByteArray const primary = "<primary type=\"guid\" value=\"";
    struct Case
    {
        char const* what;
        QByteArray bytes;
        char const* said;
    };
    std::vector<Case> const cases{
        {"a second list of looks", QByteArray(whole).insert(looks2 + block.size(), block),
         "The sidecar holds <looks2> twice"},
        {"a setting twice", repeated("<looks2", kelvin), "The look holds <kelvin> twice"},
        {"a framing setting twice", repeated("<framing>", "<fittype "), "The framing holds <fittype> twice"},
        {"a fit no framing has", replaced("<fittype ", "value=\"Fit", "value=\"abc"), "The value \"abc"},
        {"a crop no framing has", replaced("<cropsetting ", "value=\"", "value=\"abc"),
         "of cropsetting is not one the framing has"},
        {"an aspect no framing has", replaced("<aspecttype ", "value=\"", "value=\"abc"),
         "of aspecttype is not one the framing has"},
        {"a label no clip has", replaced("<label ", "value=\"", "value=\"zzz"), "of label is not a label"},
        {"an effect's place", replaced("<looks2", "order=\"1\"", "order=\"abc\""),
         "The value \"abc\" of order in the module"},
        {"an effect's place below 0", replaced("<looks2", "order=\"1\"", "order=\"-1\""),
         "The value \"-1\" of order in the module"},
        {"the masks' mode", replaced("<userpixelmask", "mode=\"1\"", "mode=\"9\""),
         "The value \"9\" of mode in the pixel masks"},
        {"the masks' switch", replaced("<userpixelmask", "enabled=\"true\"", "enabled=\"maybe\""),
         "The value \"maybe\" of enabled in the pixel masks"},
        {"the looks' colour version", replaced("<looks2", "colorversion=\"", "colorversion=\"abc"),
         "of colorversion in looks2 is not a whole number"},
        {"a primary look that is no id", replaced("<looks2", primary, primary + "abc"),
         "of looks2 names no look the file holds"},
        {"a primary look the file lacks",
         replaced("<looks2", primary, primary + "00000000-0000-0000-0000-000000000001\"/><x a=\""),
         "The primary look \"00000000-0000-0000-0000-000000000001\" of looks2 names no look the file holds"},
        {"a primary edit that is no id", replaced("<edits", primary, primary + "abc"),
         "of edits names no edit the file holds"},
    };
    int n = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.isEmpty());
        {
            QFile file(own);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.bytes);
        }
        QString const out = QString::fromStdString(home.path()) + QStringLiteral("/once%1").arg(++n);
        QStringList args = arguments(out);
        args[1] = QStringLiteral("Once");
        Ended const ended = runRenderer(args);
        EXPECT_EQ(ended.code, 4) << ended.error.toStdString();
        QByteArray const said = "VOLTrun: cannot read the look " + own.toLocal8Bit() + ": ";
        int const at = ended.error.indexOf(said);
        ASSERT_GE(at, 0) << ended.error.toStdString();
        QByteArray const line = ended.error.mid(at, ended.error.indexOf('\n', at) - at);
        EXPECT_TRUE(line.contains(c.said)) << line.toStdString();
        // The reader's own word on the file comes once.
        EXPECT_EQ(ended.error.count("Error parsing VMK file " + own.toLocal8Bit()), 1)
            << ended.error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
    }

    // Two of one effect kind, as the library adds them, are the user's look: both render.
    auto const look = clip->getLookSettings();
    look->getEffectStack()->clearEffects();
    for (char const* amount : {"0.2", "2"}) {
        auto const effect =
            ZarnImageEffectFactory::createImageEffect(QStringLiteral("com.zarn.effect.saturation"));
        effect->setEnabled(true);
        effect->setSessionData(QByteArray("<saturation saturation=\"") + amount + "\" />");
        look->getEffectStack()->addEffect(effect);
    }
    ASSERT_TRUE(clip->saveToVmk()) << clip->getVmkErrorMessage().toStdString();
    Ended ended;
    EXPECT_FALSE(firstFrame(QStringLiteral("Once"), folder(QStringLiteral("twice")), {}, ended).empty());
}

} // namespace voltrunoptions
