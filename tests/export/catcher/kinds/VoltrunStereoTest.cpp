// Our renderer given both eyes of a pair: "Separate Eyes" writes a set of files for each eye, named as the
// window's own export names them, each eye's frames from its own sequence, through the command line and
// through the window's renderer job alike.
#include "RendererTestSupport.h"

#include "clip/ClipFactory.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/LazyClip.h"
#include "effects/ZarnEffectProperty.h"
#include "effects/ZarnImageEffectFactory.h"
#include "effects/ZarnImageEffectStack.h"
#include "export/catcher/ExportJobCatcher.h"
#include "export/catcher/kinds/ExportClipDesc.h"
#include "export/catcher/kinds/ExportJobProject.h"
#include "export/jobs/ExportTimelineJobDescriptionConcrete.h"
#include "look/ClipLookSettings.h"
#include "timeline/SequenceClip.h"
#include "timeline/SharedTimelineContext.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/TimelineTestSupport.h"

#include <QProcess>
#include <QRegularExpression>

using namespace renderertest;

namespace {

// The mean of a picture's first channel as oiiotool reads it, from 0 to 1; -1 when it reads nothing.
double meanOf(QString const& file)
{
    QProcess stats;
    stats.start(QStringLiteral("oiiotool"), {QStringLiteral("--stats"), file});
    if (!stats.waitForFinished(600000) || stats.exitCode() != 0)
        return -1;
    // Whole-number files give their samples "(of" the largest one.
    static QRegularExpression const average(
        QStringLiteral("Stats Avg:\\s*([0-9.eE+-]+)[^\\n]*?(?:\\(of (\\d+)\\))?\\n"));
    QRegularExpressionMatch const match = average.match(QString::fromUtf8(stats.readAllStandardOutput()));
    if (!match.hasMatch())
        return -1;
    double const top = match.captured(2).isEmpty() ? 1.0 : match.captured(2).toDouble();
    return match.captured(1).toDouble() / top;
}

class VoltrunStereoTest : public RendererTest
{
protected:
    // A two-frame TIFF sequence of one grey, as oiiotool writes one: the path of its first frame.
    QString greySequence(QString const& name, double grey)
    {
        QString const where = folder(name);
        for (int frame : {1001, 1002}) {
            QString const path = QStringLiteral("%1/%2.%3.tif").arg(where, name).arg(frame);
            EXPECT_EQ(QProcess::execute(QStringLiteral("oiiotool"),
                                        {QStringLiteral("--pattern"),
                                         QStringLiteral("constant:color=%1,%1,%1").arg(grey),
                                         QStringLiteral("64x36"), QStringLiteral("3"), QStringLiteral("-d"),
                                         QStringLiteral("uint16"), QStringLiteral("-o"), path}),
                      0);
        }
        return QStringLiteral("%1/%2.1001.tif").arg(where, name);
    }

    // A DPX preset of the stereo mode, saved where the window and the renderer find it.
    ExportPresetPtr stereoPreset(int mode, QString const& out)
    {
        ExportPresetPtr const preset = presetOf(ExportFormat::DPX, 1, out);
        preset->name = QStringLiteral("Eyes %1").arg(mode);
        preset->formats.first()->export3dMode = Export3dMode(mode);
        addTreePreset(preset);
        return preset;
    }

    // The output holds two frames of each set and no other file, each set the grey of its eye: a set of
    // an empty name is all the files.
    static void expectSets(QString const& out, std::vector<std::pair<QString, bool>> const& sets)
    {
        QStringList const names = QDir(out).entryList(QDir::Files, QDir::Name);
        SCOPED_TRACE(names.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(names.size(), 2 * int(sets.size()));
        for (auto const& [set, rightEye] : sets) {
            SCOPED_TRACE(set.toStdString());
            int found = 0;
            for (QString const& name : names) {
                if (!set.isEmpty() && !name.startsWith(set + QLatin1Char('.')))
                    continue;
                ++found;
                EXPECT_TRUE(name.endsWith(QStringLiteral(".dpx"))) << name.toStdString();
                double const grey = meanOf(out + QLatin1Char('/') + name);
                EXPECT_GE(grey, 0) << name.toStdString();
                // Each eye's own grey, whatever the render's transfer does to both alike.
                EXPECT_EQ(grey > 0.5, rightEye) << name.toStdString() << " " << grey;
            }
            EXPECT_EQ(found, 2);
        }
    }

    // The pair handed to the job catcher as File > Export hands it over, named "pair" in the folder: the one
    // job it queued, run; null when it queued another number of jobs.
    static BatchJobPtr exportedByTheWindow(boost::shared_ptr<TOVA::Clip> const& pair,
                                           ExportPresetPtr const& preset, QString const& out)
    {
        ExportJobCatcher catcher(boost::shared_ptr<PluginManager>(), nullptr);
        std::vector<BatchJobPtr> made;
        QObject::connect(&catcher, &ExportJobCatcher::addBatchJob,
                         [&made](BatchJobPtr job) { made.push_back(job); });
        auto filename = boost::make_shared<ExportJobDescription::Filename>();
        filename->name = QStringLiteral("pair");
        filename->folder = out + QLatin1Char('/');
        catcher.exportJobs(boost::make_shared<ExportClipDesc>(
            preset, filename, boost::make_shared<TIMELINE::TimeLine_Core>(pair, true)));
        EXPECT_EQ(made.size(), 1u);
        if (made.size() != 1)
            return nullptr;
        runJob(*made.front());
        return made.front();
    }

    QString const left = greySequence(QStringLiteral("plateL"), 0.2);
    QString const right = greySequence(QStringLiteral("plateR"), 0.8);
};

// The file names of each eye's set, as the window names a separate-eyes export of the pair's eyes.
QString const kLeftSet = QStringLiteral("plateL_L");
QString const kRightSet = QStringLiteral("plateR_R");

TEST_F(VoltrunStereoTest, SeparateEyesWritesBothEyesEachFromItsOwnSequence)
{
    struct Case
    {
        int mode;
        // The sets of files the render writes and whether each is the right eye.
        std::vector<std::pair<QString, bool>> sets;
    } const cases[] = {
        {10, {{kLeftSet, false}, {kRightSet, true}}},
        {12, {{QString(), true}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.mode);
        QString const out = folder(QStringLiteral("eyes%1").arg(c.mode));
        stereoPreset(c.mode, out);
        QProcess run;
        run.start(renderer(),
                  {QStringLiteral("--exportPreset"), QStringLiteral("Eyes %1").arg(c.mode),
                   QStringLiteral("--i3d"), left, right, QStringLiteral("--outDir"), out,
                   QStringLiteral("-s"), QStringLiteral("0"), QStringLiteral("-e"), QStringLiteral("1")});
        ASSERT_TRUE(run.waitForFinished(600000));
        QByteArray const error = run.readAllStandardError();
        EXPECT_EQ(run.exitCode(), 0) << error.right(2000).toStdString();
        expectSets(out, c.sets);
        // Only the last frame of the whole run says it is done.
        static QRegularExpression const progress(
            QStringLiteral("Export Job frame complete\\. \\d+ ([0-9.]+)"));
        QStringList figures;
        for (auto it = progress.globalMatch(QString::fromLocal8Bit(error)); it.hasNext();)
            figures << it.next().captured(1);
        ASSERT_FALSE(figures.isEmpty());
        EXPECT_EQ(figures.count(QStringLiteral("1.000000")), 1)
            << figures.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(figures.last(), QStringLiteral("1.000000"));
    }
}

TEST_F(VoltrunStereoTest, TheWindowsRendererJobOfSeparateEyesFinishesWithBothEyes)
{
    QString const out = folder(QStringLiteral("window"));
    ExportPresetPtr const preset = stereoPreset(10, out);
    preset->useVoltrun = true;
    ExportJobVoltrun::setRendererFolder(QStringLiteral(TEST_PROGRAM_FOLDER));
    auto const pair = ClipFactory::clip3d(ClipFactory::clip(left, 0), ClipFactory::clip(right, 0), 0, 0);
    ASSERT_TRUE(pair && pair->is_loaded());
    pair->setInAndOut(0, 1);
    ExportJobVoltrun job(pair, preset);
    runJob(job);
    EXPECT_EQ(job.getStatus(), BatchJob::Finished) << job.getDescription().toStdString();
    expectSets(out, {{kLeftSet, false}, {kRightSet, true}});
}

// Both eyes of a pair in one multi-view OpenEXR file: each view holds its whole eye, at the eye's size, equal
// to that eye of a "Separate Eyes" render of the pair, through the renderer and the window's job catcher
// alike.
TEST_F(VoltrunStereoTest, AMultiViewOpenExrHoldsEachWholeEyeAsSeparateEyesRenderIt)
{
    // Eyes of other colours along each axis, so that a view of half an eye, or of the other eye, shows.
    auto const gradient = [this](QString const& name, QString const& pattern) {
        QString const where = folder(name);
        for (int frame : {1001, 1002})
            EXPECT_EQ(QProcess::execute(QStringLiteral("oiiotool"),
                                        {QStringLiteral("--pattern"), pattern, QStringLiteral("64x36"),
                                         QStringLiteral("3"), QStringLiteral("-d"), QStringLiteral("uint16"),
                                         QStringLiteral("-o"),
                                         QStringLiteral("%1/%2.%3.tif").arg(where, name).arg(frame)}),
                      0);
        return QStringLiteral("%1/%2.1001.tif").arg(where, name);
    };
    QString const leftEye =
        gradient(QStringLiteral("rampL"), QStringLiteral("fill:top=0.1,0.2,0.3:bottom=0.7,0.6,0.5"));
    QString const rightEye =
        gradient(QStringLiteral("rampR"), QStringLiteral("fill:left=0.9,0.1,0.4:right=0.2,0.8,0.6"));
    auto const exrPreset = [](QString const& name, int mode, bool multiView, QString const& out) {
        ExportPresetPtr const preset = presetOf(ExportFormat::OpenEXR, 1, out);
        preset->name = name;
        preset->formats.first()->export3dMode = Export3dMode(mode);
        preset->formats.first()->exporterData =
            QStringLiteral("<OEXR><MultiView value=\"%1\"/></OEXR>").arg(multiView ? 1 : 0);
        addTreePreset(preset);
        return preset;
    };
    auto const render = [&](QString const& preset, QString const& out) {
        QProcess run;
        run.start(renderer(), {QStringLiteral("--exportPreset"), preset, QStringLiteral("--i3d"), leftEye,
                               rightEye, QStringLiteral("--outDir"), out, QStringLiteral("-s"),
                               QStringLiteral("0"), QStringLiteral("-e"), QStringLiteral("1")});
        ASSERT_TRUE(run.waitForFinished(600000));
        EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().right(2000).toStdString();
    };
    QString const eyes = folder(QStringLiteral("exrEyes"));
    exrPreset(QStringLiteral("EXR eyes"), Export3dSeparateEyes, false, eyes);
    render(QStringLiteral("EXR eyes"), eyes);
    QStringList const leftFiles =
        QDir(eyes).entryList({QStringLiteral("rampL_L.*.exr")}, QDir::Files, QDir::Name);
    QStringList const rightFiles =
        QDir(eyes).entryList({QStringLiteral("rampR_R.*.exr")}, QDir::Files, QDir::Name);
    ASSERT_EQ(leftFiles.size(), 2) << QDir(eyes).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
    ASSERT_EQ(rightFiles.size(), 2);

    // The view of the channels of the prefix in the file, against the eye's own file: oiiotool's verdict.
    auto const sameAs = [](QString const& file, QString const& channels, QString const& eye) {
        QProcess diff;
        diff.start(QStringLiteral("oiiotool"),
                   {file, QStringLiteral("--ch"), channels, QStringLiteral("--chnames"),
                    QStringLiteral("R,G,B"), eye, QStringLiteral("--diff"), QStringLiteral("--fail"),
                    QStringLiteral("0.002")});
        EXPECT_TRUE(diff.waitForFinished(600000));
        return std::make_pair(diff.exitCode(),
                              QString::fromUtf8(diff.readAllStandardOutput() + diff.readAllStandardError()));
    };
    auto const expectViews = [&](QString const& out) {
        QStringList const files = QDir(out).entryList({QStringLiteral("*.exr")}, QDir::Files, QDir::Name);
        ASSERT_EQ(files.size(), 2) << QDir(out).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
        for (int i = 0; i < 2; ++i) {
            QString const file = out + QLatin1Char('/') + files[i];
            SCOPED_TRACE(file.toStdString());
            QProcess header;
            header.start(QStringLiteral("exrheader"), {file});
            ASSERT_TRUE(header.waitForFinished(600000));
            QString const text = QString::fromUtf8(header.readAllStandardOutput());
            EXPECT_TRUE(text.contains(QStringLiteral("(0 0) - (63 35)"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("\"left\"")) &&
                        text.contains(QStringLiteral("\"right\"")))
                << text.toStdString();
            auto const left = sameAs(file, QStringLiteral("R,G,B"), eyes + QLatin1Char('/') + leftFiles[i]);
            EXPECT_EQ(left.first, 0) << "left view: " << left.second.toStdString();
            auto const right = sameAs(file, QStringLiteral("right.R,right.G,right.B"),
                                      eyes + QLatin1Char('/') + rightFiles[i]);
            EXPECT_EQ(right.first, 0) << "right view: " << right.second.toStdString();
        }
    };

    // Every layout the preset may name turns to the multi-view one once the file holds both views.
    for (int const mode :
         {Export3dDisabled, Export3dSideBySide, Export3dLeftTopRightBottom, Export3dAnaglyphRedCyan}) {
        SCOPED_TRACE(mode);
        QString const name = QStringLiteral("EXR views %1").arg(mode);
        QString const out = folder(QStringLiteral("exrViews%1").arg(mode));
        exrPreset(name, mode, true, out);
        render(name, out);
        expectViews(out);
    }

    // The window's road: the job catcher given the pair, as File > Export hands it over.
    QString const out = folder(QStringLiteral("exrWindow"));
    ExportPresetPtr const preset = exrPreset(QStringLiteral("EXR window"), Export3dDisabled, true, out);
    auto const pair =
        ClipFactory::clip3d(ClipFactory::clip(leftEye, 0), ClipFactory::clip(rightEye, 0), 0, 0);
    ASSERT_TRUE(pair && pair->is_loaded());
    pair->setInAndOut(0, 1);
    BatchJobPtr const job = exportedByTheWindow(pair, preset, out);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->getStatus(), BatchJob::Finished) << job->getDescription().toStdString();
    expectViews(out);
}

// A pair whose right eye's own sidecar names a LUT effect whose file is gone: every stereo layout of the
// renderer ends before any frame with the look's status, naming the right eye, the file and why, and Separate
// Eyes writes no left eye first; the window's export of the pair through the job catcher ends the same. Left
// Eye Only, and the pair with its 3D output off and its left eye active, render no right eye, and render.
TEST_F(VoltrunStereoTest, ARightEyeWhoseOwnLookCannotBeUsedEndsEveryLayoutBeforeAnyFrame)
{
    JobsClipOptions options;
    options.frames = 2;
    auto const leftClip = generatedClip(options);
    auto const rightClip = generatedClip(options);
    QString const gone = folder(QStringLiteral("luts")) + QStringLiteral("/gone.cube");
    auto const effect = ZarnImageEffectFactory::createImageEffect(QStringLiteral("com.zarn.effect.lut3d"));
    ASSERT_TRUE(effect);
    for (auto const& property : effect->getProperties())
        if (property->getKeyName() == QLatin1String("lut_path"))
            property->setValue(gone);
    effect->setEnabled(true);
    rightClip->getLookSettings()->getEffectStack()->addEffect(effect);
    ASSERT_TRUE(rightClip->saveToVmk()) << rightClip->getVmkErrorMessage().toStdString();
    auto const pair = ClipFactory::clip3d(ClipFactory::clip(leftClip->path(), 0),
                                          ClipFactory::clip(rightClip->path(), 0), 0, 0);
    ASSERT_TRUE(pair && pair->is_loaded());
    QByteArray const said = "VOLTrun: the look of the right eye " + rightClip->base_name().toLocal8Bit() +
                            " of " + pair->base_name().toLocal8Bit() +
                            " cannot be applied: its 3D LUT effect " + gone.toLocal8Bit() +
                            " cannot be read: the file does not exist";
    for (int const mode : {Export3dRightEyeOnly, Export3dSideBySide, Export3dAnaglyphRedCyan,
                           Export3dRowInterleaveLeft, Export3dSeparateEyes}) {
        SCOPED_TRACE(mode);
        QString const out = QString::fromStdString(home.path()) + QStringLiteral("/unusable%1").arg(mode);
        stereoPreset(mode, out);
        QProcess run;
        run.start(renderer(), {QStringLiteral("--exportPreset"), QStringLiteral("Eyes %1").arg(mode),
                               QStringLiteral("--i3d"), leftClip->path(), rightClip->path(),
                               QStringLiteral("--outDir"), out, QStringLiteral("-s"), QStringLiteral("0"),
                               QStringLiteral("-e"), QStringLiteral("1")});
        ASSERT_TRUE(run.waitForFinished(600000));
        QByteArray const error = run.readAllStandardError();
        EXPECT_EQ(run.exitCode(), 5) << error.right(2000).toStdString();
        EXPECT_TRUE(error.contains(said)) << error.right(2000).toStdString();
        EXPECT_FALSE(error.contains("Export Job frame complete.")) << error.right(2000).toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
    }

    QString const out = folder(QStringLiteral("window"));
    ExportPresetPtr const preset = stereoPreset(Export3dSideBySide, out);
    pair->setInAndOut(0, 1);
    BatchJobPtr const job = exportedByTheWindow(pair, preset, out);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->getStatus(), BatchJob::FinishedWithError);
    EXPECT_TRUE(job->getDescription().contains(QString::fromLocal8Bit(said.mid(9))))
        << job->getDescription().toStdString();
    EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());

    // The right eye's look stands in the way of no render that leaves the right eye out.
    for (int const mode : {Export3dLeftEyeOnly, Export3dDisabled}) {
        SCOPED_TRACE(mode);
        QString const leftOut = QString::fromStdString(home.path()) + QStringLiteral("/leftOnly%1").arg(mode);
        ExportPresetPtr const leftOnly = stereoPreset(mode, leftOut);
        QProcess left;
        left.start(renderer(),
                   {QStringLiteral("--exportPreset"), leftOnly->name, QStringLiteral("--i3d"),
                    leftClip->path(), rightClip->path(), QStringLiteral("--outDir"), leftOut,
                    QStringLiteral("-s"), QStringLiteral("0"), QStringLiteral("-e"), QStringLiteral("1")});
        ASSERT_TRUE(left.waitForFinished(600000));
        QByteArray const leftSaid = left.readAllStandardError();
        EXPECT_EQ(left.exitCode(), 0) << leftSaid.right(2000).toStdString();
        EXPECT_EQ(QDir(leftOut).entryList({QStringLiteral("*.dpx")}, QDir::Files).size(), 2)
            << leftSaid.right(2000).toStdString();
    }
}

// A single clip's sidecar given with both eyes gives the pair its look, as it gives a clip, its synced
// sound's too; one that is not there ends the run as for a clip.
TEST_F(VoltrunStereoTest, ASingleClipsSidecarGivenWithBothEyesGivesThePairItsLook)
{
    JobsClipOptions options;
    options.frames = 2;
    auto const leftClip = generatedClip(options);
    auto const rightClip = generatedClip(options);
    QString const out = folder(QStringLiteral("missing"));
    stereoPreset(Export3dSideBySide, out);
    auto render = [&](QString const& into, QString const& sidecar) {
        QProcess run;
        QStringList args{QStringLiteral("--exportPreset"),
                         QStringLiteral("Eyes 2"),
                         QStringLiteral("--i3d"),
                         leftClip->path(),
                         rightClip->path(),
                         QStringLiteral("--outDir"),
                         into,
                         QStringLiteral("-s"),
                         QStringLiteral("0"),
                         QStringLiteral("-e"),
                         QStringLiteral("0")};
        if (!sidecar.isEmpty())
            args << QStringLiteral("--loadVMK") << sidecar;
        run.start(renderer(), args);
        EXPECT_TRUE(run.waitForFinished(600000));
        return std::make_pair(run.exitCode(), run.readAllStandardError());
    };
    QString const missing = folder(QStringLiteral("looks")) + QStringLiteral("/no such.VMK");
    auto const [code, error] = render(QString::fromStdString(home.path()) + QStringLiteral("/none"), missing);
    EXPECT_EQ(code, 4) << error.right(2000).toStdString();
    EXPECT_TRUE(error.contains("VOLTrun: cannot read the look " + missing.toLocal8Bit()))
        << error.toStdString();

    // A look far from the one shot: each eye's picture darker.
    leftClip->getLookSettings()->ExposureCompensation().set(-3.0f);
    QString const dark = folder(QStringLiteral("looks")) + QStringLiteral("/dark.VMK");
    ASSERT_TRUE(leftClip->saveToVmk(dark)) << leftClip->getVmkErrorMessage().toStdString();
    QString const shot = folder(QStringLiteral("shot"));
    QString const given = folder(QStringLiteral("given"));
    EXPECT_EQ(render(shot, QString()).first, 0);
    auto const graded = render(given, dark);
    EXPECT_EQ(graded.first, 0) << graded.second.right(2000).toStdString();
    QStringList const shotFiles = QDir(shot).entryList({QStringLiteral("*.dpx")}, QDir::Files);
    QStringList const givenFiles = QDir(given).entryList({QStringLiteral("*.dpx")}, QDir::Files);
    ASSERT_EQ(shotFiles.size(), 1);
    ASSERT_EQ(givenFiles.size(), 1);
    double const asShot = meanOf(shot + QLatin1Char('/') + shotFiles.first());
    double const darker = meanOf(given + QLatin1Char('/') + givenFiles.first());
    EXPECT_GE(darker, 0);
    EXPECT_LT(darker, asShot - 0.02) << "the pair rendered without the look it was given: " << darker
                                     << " against " << asShot;
}

} // namespace

// A timeline of two pairs, the first showing its left eye and the second its right, rendered to OpenEXR by
// the window's export of the whole timeline and by a project's export of its sequence, and the first pair by
// the renderer: Separate Eyes writes the files of each eye of every pair, an eye alone that eye of every
// pair, whichever eye is active, and each file's Source names the file of the eye it shows.
TEST_F(VoltrunStereoTest, ATimelineOfPairsWritesEachEyeOfEveryPairAsOnePairsRenderDoes)
{
    pellix::test::startSharedTimelineContext();
    QString const shotLeft = greySequence(QStringLiteral("shotL"), 0.2);
    QString const shotRight = greySequence(QStringLiteral("shotR"), 0.8);
    auto const pairs = [&] {
        auto const first = ClipFactory::clip3d(ClipFactory::clip(left, 0), ClipFactory::clip(right, 0), 0, 0);
        auto const second =
            ClipFactory::clip3d(ClipFactory::clip(shotLeft, 0), ClipFactory::clip(shotRight, 0), 0, 0);
        EXPECT_TRUE(first && first->is_loaded() && second && second->is_loaded());
        if (!first || !second)
            return boost::shared_ptr<TIMELINE::TimeLine_Core>();
        boost::dynamic_pointer_cast<TOVA::Clip3d>(second)->setRightActive(true);
        for (auto const& pair : {first, second})
            pair->setInAndOut(0, 1);
        return boost::make_shared<TIMELINE::TimeLine_Core>(TIMELINE::TimeLine_Core::ClipList{first, second},
                                                           true);
    };
    enum Road
    {
        WholeTimeline,
        Project,
        // The renderer given the first pair's eyes, its left eye active.
        Renderer
    };
    struct Case
    {
        Road road;
        int mode;
        // Each set of files by its name, with the folder of the eye each of its frames shows.
        std::vector<std::pair<QString, QStringList>> sets;
    };
    QStringList const lefts{QStringLiteral("plateL"), QStringLiteral("plateL"), QStringLiteral("shotL"),
                            QStringLiteral("shotL")};
    QStringList const rights{QStringLiteral("plateR"), QStringLiteral("plateR"), QStringLiteral("shotR"),
                             QStringLiteral("shotR")};
    QStringList const active{QStringLiteral("plateL"), QStringLiteral("plateL"), QStringLiteral("shotR"),
                             QStringLiteral("shotR")};
    auto const two = [](QString const& eye) { return QStringList{eye, eye}; };
    Case const cases[] = {
        {WholeTimeline,
         Export3dSeparateEyes,
         {{QStringLiteral("conform_L"), lefts}, {QStringLiteral("conform_R"), rights}}},
        {WholeTimeline, Export3dLeftEyeOnly, {{QStringLiteral("conform"), lefts}}},
        {WholeTimeline, Export3dRightEyeOnly, {{QStringLiteral("conform"), rights}}},
        {WholeTimeline, Export3dDisabled, {{QStringLiteral("conform"), active}}},
        {Project,
         Export3dSeparateEyes,
         {{QStringLiteral("plateL_L"), two(QStringLiteral("plateL"))},
          {QStringLiteral("plateR_R"), two(QStringLiteral("plateR"))},
          {QStringLiteral("shotL_L"), two(QStringLiteral("shotL"))},
          {QStringLiteral("shotR_R"), two(QStringLiteral("shotR"))}}},
        {Project,
         Export3dRightEyeOnly,
         {{QStringLiteral("plateR"), two(QStringLiteral("plateR"))},
          {QStringLiteral("shotR"), two(QStringLiteral("shotR"))}}},
        {Renderer,
         Export3dSeparateEyes,
         {{kLeftSet, two(QStringLiteral("plateL"))}, {kRightSet, two(QStringLiteral("plateR"))}}},
        {Renderer, Export3dRightEyeOnly, {{QString(), two(QStringLiteral("plateR"))}}},
    };
    int run = 0;
    for (Case const& c : cases) {
        char const* const roads[] = {"timeline, mode ", "project, mode ", "renderer, mode "};
        SCOPED_TRACE(roads[c.road] + std::to_string(c.mode));
        QString const out = folder(QStringLiteral("timelineEyes%1").arg(run++));
        ExportPresetPtr const preset = presetOf(ExportFormat::OpenEXR, 0, out);
        preset->formats.first()->export3dMode = Export3dMode(c.mode);
        std::vector<BatchJobPtr> made;
        if (c.road == WholeTimeline) {
            // As the window's File > Export of the timeline hands it over, once its file name is chosen.
            preset->fileCreationMode = 1;
            auto const description =
                boost::make_shared<ExportTimelineJobDescriptionConcrete>(preset, pairs());
            auto filename = boost::make_shared<ExportJobDescription::Filename>();
            filename->name = QStringLiteral("conform");
            filename->folder = out + QLatin1Char('/');
            description->setFilename(filename);
            ExportJobCatcher catcher(boost::shared_ptr<PluginManager>(), nullptr);
            QObject::connect(&catcher, &ExportJobCatcher::addBatchJob,
                             [&made](BatchJobPtr job) { made.push_back(job); });
            catcher.exportJobs(description);
        } else if (c.road == Renderer) {
            preset->name = QStringLiteral("Timeline eyes %1").arg(run);
            addTreePreset(preset);
            QProcess render;
            render.start(renderer(), {QStringLiteral("--exportPreset"), preset->name, QStringLiteral("--i3d"),
                                      left, right, QStringLiteral("--outDir"), out, QStringLiteral("-s"),
                                      QStringLiteral("0"), QStringLiteral("-e"), QStringLiteral("1")});
            ASSERT_TRUE(render.waitForFinished(600000));
            EXPECT_EQ(render.exitCode(), 0) << render.readAllStandardError().right(2000).toStdString();
        } else {
            // Prepared as the catcher prepares a project's sequences.
            auto const timeline = pairs();
            ASSERT_TRUE(ExportJobCatcher::prepareTimeline(timeline, preset, nullptr));
            auto const job = boost::make_shared<ExportJobProject>(
                QList<boost::shared_ptr<TOVA::LazyClip>>{
                    boost::make_shared<TOVA::LazyClip>(boost::make_shared<TOVA::SequenceClip>(timeline), 0)},
                preset, boost::shared_ptr<PluginManager>());
            job->setFolder(out + QLatin1Char('/'));
            made.push_back(job);
        }
        for (BatchJobPtr const& job : made) {
            runJob(*job);
            EXPECT_EQ(job->getStatus(), BatchJob::Finished) << job->getDescription().toStdString();
        }
        QStringList const names = QDir(out).entryList(QDir::Files, QDir::Name);
        SCOPED_TRACE(names.join(QLatin1Char(' ')).toStdString());
        int total = 0;
        for (auto const& [set, eyes] : c.sets) {
            // A set of no name is every file.
            QStringList const files =
                set.isEmpty()
                    ? names
                    : names.filter(QRegularExpression(
                          QStringLiteral("^%1\\.\\d+\\.exr$").arg(QRegularExpression::escape(set))));
            total += int(files.size());
            EXPECT_EQ(files.size(), eyes.size()) << set.toStdString();
            if (files.size() != eyes.size())
                continue;
            for (int i = 0; i < files.size(); ++i) {
                QString const file = out + QLatin1Char('/') + files[i];
                SCOPED_TRACE(file.toStdString());
                bool const rightEye = eyes[i].endsWith(QLatin1Char('R'));
                double const grey = meanOf(file);
                EXPECT_GE(grey, 0);
                // The right eyes' grey stays the brighter in linear light.
                EXPECT_EQ(grey > 0.4, rightEye) << grey;
                QProcess header;
                header.start(QStringLiteral("exrheader"), {file});
                ASSERT_TRUE(header.waitForFinished(600000));
                QString const text = QString::fromUtf8(header.readAllStandardOutput());
                static QRegularExpression const source(
                    QStringLiteral("\\nSource \\(type string\\): \"([^\"]*)\""));
                QString const named = source.match(text).captured(1);
                EXPECT_EQ(QFileInfo(named).dir().dirName(), eyes[i]) << named.toStdString();
            }
        }
        EXPECT_EQ(total, names.size());
    }
}
