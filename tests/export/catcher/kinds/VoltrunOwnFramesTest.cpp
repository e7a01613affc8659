// Every frame and stamp of a render comes from its own clip, through our renderer and the window's export
// road alike, read back by outside readers: a DPX sequence opened at any of its files stamps each frame with
// its own time code and names its frames by the sequence; a file beside a sequence under its name but
// written otherwise (a render, another padding) is not one of its frames; a render never writes where a
// sequence it reads would take the file; DNx media run at the clip's own rate, their sound in step; what a
// ProRes preset asks and the render does not do is said.
#include "RendererTestSupport.h"

#include "clip/ClipFactory.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/StillSequenceClip.h"
#include "decode/ZarnImage.h"
#include "export/catcher/ExportJobCatcher.h"
#include "export/catcher/kinds/ExportClipDesc.h"
#include "export/catcher/kinds/ExportJobVoltrun.h"
#include "export/formats/ExportFormatExporterData.h"
#include "export/jobs/ExportClipListJobDescriptionConcrete.h"
#include "look/ClipLookSettings.h"
#include "support/StillSequenceFixture.h"
#include "time/TimeCode.h"
#include "timeline/SharedTimelineContext.h"
#include "timeline/TimeLine_Core.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

using namespace renderertest;

// Named apart: the suites of this folder build in one unit.
namespace ownframes {

constexpr int kDeadlineMs = 600000;

struct Ran
{
    int code = -1;
    QString err;
};

Ran runRenderer(QStringList const& args)
{
    QProcess run;
    run.start(renderer(), args);
    Ran ran;
    if (!run.waitForFinished(kDeadlineMs)) {
        run.kill();
        run.waitForFinished(kDeadlineMs);
        ran.err = QStringLiteral("the render did not end");
        return ran;
    }
    ran.code = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
    ran.err = QString::fromLocal8Bit(run.readAllStandardError());
    return ran;
}

Ran render(QString const& preset, QString const& clip, QString const& out, int first, int last)
{
    return runRenderer({QStringLiteral("--exportPreset"), preset, QStringLiteral("--i"), clip,
                        QStringLiteral("--outDir"), out, QStringLiteral("-s"), QString::number(first),
                        QStringLiteral("-e"), QString::number(last)});
}

QString tool(QString const& program, QStringList const& args)
{
    QProcess read;
    read.setProcessChannelMode(QProcess::MergedChannels);
    read.start(program, args);
    if (!read.waitForFinished(kDeadlineMs))
        return QString();
    return QString::fromUtf8(read.readAll());
}

QStringList filesIn(QString const& folder, QString const& pattern)
{
    QStringList found;
    for (QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        found << it.next();
    found.sort();
    return found;
}

// The value of the first "key=value" line of ffprobe's output.
QString field(QString const& text, QString const& key)
{
    return QRegularExpression(QStringLiteral("(?:^|\\n)%1=([^\\n]*)").arg(QRegularExpression::escape(key)))
        .match(text)
        .captured(1)
        .trimmed();
}

QString ffprobe(QString const& file, QString const& select, QString const& entries)
{
    QStringList args{QStringLiteral("-v"), QStringLiteral("error")};
    if (!select.isEmpty())
        args << QStringLiteral("-select_streams") << select;
    return tool(QStringLiteral("ffprobe"),
                args + QStringList{QStringLiteral("-show_entries"), entries, QStringLiteral("-of"),
                                   QStringLiteral("default=nw=1"), file});
}

// A 16-bit plate of one grey, written by oiiotool as a compositing package writes its frames.
void writePlate(QString const& path, double value)
{
    QString const said =
        tool(QStringLiteral("oiiotool"),
             {QStringLiteral("--pattern"), QStringLiteral("constant:color=%1,%1,%1").arg(value),
              QStringLiteral("32x16"), QStringLiteral("3"), QStringLiteral("-d"), QStringLiteral("uint16"),
              QStringLiteral("-o"), path});
    ASSERT_TRUE(QFileInfo::exists(path)) << said.toStdString();
}

// The red mean of a rendered 16-bit frame as oiiotool reads it, on 0 to 1.
double meanOf(QString const& path)
{
    QString const stats = tool(QStringLiteral("oiiotool"), {QStringLiteral("--stats"), path});
    QRegularExpressionMatch const match =
        QRegularExpression(QStringLiteral("Stats Avg: ([0-9.eE+-]+)")).match(stats);
    EXPECT_TRUE(match.hasMatch()) << path.toStdString() << ": " << stats.toStdString();
    return match.hasMatch() ? match.captured(1).toDouble() / 65535.0 : -1.0;
}

std::vector<double> meansOf(QStringList const& frames)
{
    std::vector<double> means;
    for (QString const& frame : frames)
        means.push_back(meanOf(frame));
    return means;
}

void expectMeans(std::vector<double> const& got, std::vector<double> const& expected, QString const& said)
{
    ASSERT_EQ(got.size(), expected.size()) << said.right(2000).toStdString();
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 0.004) << "frame " << i;
}

QByteArray digestOf(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
}

// The sequence the window exports: as File > Export hands a clip to the job catcher, the job run as the
// batch list runs it.
struct WindowRun
{
    BatchJob::JobStatus status = BatchJob::NotQueued;
    QString description;
};

class VoltrunOwnFramesTest : public RendererTest
{
protected:
    static WindowRun windowExport(ExportPresetPtr const& preset, boost::shared_ptr<TOVA::Clip> const& clip,
                                  QString const& out, QString const& name)
    {
        ExportJobCatcher catcher(boost::shared_ptr<PluginManager>(), nullptr);
        std::vector<BatchJobPtr> made;
        QObject::connect(&catcher, &ExportJobCatcher::addBatchJob,
                         [&made](BatchJobPtr job) { made.push_back(job); });
        auto filename = boost::make_shared<ExportJobDescription::Filename>();
        filename->name = name;
        filename->folder = out + QLatin1Char('/');
        catcher.exportJobs(boost::make_shared<ExportClipDesc>(
            preset, filename, boost::make_shared<TIMELINE::TimeLine_Core>(clip, true)));
        WindowRun run;
        if (made.size() != 1) {
            ADD_FAILURE() << made.size() << " jobs made";
            return run;
        }
        runJob(*made.front());
        run.status = made.front()->getStatus();
        run.description = made.front()->getDescription();
        return run;
    }

    ExportPresetPtr named(QString const& name, int type, int creation = 0)
    {
        ExportPresetPtr const preset = presetOf(type);
        preset->name = name;
        preset->fileCreationMode = creation;
        addTreePreset(preset);
        return preset;
    }
};

// The time code word of a DPX file's television header, read in the file's byte order.
std::uint32_t dpxTimeCodeWord(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0xFFFFFFFFu;
    QByteArray const header = file.read(1924);
    if (header.size() != 1924)
        return 0xFFFFFFFFu;
    bool const big = header.startsWith("SDPX");
    std::uint32_t word = 0;
    for (int b = 0; b < 4; ++b)
        word |= std::uint32_t(std::uint8_t(header[1920 + b])) << (big ? 8 * (3 - b) : 8 * b);
    return word;
}

std::uint32_t bcd(int hours, int minutes, int seconds, int frames)
{
    auto const two = [](int v) { return std::uint32_t((v / 10) << 4 | (v % 10)); };
    return two(hours) << 24 | two(minutes) << 16 | two(seconds) << 8 | two(frames);
}

// A sequence's frame rate, its frames' header time codes and the stamps of its frames, counted from its
// first frame's time code: up to 30 frames a second frame by frame, above in frame pairs, the second frame of
// a pair marked; a movie's and an edit list's labels count single frames.
struct TimeRate
{
    char const* rate;
    int rounded;
    // Above 30: the headers count frame pairs and mark the second frame, as we write them; else single
    // frames.
    bool pairHeaders;
    std::vector<int> opened;

    bool pairs() const { return rounded > 30; }
    std::uint32_t mark() const { return rounded == 50 ? 0x80000000u : 0x00008000u; }
    // Frame n counted from 01:00:00:00 (10:00:00:00 at 24).
    int start() const { return (rounded == 24 ? 10 : 1) * 3600 * rounded; }
    std::uint32_t header(int frame) const
    {
        int const n = start() + frame;
        if (pairs() && pairHeaders) {
            int const half = rounded / 2;
            int const s = n / 2 / half;
            return bcd(s / 3600, s / 60 % 60, s % 60, n / 2 % half) | (n % 2 ? mark() : 0u);
        }
        int const s = n / rounded;
        return bcd(s / 3600, s / 60 % 60, s % 60, n % rounded);
    }
    // A frame's stamp as its DPX header and an OpenEXR time code hold it: the digits, "+" on a pair's
    // second frame.
    QString stamp(int frame) const
    {
        int const n = start() + frame;
        int const perSecond = pairs() ? rounded / 2 : rounded;
        int const count = pairs() ? n / 2 : n;
        int const s = count / perSecond;
        return QStringLiteral("%1:%2:%3:%4%5")
            .arg(s / 3600, 2, 10, QLatin1Char('0'))
            .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(s % 60, 2, 10, QLatin1Char('0'))
            .arg(count % perSecond, 2, 10, QLatin1Char('0'))
            .arg(pairs() && n % 2 ? QStringLiteral("+") : QString());
    }
    // A movie's, an MXF file's and an edit list's label: single frames.
    QString label(int frame) const
    {
        int const n = start() + frame;
        int const s = n / rounded;
        return QStringLiteral("%1:%2:%3:%4")
            .arg(s / 3600, 2, 10, QLatin1Char('0'))
            .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(s % 60, 2, 10, QLatin1Char('0'))
            .arg(n % rounded, 2, 10, QLatin1Char('0'));
    }
    // An ALE's label, the time code as it is shown: above 30 frame pairs, "." before the first frame's
    // pair count and ":" before the second's.
    QString logLabel(int frame) const
    {
        if (!pairs())
            return label(frame);
        QString shown = stamp(frame);
        if (shown.endsWith(QLatin1Char('+')))
            shown.chop(1);
        else
            shown[8] = QLatin1Char('.');
        return shown;
    }
    // A stamp read back from a DPX header word.
    QString stampOfWord(std::uint32_t word) const
    {
        bool const marked = pairs() && (word & mark()) != 0;
        return QStringLiteral("%1:%2:%3:%4%5")
            .arg(word >> 24 & 0x3F, 2, 16, QLatin1Char('0'))
            .arg(word >> 16 & 0x7F, 2, 16, QLatin1Char('0'))
            .arg(word >> 8 & 0x7F, 2, 16, QLatin1Char('0'))
            .arg(word & 0x3F, 2, 16, QLatin1Char('0'))
            .arg(marked ? QStringLiteral("+") : QString());
    }
};

// Six DPX frames whose headers carry their time codes, at 24 frames a second and above 30, where headers
// count frame pairs (as we write them) or single frames (as other programs do), opened at their first, a
// middle and their last file: every frame of an OpenEXR, DPX, ProRes and DNx render, through the renderer
// and the window's road, carries its own time code, a pair's second frame marked, and the frames are named
// by the sequence, not by the file it was opened at. The clip itself (what the player and the burn-ins show)
// counts from the first frame too.
TEST_F(VoltrunOwnFramesTest, EachFrameKeepsItsOwnTimeCodeWhicheverFileTheSequenceOpensAt)
{
    struct Output
    {
        char const* preset;
        int type;
        char const* pattern;
        // The time codes of the files written, in name order: one a frame, or a movie's first.
        std::function<QStringList(QStringList const&, TimeRate const&)> read;
    };
    auto const perFrame = [](std::function<QString(QString const&, TimeRate const&)> one) {
        return [one](QStringList const& files, TimeRate const& rate) {
            QStringList codes;
            for (QString const& file : files)
                codes << one(file, rate);
            return codes;
        };
    };
    auto const exrCode = [](QString const& file, TimeRate const&) {
        QRegularExpressionMatch const read =
            QRegularExpression(
                QStringLiteral("timeCode \\(type timecode\\):\\s*time (\\S+).*field/phase (\\d)"),
                QRegularExpression::DotMatchesEverythingOption)
                .match(tool(QStringLiteral("exrheader"), {file}));
        return read.captured(1) + (read.captured(2) == QLatin1String("1") ? QStringLiteral("+") : QString());
    };
    auto const dpxCode = [](QString const& file, TimeRate const& rate) {
        return rate.stampOfWord(dpxTimeCodeWord(file));
    };
    auto const movieCode = [](QStringList const& files, TimeRate const&) {
        QStringList codes;
        for (QString const& file : files)
            codes << field(ffprobe(file, QStringLiteral("v:0"), QStringLiteral("stream_tags=timecode")),
                           QStringLiteral("TAG:timecode"));
        return codes;
    };
    // The picture's media and the list beside them: the media's time code and the list's Start.
    auto const dnxCode = [](QStringList const& files, TimeRate const&) {
        QStringList codes;
        for (QString const& file : files) {
            codes << field(ffprobe(file, QString(), QStringLiteral("format_tags=timecode")),
                           QStringLiteral("TAG:timecode"));
            QFile list(QFileInfo(file).absolutePath() + QStringLiteral("/../AvidExport.ale"));
            QStringList const lines = list.open(QIODevice::ReadOnly)
                                          ? QString::fromUtf8(list.readAll()).split('\n')
                                          : QStringList();
            int const names = int(lines.indexOf(QRegularExpression(QStringLiteral("^Name\\t.*"))));
            int const data = int(lines.indexOf(QStringLiteral("Data")));
            if (names < 0 || data < 0 || data + 1 >= lines.size()) {
                codes << QStringLiteral("no list");
                continue;
            }
            codes << lines[data + 1].split('\t').value(
                int(lines[names].split('\t').indexOf(QStringLiteral("Start"))));
        }
        return codes;
    };
    std::vector<Output> const outputs{{"Tc EXR", ExportFormat::OpenEXR, "*.exr", perFrame(exrCode)},
                                      {"Tc DPX", ExportFormat::DPX, "*.dpx", perFrame(dpxCode)},
                                      {"Tc ProRes", ExportFormat::AppleProRes, "*.mov", movieCode},
                                      {"Tc DNx", ExportFormat::AvidDNX, "*_V01.mxf", dnxCode}};
    // DNxHR, which takes any frame size from 256 by 120.
    auto const preset = [](Output const& o, QString const& out) {
        ExportPresetPtr const made = presetOf(o.type, 0, out);
        if (o.type == ExportFormat::AvidDNX)
            made->formats.first()->exporterData =
                QStringLiteral("<AVIDDNX><Codec value=\"1272\"/><Framerate value=\"24\"/></AVIDDNX>");
        return made;
    };
    for (Output const& o : outputs) {
        ExportPresetPtr const made = preset(o, QString());
        made->name = QLatin1String(o.preset);
        addTreePreset(made);
    }

    TimeRate const rates[] = {{"24", 24, false, {0, 3, 5}},
                              {"59.94", 60, false, {0, 3}},
                              {"50", 50, true, {5}},
                              {"48", 48, true, {0}}};
    for (TimeRate const& rate : rates) {
        SCOPED_TRACE(rate.rate);
        // DNx media take frames of 256 by 120 and more.
        QString const shots = folder(QStringLiteral("tc-shots-") + QLatin1String(rate.rate));
        for (int i = 0; i < 6; ++i) {
            QString const path = shots + QStringLiteral("/t_%1.dpx").arg(i, 4, 10, QLatin1Char('0'));
            pellix::test::writeStill(path.toStdString(), 320, 180, i, {{"DPX:mp.frame.rate", rate.rate}});
            ASSERT_TRUE(pellix::test::stampDpxTimeCode(path.toStdString(), rate.header(i)));
        }
        for (int const opened : rate.opened) {
            QString const path = shots + QStringLiteral("/t_%1.dpx").arg(opened, 4, 10, QLatin1Char('0'));
            SCOPED_TRACE(QFileInfo(path).fileName().toStdString());
            // The clip as every program opens it: frame 3 is its place from the first frame, and the headers
            // agree.
            auto const clip = boost::make_shared<TOVA::StillSequenceClip>(path);
            ASSERT_TRUE(clip->is_loaded());
            EXPECT_TRUE(clip->getWarningText().isEmpty()) << clip->getWarningText().toStdString();
            ::TimeCode code;
            clip->getAbsoluteTimeCode(code, 3);
            EXPECT_EQ(code.getFrameNum(float(clip->frame_rate().fps)), rate.start() + 3);
            EXPECT_EQ(code.toLabelString(), rate.label(3));
            EXPECT_EQ(clip->name(), QStringLiteral("t_"));

            for (Output const& o : outputs) {
                SCOPED_TRACE(o.preset);
                bool const frames = o.type == ExportFormat::OpenEXR || o.type == ExportFormat::DPX;
                QStringList expected;
                if (frames)
                    expected = QStringList{rate.stamp(1), rate.stamp(2), rate.stamp(3), rate.stamp(4)};
                else if (o.type == ExportFormat::AvidDNX)
                    expected = QStringList{rate.label(1), rate.logLabel(1)};
                else
                    expected = QStringList{rate.label(1)};
                QString const tag =
                    QStringLiteral("%1-%2-%3").arg(QLatin1String(rate.rate)).arg(opened).arg(o.type);
                QString const out = folder(QStringLiteral("tc-out-") + tag);
                Ran const ran = render(QLatin1String(o.preset), path, out, 1, 4);
                ASSERT_EQ(ran.code, 0) << ran.err.right(2000).toStdString();
                QStringList const files = filesIn(out, QLatin1String(o.pattern));
                EXPECT_EQ(o.read(files, rate), expected) << ran.err.right(2000).toStdString();
                // Named by the sequence: the names do not follow the file opened.
                QLatin1String const named(o.type == ExportFormat::AvidDNX ? "t__" : "t_.");
                for (QString const& file : files)
                    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(named)) << file.toStdString();

                QString const windowOut = folder(QStringLiteral("tc-window-") + tag);
                auto const windowClip = ClipFactory::clip(path, 0);
                ASSERT_TRUE(windowClip && windowClip->is_loaded());
                windowClip->setInAndOut(1, 4);
                WindowRun const window =
                    windowExport(preset(o, windowOut), windowClip, windowOut, windowClip->name());
                ASSERT_EQ(window.status, BatchJob::Finished) << window.description.toStdString();
                EXPECT_EQ(o.read(filesIn(windowOut, QLatin1String(o.pattern)), rate), expected);
            }
        }
    }
}

// Files beside a sequence under its name but written otherwise stay out of its frames, and the render says
// which: a render written beside it (a "." before a number of another width), or a number of another
// padding. Numbers that outgrow their padding (09, 10, 100) and numbers without padding (9, 10, 11) stay
// one sequence. A range beyond the frames the sequence holds is refused.
TEST_F(VoltrunOwnFramesTest, AFileOfTheSequencesNameWrittenOtherwiseIsNotOneOfItsFrames)
{
    named(QStringLiteral("Plates"), ExportFormat::TIFF);
    struct Case
    {
        char const* name;
        std::vector<std::pair<char const*, double>> files; // name and grey
        char const* opened;
        std::vector<double> means;
        char const* leftOut; // named on standard error; empty for none
    } const cases[] = {
        {"a render beside the frames",
         {{"shot_0001.dpx", 0.1},
          {"shot_0002.dpx", 0.2},
          {"shot_0003.dpx", 0.3},
          {"shot_0004.dpx", 0.4},
          {"shot_0005.dpx", 0.5},
          {"shot_.00.dpx", 0.9}},
         "shot_0003.dpx",
         {0.1, 0.2, 0.3, 0.4, 0.5},
         "shot_.00.dpx"},
        {"a lone number of another padding",
         {{"plate.1001.dpx", 0.1},
          {"plate.1002.dpx", 0.2},
          {"plate.1003.dpx", 0.3},
          {"plate.1004.dpx", 0.4},
          {"plate.1005.dpx", 0.5},
          {"plate.00.dpx", 0.9}},
         "plate.1002.dpx",
         {0.1, 0.2, 0.3, 0.4, 0.5},
         "plate.00.dpx"},
        {"opened at the lone file",
         {{"plate.1001.dpx", 0.1}, {"plate.1002.dpx", 0.2}, {"plate.00.dpx", 0.9}},
         "plate.00.dpx",
         {0.9},
         "plate.1001.dpx"},
        {"numbers outgrowing their padding",
         {{"grow_08.tif", 0.1}, {"grow_09.tif", 0.2}, {"grow_10.tif", 0.3}, {"grow_100.tif", 0.4}},
         "grow_100.tif",
         {0.1, 0.2, 0.3, 0.4},
         ""},
        {"numbers without padding",
         {{"free_9.tif", 0.1}, {"free_10.tif", 0.2}, {"free_11.tif", 0.3}},
         "free_9.tif",
         {0.1, 0.2, 0.3},
         ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const shots =
            folder(QStringLiteral("written-") + QString::fromLatin1(c.name).replace(' ', '-'));
        for (auto const& [file, grey] : c.files)
            ASSERT_NO_FATAL_FAILURE(writePlate(shots + QLatin1Char('/') + QLatin1String(file), grey));
        QString const opened = shots + QLatin1Char('/') + QLatin1String(c.opened);
        int const last = int(c.means.size()) - 1;
        // One frame more than the sequence holds is outside it.
        Ran const beyond =
            render(QStringLiteral("Plates"), opened, folder(QStringLiteral("beyond")), 0, last + 1);
        EXPECT_EQ(beyond.code, 2) << beyond.err.right(2000).toStdString();
        QString const out =
            folder(QStringLiteral("written-out-") + QString::fromLatin1(c.name).replace(' ', '-'));
        Ran const ran = render(QStringLiteral("Plates"), opened, out, 0, last);
        ASSERT_EQ(ran.code, 0) << ran.err.right(2000).toStdString();
        ASSERT_NO_FATAL_FAILURE(
            expectMeans(meansOf(filesIn(out, QStringLiteral("*.tif"))), c.means, ran.err));
        if (*c.leftOut)
            EXPECT_TRUE(
                ran.err.contains(QStringLiteral("are not among its frames: ") + QLatin1String(c.leftOut)))
                << ran.err.right(2000).toStdString();
        else
            EXPECT_FALSE(ran.err.contains(QStringLiteral("not among its frames")))
                << ran.err.right(2000).toStdString();
    }
}

// The window's export of a sequence with a DPX preset naming no folder writes its frames beside the
// sequence's, under its name; a later render of the sequence, in a fresh process, renders its own frames.
TEST_F(VoltrunOwnFramesTest, ARenderWrittenBesideASequenceLeavesItsFramesAsTheyWere)
{
    named(QStringLiteral("Plates"), ExportFormat::TIFF);
    QString const shots = folder(QStringLiteral("beside"));
    std::vector<double> greys;
    for (int i = 1; i <= 6; ++i) {
        greys.push_back(0.1 * i);
        ASSERT_NO_FATAL_FAILURE(
            writePlate(shots + QStringLiteral("/dpx_%1.dpx").arg(i, 5, 10, QLatin1Char('0')), 0.1 * i));
    }
    QString const first = shots + QStringLiteral("/dpx_00001.dpx");
    auto const clip = ClipFactory::clip(first, 0);
    ASSERT_TRUE(clip && clip->is_loaded());
    clip->setInAndOut(0, 5);
    // "Output with Clip Filename to Clip Folder": the frames go beside the clip's, named by it.
    WindowRun const window = windowExport(presetOf(ExportFormat::DPX, 0), clip, shots, clip->name());
    ASSERT_EQ(window.status, BatchJob::Finished) << window.description.toStdString();
    QStringList const written = filesIn(shots, QStringLiteral("dpx_.*.dpx"));
    ASSERT_EQ(written.size(), 6) << QDir(shots).entryList().join(' ').toStdString();

    QString const out = folder(QStringLiteral("beside-again"));
    Ran const ran = render(QStringLiteral("Plates"), first, out, 0, 5);
    ASSERT_EQ(ran.code, 0) << ran.err.right(2000).toStdString();
    ASSERT_NO_FATAL_FAILURE(expectMeans(meansOf(filesIn(out, QStringLiteral("*.tif"))), greys, ran.err));
    EXPECT_EQ(render(QStringLiteral("Plates"), first, out, 0, 6).code, 2);
}

// A render that would write, into a sequence's own folder, files the sequence would take as its frames
// (its own files among them) writes none and says why, through the renderer and the window's road alike;
// the sequence's files are as they were.
TEST_F(VoltrunOwnFramesTest, ARenderNeverWritesWhereASequenceItReadsWouldTakeTheFile)
{
    struct Case
    {
        char const* extension;
        int type;
    } const cases[] = {{"dpx", ExportFormat::DPX}, {"tif", ExportFormat::TIFF}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.extension);
        QString const shots = folder(QStringLiteral("taken-") + QLatin1String(c.extension));
        QStringList sources;
        for (int i = 1; i <= 4; ++i) {
            sources << shots + QStringLiteral("/u.%1.%2").arg(i).arg(QLatin1String(c.extension));
            ASSERT_NO_FATAL_FAILURE(writePlate(sources.last(), 0.2 * i));
        }
        std::vector<QByteArray> digests;
        for (QString const& source : sources)
            digests.push_back(digestOf(source));
        QString const preset = QStringLiteral("Over ") + QLatin1String(c.extension);
        named(preset, c.type, 1);
        Ran const ran = render(preset, sources[2], shots, 0, 3);
        EXPECT_EQ(ran.code, 1) << ran.err.right(2000).toStdString();
        EXPECT_TRUE(ran.err.contains(QStringLiteral("would take it as one of its frames")))
            << ran.err.right(2000).toStdString();

        auto const clip = ClipFactory::clip(sources[0], 0);
        ASSERT_TRUE(clip && clip->is_loaded());
        clip->setInAndOut(0, 3);
        ExportPresetPtr const over = presetOf(c.type, 0);
        over->fileCreationMode = 1;
        WindowRun const window = windowExport(over, clip, shots, clip->name());
        EXPECT_EQ(window.status, BatchJob::FinishedWithError);
        EXPECT_TRUE(window.description.contains(QStringLiteral("would take it as one of its frames")))
            << window.description.toStdString();

        EXPECT_EQ(QDir(shots).entryList(QDir::Files).size(), 4)
            << QDir(shots).entryList(QDir::Files).join(' ').toStdString();
        for (int i = 0; i < sources.size(); ++i)
            EXPECT_EQ(digestOf(sources[i]), digests[std::size_t(i)]) << sources[i].toStdString();
    }
}

// The channel means of a rendered 16-bit frame as oiiotool reads them, on 0 to 1.
std::array<double, 3> channelMeans(QString const& path)
{
    QString const stats = tool(QStringLiteral("oiiotool"), {QStringLiteral("--stats"), path});
    QRegularExpressionMatch const match =
        QRegularExpression(QStringLiteral("Stats Avg: ([0-9.eE+-]+) ([0-9.eE+-]+) ([0-9.eE+-]+)"))
            .match(stats);
    EXPECT_TRUE(match.hasMatch()) << path.toStdString() << ": " << stats.toStdString();
    if (!match.hasMatch())
        return {-1, -1, -1};
    return {match.captured(1).toDouble() / 65535.0, match.captured(2).toDouble() / 65535.0,
            match.captured(3).toDouble() / 65535.0};
}

double distance(std::array<double, 3> const& a, std::array<double, 3> const& b)
{
    double most = 0;
    for (std::size_t k = 0; k < 3; ++k)
        most = std::max(most, std::fabs(a[k] - b[k]));
    return most;
}

// The clip list the window hands the job catcher ("Timeline (separate clips)" gives each slug's clip),
// every job it queues run as the batch list runs it.
std::vector<BatchJobPtr> exportList(ExportPresetPtr const& preset,
                                    QList<boost::shared_ptr<TOVA::Clip>> const& clips)
{
    ExportJobCatcher catcher(boost::shared_ptr<PluginManager>(), nullptr);
    std::vector<BatchJobPtr> made;
    QObject::connect(&catcher, &ExportJobCatcher::addBatchJob,
                     [&made](BatchJobPtr job) { made.push_back(job); });
    catcher.exportJobs(boost::make_shared<ExportClipListJobDescriptionConcrete>(preset, clips));
    for (BatchJobPtr const& job : made) {
        job->setStatus(BatchJob::Queued);
        job->setStatus(BatchJob::Running);
        job->start();
        EXPECT_TRUE(job->wait(kDeadlineMs));
    }
    return made;
}

int runScript(QString const& script, QString* said)
{
    QProcess bash;
    bash.start(QStringLiteral("bash"), {script});
    if (!bash.waitForFinished(kDeadlineMs)) {
        bash.kill();
        bash.waitForFinished(kDeadlineMs);
        return -1;
    }
    *said = QString::fromLocal8Bit(bash.readAllStandardError());
    return bash.exitCode();
}

// A graded slug of a card whose sidecar keeps another grade, and a slug conformed to another rate: the
// render script the window writes for them, run as written by bash, renders each slug's own look, range,
// rate and time code, as the window's own render of the same clips does; the card's look on disk is
// another picture. The script and the looks it hands the renderer stand in the preset's output folder.
// A clip whose own sidecar does not read cannot be carried: no script and no look is left.
TEST_F(VoltrunOwnFramesTest, TheRenderScriptRendersEachSlugsLookRangeAndRateAsTheWindowDoes)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    ExportJobVoltrun::setRendererFolder(QStringLiteral(TEST_PROGRAM_FOLDER));
    JobsClipOptions options;
    options.frames = 4;
    options.audio = true;
    auto const card = generatedClip(options);
    card->getLookSettings()->Kelvin().set(4300.0f);
    card->getLookSettings()->ExposureCompensation().set(0.5f);
    ASSERT_TRUE(card->saveToVmk());
    auto const slug = boost::dynamic_pointer_cast<TOVA::K7QClip>(card->copy(false, false));
    ASSERT_TRUE(slug);
    // Darker than the card's grade, so that the picture sits below white where the grades differ.
    slug->getLookSettings()->Kelvin().set(6500.0f);
    slug->getLookSettings()->ExposureCompensation().set(-4.0f);
    slug->setInAndOut(1, 2);
    auto const conformed = boost::dynamic_pointer_cast<TOVA::K7QClip>(card->copy(false, false));
    ASSERT_TRUE(conformed);
    conformed->set_frame_rate(TOVA::framerate_t{25, 1, 25.0});
    conformed->setInAndOut(0, 3);

    struct Row
    {
        char const* name;
        int type;
        boost::shared_ptr<TOVA::K7QClip> clip;
        char const* pattern;
    } const rows[] = {{"Graded slug", ExportFormat::TIFF, slug, "*.tif"},
                      {"Conformed slug", ExportFormat::AppleProRes, conformed, "*.mov"}};
    for (Row const& r : rows) {
        SCOPED_TRACE(r.name);
        QString const tag = QString::fromLatin1(r.name).replace(' ', '-');
        QString const scripted = folder(QStringLiteral("script-") + tag);
        ExportPresetPtr const preset = presetOf(r.type, 0, scripted);
        preset->name = QLatin1String(r.name);
        preset->generateVoltrunBatchScript = true;
        preset->formats.first()->useClipResolution = true;
        preset->formats.first()->pixelType = unsigned(ZarnImage::RGB16I);
        addTreePreset(preset);
        std::vector<BatchJobPtr> const jobs = exportList(preset, {r.clip});
        ASSERT_EQ(jobs.size(), 1u);
        ASSERT_EQ(jobs.front()->getStatus(), BatchJob::Finished)
            << jobs.front()->getDescription().toStdString();
        QStringList const scripts = filesIn(scripted, QStringLiteral("*.batch"));
        ASSERT_EQ(scripts.size(), 1) << QDir(scripted).entryList().join(' ').toStdString();
        EXPECT_EQ(filesIn(scripted, QStringLiteral("*.VMK")).size(), 1);
        EXPECT_TRUE(filesIn(QFileInfo(card->path()).absolutePath(), QStringLiteral("*.batch")).isEmpty());
        QString said;
        ASSERT_EQ(runScript(scripts.first(), &said), 0) << said.right(2000).toStdString();

        QString const shown = folder(QStringLiteral("window-") + tag);
        ExportPresetPtr const own = presetOf(r.type, 1, shown);
        own->formats.first()->useClipResolution = true;
        own->formats.first()->pixelType = unsigned(ZarnImage::RGB16I);
        std::vector<BatchJobPtr> const windowJobs = exportList(own, {r.clip});
        ASSERT_EQ(windowJobs.size(), 1u);
        ASSERT_EQ(windowJobs.front()->getStatus(), BatchJob::Finished)
            << windowJobs.front()->getDescription().toStdString();

        QStringList const fromScript = filesIn(scripted, QLatin1String(r.pattern));
        QStringList const fromWindow = filesIn(shown, QLatin1String(r.pattern));
        if (r.type == ExportFormat::TIFF) {
            ASSERT_EQ(fromScript.size(), 2) << said.right(2000).toStdString();
            ASSERT_EQ(fromWindow.size(), 2);
            // The card's look on disk, as a line naming the master folder rendered it: another picture.
            QString const onDisk = folder(QStringLiteral("disk-") + tag);
            Ran const ran = render(preset->name, card->path(), onDisk, 1, 2);
            ASSERT_EQ(ran.code, 0) << ran.err.right(2000).toStdString();
            QStringList const diskFrames = filesIn(onDisk, QStringLiteral("*.tif"));
            ASSERT_EQ(diskFrames.size(), 2);
            for (int i = 0; i < 2; ++i) {
                std::array<double, 3> const script = channelMeans(fromScript[i]);
                EXPECT_LT(distance(script, channelMeans(fromWindow[i])), 0.002)
                    << fromScript[i].toStdString();
                EXPECT_GT(distance(script, channelMeans(diskFrames[i])), 0.02) << diskFrames[i].toStdString();
            }
        } else {
            ASSERT_EQ(fromScript.size(), 1) << said.right(2000).toStdString();
            ASSERT_EQ(fromWindow.size(), 1);
            for (QString const& entries :
                 {QStringLiteral("stream=r_frame_rate,nb_frames"), QStringLiteral("stream_tags=timecode")})
                EXPECT_EQ(ffprobe(fromScript.first(), QStringLiteral("v:0"), entries),
                          ffprobe(fromWindow.first(), QStringLiteral("v:0"), entries));
            EXPECT_EQ(field(ffprobe(fromScript.first(), QStringLiteral("v:0"),
                                    QStringLiteral("stream=r_frame_rate")),
                            QStringLiteral("r_frame_rate")),
                      QStringLiteral("25/1"));
        }
    }

    // A card whose own sidecar does not read: its look cannot be carried.
    QFile damaged(card->getVmkPath(QString()));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("<sidecar");
    damaged.close();
    auto const unread = ClipFactory::clip(card->path(), 0);
    ASSERT_TRUE(unread && unread->is_loaded());
    QString const refused = folder(QStringLiteral("script-refused"));
    ExportPresetPtr const preset = presetOf(ExportFormat::TIFF, 0, refused);
    preset->generateVoltrunBatchScript = true;
    std::vector<BatchJobPtr> const jobs = exportList(preset, {unread});
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs.front()->getStatus(), BatchJob::FinishedWithError);
    EXPECT_TRUE(jobs.front()->getDescription().contains(QStringLiteral("cannot be carried by the script")))
        << jobs.front()->getDescription().toStdString();
    EXPECT_TRUE(QDir(refused).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(refused).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
}

// What a ProRes preset asks and a render of a clip does not do is said, by the renderer and in the window's
// job row: a frame rate other than the clip's (the movie keeps the clip's), Final Cut lists that only a
// project export writes. A preset asking the clip's own rate says nothing.
TEST_F(VoltrunOwnFramesTest, WhatAProResPresetAsksAndTheRenderDoesNotDoIsSaid)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    JobsClipOptions options;
    options.frames = 2;
    auto const clip = generatedClip(options);
    auto const data = [](int rate, bool xml, bool fcpx) {
        ExportFormatExporterData settings(QStringLiteral("Apple ProRes"));
        settings.addProperty(QStringLiteral("ProResFrameRate"), rate);
        settings.addProperty(QStringLiteral("FrameRate"), rate == 0 ? 1 : 2);
        settings.addProperty(QStringLiteral("FCPXML"), xml ? 1 : 0);
        settings.addProperty(QStringLiteral("FCPX_XML"), fcpx ? 1 : 0);
        return settings.toString();
    };
    struct Case
    {
        char const* preset;
        int rate;
        bool xml, fcpx;
        char const* said; // empty: nothing said
    } const cases[] = {
        {"Asks 25", 2500, false, false,
         "asks for 25 frames per second, which is not honoured: the movie takes the clip's 24"},
        {"Asks 24", 2400, false, false, ""},
        {"Clip rate", 0, false, false, ""},
        {"Lists", 0, true, true,
         "asks for FCP XML and FCP-X XML, which an export of a clip or a sequence does not write"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.preset);
        ExportPresetPtr const preset = presetOf(ExportFormat::AppleProRes);
        preset->name = QLatin1String(c.preset);
        preset->formats.first()->exporterData = data(c.rate, c.xml, c.fcpx);
        addTreePreset(preset);
        QString const out = folder(QStringLiteral("asks-") + QString::fromLatin1(c.preset).replace(' ', '-'));
        Ran const ran = render(preset->name, clip->path(), out, 0, 1);
        ASSERT_EQ(ran.code, 0) << ran.err.right(2000).toStdString();
        QStringList const movies = filesIn(out, QStringLiteral("*.mov"));
        ASSERT_EQ(movies.size(), 1);
        EXPECT_EQ(field(ffprobe(movies.first(), QStringLiteral("v:0"), QStringLiteral("stream=r_frame_rate")),
                        QStringLiteral("r_frame_rate")),
                  QStringLiteral("24/1"));

        QString const windowOut =
            folder(QStringLiteral("asks-window-") + QString::fromLatin1(c.preset).replace(' ', '-'));
        clip->setInAndOut(0, 1);
        ExportPresetPtr const own = presetOf(ExportFormat::AppleProRes, 0, windowOut);
        own->formats.first()->exporterData = preset->formats.first()->exporterData;
        own->name = preset->name;
        WindowRun const window = windowExport(own, clip, windowOut, clip->name());
        EXPECT_EQ(window.status, BatchJob::Finished) << window.description.toStdString();
        EXPECT_EQ(filesIn(windowOut, QStringLiteral("*.mov")).size(), 1);
        if (*c.said) {
            EXPECT_TRUE(ran.err.contains(QStringLiteral("VOLTrun: the preset \"%1\" ").arg(preset->name) +
                                         QLatin1String(c.said)))
                << ran.err.right(2000).toStdString();
            EXPECT_TRUE(window.description.contains(QLatin1String(c.said)))
                << window.description.toStdString();
        } else {
            EXPECT_FALSE(ran.err.contains(QStringLiteral("not honoured")))
                << ran.err.right(2000).toStdString();
            EXPECT_FALSE(window.description.contains(QStringLiteral("asks for")))
                << window.description.toStdString();
        }
    }
}

// The window's DNx render of a 48 fps clip runs at 48, its sound as long as its picture.
TEST_F(VoltrunOwnFramesTest, TheWindowsDnxMediaOfA48FpsClipRunAt48)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    JobsClipOptions options;
    options.frames = 6;
    options.width = 2048;
    options.height = 1080;
    options.audio = true;
    options.fpsNumerator = 48;
    auto const clip = generatedClip(options);
    clip->setInAndOut(0, 5);
    QString const out = folder(QStringLiteral("dnx-window"));
    ExportPresetPtr const preset = presetOf(ExportFormat::AvidDNX, 0, out);
    preset->formats.first()->exporterData =
        QStringLiteral("<AVIDDNX><Codec value=\"1272\"/><Framerate value=\"48\"/></AVIDDNX>");
    preset->formats.first()->trackAudioMask = 1;
    WindowRun const window = windowExport(preset, clip, out, clip->name());
    ASSERT_EQ(window.status, BatchJob::Finished) << window.description.toStdString();
    QStringList const picture = filesIn(out, QStringLiteral("*_V01.mxf"));
    QStringList const sound = filesIn(out, QStringLiteral("*_A01.mxf"));
    ASSERT_EQ(picture.size(), 1);
    ASSERT_EQ(sound.size(), 1);
    QString const video =
        ffprobe(picture.first(), QStringLiteral("v:0"), QStringLiteral("stream=r_frame_rate,duration_ts"));
    EXPECT_EQ(field(video, QStringLiteral("r_frame_rate")), QStringLiteral("48/1"));
    EXPECT_EQ(field(video, QStringLiteral("duration_ts")), QStringLiteral("6"));
    EXPECT_EQ(field(ffprobe(sound.first(), QStringLiteral("a:0"), QStringLiteral("stream=duration_ts")),
                    QStringLiteral("duration_ts")),
              QStringLiteral("6000"));
}

// An OpenEXR or a JPEG sequence handed to the renderer is named as a kind it does not read, not as a raw
// clip without a header; no folder is made.
TEST_F(VoltrunOwnFramesTest, AFileOfAKindTheRendererDoesNotReadIsNamedSo)
{
    named(QStringLiteral("Plates"), ExportFormat::TIFF);
    QString const shots = folder(QStringLiteral("kinds"));
    for (QString const& file : {QStringLiteral("e_0001.exr"), QStringLiteral("e_0002.exr")})
        tool(QStringLiteral("oiiotool"),
             {QStringLiteral("--pattern"), QStringLiteral("constant:color=0.5,0.5,0.5"),
              QStringLiteral("32x16"), QStringLiteral("3"), QStringLiteral("-o"),
              shots + QLatin1Char('/') + file});
    tool(QStringLiteral("gm"), {QStringLiteral("convert"), QStringLiteral("-size"), QStringLiteral("32x16"),
                                QStringLiteral("xc:gray"), shots + QStringLiteral("/j_0001.jpg")});
    struct Case
    {
        char const* name;
        QStringList input;
        char const* said;
    } const cases[] = {
        {"an OpenEXR sequence", {QStringLiteral("--i"), shots + QStringLiteral("/e_0001.exr")}, "EXR files"},
        {"a JPEG", {QStringLiteral("--i"), shots + QStringLiteral("/j_0001.jpg")}, "JPG files"},
        {"a pair with a JPEG eye",
         {QStringLiteral("--i3d"), shots + QStringLiteral("/e_0001.exr"),
          shots + QStringLiteral("/j_0001.jpg")},
         "EXR files"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const out = shots + QStringLiteral("/out");
        Ran const ran =
            runRenderer(QStringList{QStringLiteral("--exportPreset"), QStringLiteral("Plates")} + c.input +
                        QStringList{QStringLiteral("--outDir"), out, QStringLiteral("-s"),
                                    QStringLiteral("0"), QStringLiteral("-e"), QStringLiteral("0")});
        EXPECT_EQ(ran.code, 4) << ran.err.toStdString();
        EXPECT_TRUE(
            ran.err.contains(QLatin1String(c.said) +
                             QStringLiteral(" are not read here; the renderer reads K7Q raw clips and TIFF "
                                            "or DPX still sequences")))
            << ran.err.toStdString();
        EXPECT_FALSE(ran.err.contains(QStringLiteral("K7Q file header"))) << ran.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

// The sound of a movie or media, as ffmpeg decodes it to 32-bit samples.
QByteArray soundOf(QString const& file)
{
    QProcess decode;
    decode.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file,
                  QStringLiteral("-map"), QStringLiteral("0:a:0"), QStringLiteral("-f"),
                  QStringLiteral("s32le"), QStringLiteral("-")});
    if (!decode.waitForFinished(kDeadlineMs))
        return {};
    return decode.readAllStandardOutput();
}

// A clip's range rendered in two uneven parts holds, part after part, the sound of the whole range to the
// sample in its ProRes movies, through the renderer and the window's road. (MXF media keep the writer's
// five-frame sample cadence from their own first frame.)
TEST_F(VoltrunOwnFramesTest, TwoPartsOfAClipsRangeHoldItsWholeSoundToTheSample)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    JobsClipOptions options;
    options.frames = 60;
    options.audio = true;
    options.fpsNumerator = 30000;
    options.fpsDenominator = 1001;
    auto const clip = generatedClip(options);
    struct Output
    {
        char const* preset;
        int type;
        char const* pattern;
    } const outputs[] = {{"Split ProRes", ExportFormat::AppleProRes, "*.mov"}};
    // 60 frames at 29.97 hold 96096 samples; frames 0-30 49649 of them and frames 31-59 46447.
    std::pair<int, int> const ranges[] = {{0, 59}, {0, 30}, {31, 59}};
    for (Output const& o : outputs) {
        SCOPED_TRACE(o.preset);
        ExportPresetPtr const preset = presetOf(o.type);
        preset->name = QLatin1String(o.preset);
        preset->formats.first()->trackAudioMask = 1;
        addTreePreset(preset);
        for (bool const window : {false, true}) {
            SCOPED_TRACE(window ? "window" : "renderer");
            std::vector<QByteArray> sounds;
            for (auto const& [first, last] : ranges) {
                QString const out =
                    folder(QStringLiteral("split-%1-%2-%3-%4").arg(o.type).arg(window).arg(first).arg(last));
                if (window) {
                    auto const copy = ClipFactory::clip(clip->path(), 0);
                    ASSERT_TRUE(copy && copy->is_loaded());
                    copy->setInAndOut(first, last);
                    ExportPresetPtr const own = presetOf(o.type, 0, out);
                    own->formats = preset->formats;
                    WindowRun const run = windowExport(own, copy, out, copy->name());
                    ASSERT_EQ(run.status, BatchJob::Finished) << run.description.toStdString();
                } else {
                    Ran const ran = render(preset->name, clip->path(), out, first, last);
                    ASSERT_EQ(ran.code, 0) << ran.err.right(2000).toStdString();
                }
                QStringList const files = filesIn(out, QLatin1String(o.pattern));
                ASSERT_EQ(files.size(), 1);
                sounds.push_back(soundOf(files.first()));
            }
            int const channels = sounds[0].size() / (96096 * 4);
            ASSERT_GE(channels, 1);
            ASSERT_EQ(sounds[0].size(), 96096 * 4 * channels);
            EXPECT_EQ(sounds[1].size(), 49649 * 4 * channels);
            EXPECT_EQ(sounds[2].size(), 46447 * 4 * channels);
            EXPECT_TRUE(sounds[1] + sounds[2] == sounds[0]);
        }
    }
}

} // namespace ownframes
