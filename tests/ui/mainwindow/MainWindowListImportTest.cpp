// Edit lists taken in with File > Import... to the timeline of the assembled window, the project saved and
// opened in a fresh process, which exports the timeline with its sound; ffmpeg and sox read the movie back.
#include "ListImportSteps.h"
#include "MainWindowBinCopy.h"
#include "MainWindowClips.h"

#include "clip/ClipFactory.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "export/jobs/BatchListModel.h"
#include "interchange/EDLFileExporter.h"
#include "interchange/FcpXmlFileExporter.h"
#include "interchange/XMLFileExporter.h"
#include "project/ProjectClipAccess.h"
#include "project/ProjectSaver.h"
#include "project/ProjectSettings.h"
#include "support/ChildRun.h"
#include "support/K7QFixture.h"
#include "support/ModalScript.h"
#include "support/SyncedSoundRecords.h"
#include "time/TimeCode.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"
#include "ui/export/batch/BatchListToolWidget.h"
#include "ui/export/panel/ExportViewAggregate.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/timeline/TimelineMasterView.h"
#include "ui/timeline/TimelineView.h"
#include "ui/timeline/TrackItem.h"
#include "ui/timeline/timeline_win.h"
#include "ui/widgets/TovaMessageBox.h"

#include <QDirIterator>
#include <QFile>
#include <QGraphicsSceneDragDropEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>
#include <tuple>

namespace {

using namespace mainwindowtest;
using pellix::test::ModalScript;

char const* const kChild = "PELLIX_LIST_IMPORT_CHILD";
char const* const kProject = "PELLIX_LIST_IMPORT_PROJECT";
char const* const kSpans = "PELLIX_LIST_IMPORT_SPANS";
char const* const kOut = "PELLIX_LIST_IMPORT_OUT";
char const* const kRate = "PELLIX_LIST_IMPORT_RATE";
char const* const kMedia = "PELLIX_LIST_IMPORT_MEDIA";
char const* const kRender = "PELLIX_LIST_IMPORT_RENDER";
char const* const kRecordStart = "PELLIX_LIST_IMPORT_RECORD_START";

// Every track's slugs as "V:0+25@10 25+24@240|A:…" (start, length, clip in), in start order.
QString spansOf(TIMELINE::TimeLine_Core const& sequence)
{
    QStringList tracks;
    for (TIMELINE::TrackPtr const& track : sequence.getTracks()) {
        QStringList slugs;
        for (TIMELINE::SlugPtr const& slug : track->getSortedSlugs())
            slugs << QStringLiteral("%1+%2@%3")
                         .arg(slug->Start())
                         .arg(slug->Duration())
                         .arg(slug->getClip() ? slug->getClip()->getIn() : -1);
        tracks << QString(track->trackType() == TIMELINE::TrackAudio ? 'A' : 'V') + QLatin1Char(':') +
                      slugs.join(QLatin1Char(' '));
    }
    return tracks.join(QLatin1Char('|'));
}

class MainWindowListImportTest : public MainWindowClipsTest
{
protected:
    // The project saved as `project`, then opened in a fresh process, whose timeline must show `spans` and
    // which exports it into `out` unless that is empty.
    void saveAndReopen(WiredWindow& w, QString const& project, QString const& spans, QString const& out,
                       QString const& childCase = QStringLiteral("ChildOpensTheImportAndExportsIt"),
                       QList<QPair<QString, QString>> more = {})
    {
        {
            ModalScript script;
            script.chooseFile(project);
            w.menu()->saveProjectAsAction->trigger();
            ASSERT_TRUE(script.done());
        }
        more << qMakePair(QString::fromLatin1(kProject), project)
             << qMakePair(QString::fromLatin1(kSpans), spans) << qMakePair(QString::fromLatin1(kOut), out);
        pellix::test::ChildRun const child = pellix::test::runCaseInFreshProcess(
            kChild, QStringLiteral("MainWindowListImportTest.") + childCase, more);
        ASSERT_TRUE(child.finished);
        EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
        ASSERT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();
    }

    static boost::shared_ptr<TIMELINE::TimeLine_Core> shownSequence(WiredWindow& w)
    {
        timeline_win* const timeline = Access::timelineWindow(*w.window);
        return timeline ? timeline->getTimeLine() : nullptr;
    }
    // The timeline's rate in lowest terms, as "24000/1001".
    static QString rateOf(TIMELINE::TimeLine_Core const& sequence)
    {
        TOVA::framerate_t const rate = sequence.getFrameRateEx();
        std::uint64_t const divisor = std::max<std::uint64_t>(1, std::gcd(rate.numerator, rate.denominator));
        return QStringLiteral("%1/%2").arg(rate.numerator / divisor).arg(rate.denominator / divisor);
    }
    // The list fixture `name` copied into `folder`.
    static QString copiedFixture(QString const& folder, char const* name)
    {
        QFile fixture(QStringLiteral(INTERCHANGE_TEST_DATA "/") + QLatin1String(name));
        EXPECT_TRUE(fixture.open(QIODevice::ReadOnly));
        QString const list = folder + QLatin1Char('/') + QLatin1String(name);
        QFile copy(list);
        EXPECT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(fixture.readAll());
        return list;
    }
};

} // namespace

// The child's half of the case below: the saved project opened from disk and exported with its sound.
TEST_F(MainWindowListImportTest, ChildOpensTheImportAndExportsIt)
{
    if (!std::getenv(kChild))
        GTEST_SKIP() << "run by the case below";
    WiredWindow w;
    ASSERT_TRUE(w.startShownActive());
    {
        ModalScript script;
        script.chooseFile(QString::fromLocal8Bit(std::getenv(kProject)));
        w.menu()->openProjectAction->trigger();
        ASSERT_TRUE(script.done());
    }
    auto const sequence = shownSequence(w);
    ASSERT_TRUE(sequence);
    EXPECT_EQ(spansOf(*sequence).toStdString(), std::getenv(kSpans));
    if (QString::fromLocal8Bit(std::getenv(kOut)).isEmpty())
        return;
    BatchListModel* const jobs = Access::exportView(*w.window)->getBatchMonitorWidget()->model();
    int const row = exportShownSequence(w, QString::fromLocal8Bit(std::getenv(kOut)));
    EXPECT_EQ(jobs->data(jobs->index(row, 7)).toString(), QStringLiteral("Finished"))
        << jobs->getBatchJobDescription(row).toStdString();
}

// A list whose first clip runs at 25 fps and whose second at 24 fps, each event with its sound (AA/V), taken
// in with Ctrl+I: the timeline runs at 25 fps, the 24 fps clip's picture plays from its 02:00:10:00 a frame a
// timeline frame for its whole second of record, and its sound, which cannot follow, is left out and named in
// the import's message. Saved
// and opened in a fresh process, the export's sound holds the 25 fps clip's tone for its 25 frames with the
// pip of its time-code second 10:00:01:00 on record frame 15, where its picture shows that second, and
// nothing under the 24 fps clip.
TEST_F(MainWindowListImportTest, AClipOfAnotherRateComesInWithoutItsSoundAndTheExportKeepsThePipsInStep)
{
    QString const card = folder(QStringLiteral("card"));
    auto const make = [&](unsigned number, unsigned fps, std::uint64_t frames) {
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.clip = number;
        spec.audio = true;
        spec.fpsNumerator = fps;
        spec.fpsDenominator = 1;
        spec.absTimecodeStart = std::int64_t(fps) * 3600 * (number == 1 ? 10 : 2);
        return QString::fromStdString(pellix::test::makeK7QClip(card.toStdString(), spec, frames));
    };
    make(1, 25, 60);
    QString const other = make(2, 24, 300);
    QString const list = folder(QStringLiteral("lists")) + QStringLiteral("/mixed rates.edl");
    {
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("TITLE: MIXED RATES\nFCM: NON-DROP FRAME\n\n"
                   "001  A001C001 AA/V  C        10:00:00:10 10:00:01:10 01:00:00:00 01:00:01:00\n"
                   "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n\n"
                   "002  A001C002 AA/V  C        02:00:10:00 02:00:11:00 01:00:01:00 01:00:02:00\n"
                   "* FROM CLIP NAME:  A001_C002_0101AB_001.K7Q\n");
    }
    WiredWindow w;
    ASSERT_TRUE(w.startShownActive());
    QString const message = importWithCtrlI(w, list, card);
    EXPECT_TRUE(
        message.contains(QStringLiteral("The sound of %1 is left out: the clip runs at 24.00 fps and is "
                                        "conformed to the sequence's 25.00 fps.")
                             .arg(QFileInfo(other).fileName())))
        << message.toStdString();
    auto const sequence = shownSequence(w);
    ASSERT_TRUE(sequence);
    ASSERT_EQ(sequence->getFrameRateEx().numerator, 25u);
    QString const spans = spansOf(*sequence);
    EXPECT_TRUE(spans.startsWith(QStringLiteral("V:0+25@10 25+25@240|"))) << spans.toStdString();
    for (TIMELINE::TrackPtr const& track : sequence->getTracks()) {
        if (track->trackType() != TIMELINE::TrackAudio)
            continue;
        for (TIMELINE::SlugPtr const& slug : track->getSlugs())
            EXPECT_LT(slug->Start(), 25u) << "a sound slug of the 24 fps clip: " << spans.toStdString();
    }

    QString const out = folder(QStringLiteral("out"));
    ASSERT_NO_FATAL_FAILURE(
        saveAndReopen(w, QString::fromStdString(dir.file("mixed rates.plx")), spans, out));

    QDirIterator movies(out, {QStringLiteral("*.mov")}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(movies.hasNext());
    QString const movie = movies.next();
    QString const wav = out + QStringLiteral("/sound.wav");
    pellix::test::runTool(QStringLiteral("ffmpeg"),
                          {"-v", "error", "-y", "-i", movie, "-map", "0:a:0", "-c:a", "pcm_s16le", wav});
    std::vector<long> first;
    for (long f = 0; f < 25; ++f)
        first.push_back(f);
    EXPECT_EQ(pellix::test::soundFramesIn(wav, 25, 2), (std::vector<std::vector<long>>{first, first}));
    EXPECT_EQ(pipFramesIn(wav), (std::vector<long>{15}));
}

// Lists as other editors write them, taken in with Ctrl+I, saved and opened in a fresh process: a dissolve
// from a clip to itself whose speed lines come in either order plays the incoming clip at its speed and names
// the outgoing side's freeze as not applied; an fcpxml of 29.97 and 25 fps assets on a 24p sequence takes
// each clip's source from its own start counted at its own rate.
TEST_F(MainWindowListImportTest, OtherEditorsListsComeInAsTheyCutAndReopenSo)
{
    struct Clip
    {
        unsigned fps;
        unsigned denominator;
        std::int64_t start;
    };
    struct Case
    {
        char const* fixture;
        std::vector<Clip> clips;
        char const* pictures;
        char const* said;
    };
    Case const cases[] = {
        {"dissolve-into-itself.edl",
         {{24, 1, 10 * 3600 * 24}},
         "V:0+48@0 48+24@72",
         "Event 002 (A001C001): the speed line for the outgoing clip is not applied"},
        {"dissolve-into-itself-speeds-swapped.edl",
         {{24, 1, 10 * 3600 * 24}},
         "V:0+48@0 48+24@72",
         "Event 002 (A001C001): the speed line for the outgoing clip is not applied"},
        {"asset-clips-of-other-rates-1.7.fcpxml",
         {{24, 1, 10 * 3600 * 24}, {30000, 1001, 13 * 3600 * 30}, {25, 1, 12 * 3600 * 25}},
         "V:0+24@0 24+24@90 48+24@50",
         nullptr},
    };
    int row = 0;
    auto const check = [&](Case const& c) {
        QString const card = folder(QStringLiteral("card%1").arg(++row));
        unsigned number = 0;
        for (Clip const& clip : c.clips) {
            k7q::ClipSpec spec = pellix::test::tinySpec();
            spec.clip = ++number;
            spec.fpsNumerator = clip.fps;
            spec.fpsDenominator = clip.denominator;
            spec.absTimecodeStart = clip.start;
            pellix::test::makeK7QClip(card.toStdString(), spec, 150);
        }
        QFile fixture(QStringLiteral(INTERCHANGE_TEST_DATA "/") + QLatin1String(c.fixture));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        QString const list = folder(QStringLiteral("lists%1").arg(row)) + QLatin1Char('/') + c.fixture;
        QFile copy(list);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(fixture.readAll());
        copy.close();
        WiredWindow w;
        ASSERT_TRUE(w.startShownActive());
        QString const message = importWithCtrlI(w, list, card);
        if (c.said) {
            EXPECT_TRUE(message.contains(QLatin1String(c.said))) << message.toStdString();
        }
        auto const sequence = shownSequence(w);
        ASSERT_TRUE(sequence);
        QString const spans = spansOf(*sequence);
        EXPECT_TRUE(spans.startsWith(QLatin1String(c.pictures) + QLatin1Char('|')) || spans == c.pictures)
            << spans.toStdString();
        ASSERT_NO_FATAL_FAILURE(saveAndReopen(
            w, QString::fromStdString(dir.file(QStringLiteral("list%1.plx").arg(row).toStdString())), spans,
            QString()));
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.fixture);
        check(c);
    }
}

// The child's half of the case below: the saved project opened from disk runs at its sequence's rate; with
// its media there it is rendered with its sound; our three lists of it are written, and the xmeml and the
// fcpxml taken in again with Ctrl+I each come in at that rate with the same pictures.
TEST_F(MainWindowListImportTest, ChildOpensTheSequenceAtItsRateAndWritesItsLists)
{
    if (!std::getenv(kChild))
        GTEST_SKIP() << "run by the case below";
    WiredWindow w;
    ASSERT_TRUE(w.startShownActive());
    QString const render = QString::fromLocal8Bit(std::getenv(kRender));
    {
        ModalScript script;
        script.chooseFile(QString::fromLocal8Bit(std::getenv(kProject)));
        // Away, the relinker offers to find the media.
        if (render.isEmpty())
            script.then([](QWidget* relinker) {
                relinker->close();
                return true;
            });
        w.menu()->openProjectAction->trigger();
        ASSERT_TRUE(script.done());
    }
    auto const sequence = shownSequence(w);
    ASSERT_TRUE(sequence);
    QString const spans = QString::fromLocal8Bit(std::getenv(kSpans));
    EXPECT_EQ(spansOf(*sequence), spans);
    QString const rate = QString::fromLocal8Bit(std::getenv(kRate));
    EXPECT_EQ(rateOf(*sequence), rate);
    if (char const* const start = std::getenv(kRecordStart)) {
        EXPECT_EQ(sequence->recordTimeCode(0).toString().toStdString(), start);
    }
    if (!render.isEmpty()) {
        BatchListModel* const jobs = Access::exportView(*w.window)->getBatchMonitorWidget()->model();
        int const row = exportShownSequence(w, render);
        EXPECT_EQ(jobs->data(jobs->index(row, 7)).toString(), QStringLiteral("Finished"))
            << jobs->getBatchJobDescription(row).toStdString();
    }
    QString const out = QString::fromLocal8Bit(std::getenv(kOut));
    fileexport::EDLFileExporter edl(sequence);
    fileexport::XMLFileExporter xml({sequence}, {});
    fileexport::FcpXmlFileExporter fcpxml;
    fcpxml.setSequence(sequence);
    ASSERT_TRUE(edl.save(out + QStringLiteral("/ours.edl")));
    ASSERT_TRUE(xml.save(out + QStringLiteral("/ours.xml")));
    ASSERT_TRUE(fcpxml.save(out + QStringLiteral("/ours.fcpxml")));
    QString const pictures = spans.section(QLatin1Char('|'), 0, 0);
    // Each list read shows a sequence of its own: one that failed leaves the last one shown.
    auto shown = sequence;
    for (char const* name : {"ours.xml", "ours.fcpxml"}) {
        SCOPED_TRACE(name);
        importWithCtrlI(w, out + QLatin1Char('/') + QLatin1String(name),
                        QString::fromLocal8Bit(std::getenv(kMedia)), true);
        auto const back = shownSequence(w);
        ASSERT_TRUE(back && back != shown);
        shown = back;
        EXPECT_EQ(rateOf(*back), rate);
        EXPECT_EQ(spansOf(*back).section(QLatin1Char('|'), 0, 0), pictures);
    }
}

// Lists whose sequence runs at another rate than the clip that leads it, as their editors write them, taken
// in with Ctrl+I with the clips there and away, saved and opened in a fresh process: the timeline runs at the
// sequence's rate, the EDL written of it says every event's record times at that rate, the xmeml and the
// fcpxml name it, and each comes in again at it. With the clips there, the render's movie runs at that rate
// and its sound holds each pip of the clip of the sequence's rate on the record frame whose picture shows
// that time-code second.
TEST_F(MainWindowListImportTest, ASequenceKeepsItsOwnRateThroughItsProjectItsListsAndItsRender)
{
    struct Clip
    {
        unsigned fps;
        unsigned denominator;
        std::int64_t start;
    };
    struct Case
    {
        char const* fixture;
        std::vector<Clip> clips;
        char const* rate;
        char const* pictures;
        std::vector<long> pips;
        char const* xmemlRate;
        // The record time code of its first frame: its sequence's start.
        char const* recordStart;
    };
    Case const cases[] = {
        {"sequence-24p-led-by-2997-1.7.fcpxml",
         {{30000, 1001, 13 * 3600 * 30}, {24, 1, 10 * 3600 * 24}},
         "24/1",
         "V:0+24@90 24+48@12",
         {36, 60},
         "24 FALSE",
         "01:00:00:00"},
        {"sequence-25p-led-by-24-1.7.fcpxml",
         {{24, 1, 10 * 3600 * 24}, {25, 1, 12 * 3600 * 25}},
         "25/1",
         "V:0+25@72 25+50@10",
         {40, 65},
         "25 FALSE",
         "01:00:00:00"},
        {"sequence-23976-led-by-25.xml",
         {{25, 1, 12 * 3600 * 25}, {24000, 1001, 10 * 3600 * 24}},
         "24000/1001",
         "V:0+24@50 24+48@12",
         {36, 60},
         "24 TRUE",
         "00:00:00:00"},
        {"sequence-2997-led-by-24-1.7.fcpxml",
         {{24, 1, 10 * 3600 * 24}, {30000, 1001, 13 * 3600 * 30}},
         "30000/1001",
         "V:0+30@72 30+60@15",
         {45, 75},
         "30 TRUE",
         "00:00:00:00"},
    };
    int row = 0;
    auto const check = [&](Case const& c, bool there) {
        ++row;
        QString const card = folder(QStringLiteral("card%1").arg(row));
        unsigned number = 0;
        for (Clip const& clip : c.clips) {
            k7q::ClipSpec spec = pellix::test::tinySpec();
            spec.clip = ++number;
            spec.audio = true;
            spec.fpsNumerator = clip.fps;
            spec.fpsDenominator = clip.denominator;
            spec.absTimecodeStart = clip.start;
            if (there)
                pellix::test::makeK7QClip(card.toStdString(), spec, 150);
        }
        QString const list = copiedFixture(folder(QStringLiteral("lists%1").arg(row)), c.fixture);
        WiredWindow w;
        ASSERT_TRUE(w.startShownActive());
        importWithCtrlI(w, list, card);
        auto const sequence = shownSequence(w);
        ASSERT_TRUE(sequence);
        EXPECT_EQ(rateOf(*sequence), QLatin1String(c.rate));
        EXPECT_EQ(sequence->recordTimeCode(0).toString(), QLatin1String(c.recordStart));
        QString const spans = spansOf(*sequence);
        if (there) {
            EXPECT_TRUE(spans.startsWith(QLatin1String(c.pictures) + QLatin1Char('|')))
                << spans.toStdString();
        }
        QString const out = folder(QStringLiteral("out%1").arg(row));
        QString const render = there ? out + QStringLiteral("/render") : QString();
        ASSERT_NO_FATAL_FAILURE(saveAndReopen(
            w, QString::fromStdString(dir.file(QStringLiteral("rate%1.plx").arg(row).toStdString())), spans,
            out, QStringLiteral("ChildOpensTheSequenceAtItsRateAndWritesItsLists"),
            {{QString::fromLatin1(kRate), QString::fromLatin1(c.rate)},
             {QString::fromLatin1(kMedia), card},
             {QString::fromLatin1(kRender), render},
             {QString::fromLatin1(kRecordStart), QString::fromLatin1(c.recordStart)}}));

        QString const edl =
            QString::fromUtf8(pellix::test::readFileBytes((out + QStringLiteral("/ours.edl")).toStdString()));
        QStringList records;
        for (QRegularExpressionMatchIterator it =
                 QRegularExpression(QStringLiteral("^\\d{3} .* (\\S+ \\S+)$"),
                                    QRegularExpression::MultilineOption)
                     .globalMatch(edl);
             it.hasNext();)
            records << it.next().captured(1);
        // From the sequence's record start, whole hours here.
        QString const hour = QString::fromLatin1(c.recordStart).left(2);
        EXPECT_EQ(records, (QStringList{QStringLiteral("%1:00:00:00 %1:00:01:00").arg(hour),
                                        QStringLiteral("%1:00:01:00 %1:00:03:00").arg(hour)}))
            << edl.toStdString();
        QString const xml =
            QString::fromUtf8(pellix::test::readFileBytes((out + QStringLiteral("/ours.xml")).toStdString()));
        auto const first = [](QString const& text, QString const& pattern) {
            return QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption)
                .match(text)
                .captured(1);
        };
        QString const rate = first(xml, QStringLiteral("<sequence[^>]*>.*?<rate>(.*?)</rate>"));
        EXPECT_EQ(first(rate, QStringLiteral("<timebase>(\\d+)</timebase>")) + QLatin1Char(' ') +
                      first(rate, QStringLiteral("<ntsc>(\\w+)</ntsc>")),
                  QLatin1String(c.xmemlRate))
            << xml.toStdString();
        if (!there)
            return;
        QDirIterator movies(render, {QStringLiteral("*.mov")}, QDir::Files, QDirIterator::Subdirectories);
        ASSERT_TRUE(movies.hasNext());
        QString const movie = movies.next();
        EXPECT_EQ(pellix::test::runTool(QStringLiteral("ffprobe"),
                                        {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                         "stream=r_frame_rate", "-of", "default=nw=1:nk=1", movie})
                      .trimmed()
                      .toStdString(),
                  c.rate);
        // The render's time code starts where its timeline's record does.
        EXPECT_EQ(pellix::test::runTool(QStringLiteral("ffprobe"),
                                        {"-v", "error", "-show_entries", "stream_tags=timecode", "-of",
                                         "default=nw=1:nk=1", movie})
                      .trimmed()
                      .split('\n')
                      .value(0)
                      .toStdString(),
                  c.recordStart);
        QString const wav = out + QStringLiteral("/sound.wav");
        pellix::test::runTool(QStringLiteral("ffmpeg"),
                              {"-v", "error", "-y", "-i", movie, "-map", "0:a:0", "-c:a", "pcm_s16le", wav});
        QStringList const fraction = QString::fromLatin1(c.rate).split(QLatin1Char('/'));
        EXPECT_EQ(pipFramesIn(wav, fraction[0].toDouble() / fraction[1].toDouble()), c.pips)
            << spans.toStdString() << " " << pellix::test::runTool("soxi", {wav}).toStdString();
    };
    for (Case const& c : cases)
        for (bool const there : {true, false}) {
            SCOPED_TRACE(std::string(c.fixture) + (there ? ", media there" : ", media away"));
            check(c, there);
        }
}

// A 25p sequence of a 50p, a 29.97 and a 25p clip, each with its sound, as an FCP 7 document (two linked
// sound items each) and as an fcpxml 1.7 (asset clips with an audio role) write it, taken in with Ctrl+I:
// each picture holds its second of record from its source counted at its own rate; only the 25p clip's sound
// comes in, and the import's message names the other two. Saved and opened in a fresh process, which renders
// it and takes our FCP 7 and fcpxml lists of it in again: the render runs at 25 and its sound holds the 25p
// clip's two channels under its picture only, with the pip of its time-code second 10:00:01:00 on record
// frame 65, where its picture shows that second.
TEST_F(MainWindowListImportTest, TheSoundOfClipsOfOtherRatesIsLeftOutOfBothXmlListsAndTheRenderKeepsThePips)
{
    struct Case
    {
        char const* list;
        QByteArray text;
        char const* spans;
        int channels; // of the render's sound: one a sound track
    };
    QByteArray video;
    QByteArray sound[2];
    struct Clip
    {
        int number;
        char const* timebase;
        bool ntsc;
        int in;
        int out;
    };
    // Two fifths of a second in, for a second of the clip's own frames.
    Clip const clips[] = {{1, "50", false, 20, 70}, {2, "30", true, 12, 42}, {3, "25", false, 10, 35}};
    for (Clip const& clip : clips) {
        QByteArray const n = QByteArray::number(clip.number);
        QByteArray links;
        for (QByteArray const& id : {"c" + n, "c" + n + "a1", "c" + n + "a2"})
            links += "<link><linkclipref>" + id + "</linkclipref></link>";
        QByteArray const rate = QByteArray("<rate><timebase>") + clip.timebase + "</timebase><ntsc>" +
                                (clip.ntsc ? "TRUE" : "FALSE") + "</ntsc></rate>";
        int const start = 25 * (clip.number - 1);
        auto const item = [&](QByteArray const& id, QByteArray const& more) {
            return "<clipitem id=\"" + id + "\"><name>A001_C00" + n + "_0101AB_001</name>" + rate +
                   "<start>" + QByteArray::number(start) + "</start><end>" + QByteArray::number(start + 25) +
                   "</end><in>" + QByteArray::number(clip.in) + "</in><out>" + QByteArray::number(clip.out) +
                   "</out>" + more + links + "</clipitem>\n";
        };
        video +=
            item("c" + n, "<file id=\"f" + n + "\"><name>A001_C00" + n + "_0101AB_001.K7Q</name>" + rate +
                              "<duration>150</duration><media><video/><audio><channelcount>2</channelcount>"
                              "</audio></media></file>");
        for (int channel = 1; channel <= 2; ++channel)
            sound[channel - 1] += item("c" + n + "a" + QByteArray::number(channel),
                                       "<file id=\"f" + n +
                                           "\"/><sourcetrack><mediatype>audio</mediatype>"
                                           "<trackindex>" +
                                           QByteArray::number(channel) + "</trackindex></sourcetrack>");
    }
    QByteArray const xmeml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n<xmeml version=\"5\">\n"
        "<sequence id=\"s1\"><name>Rates</name><rate><timebase>25</timebase><ntsc>FALSE</ntsc>"
        "</rate><media><video><track>\n" +
        video + "</track></video><audio><track>\n" + sound[0] + "</track><track>\n" + sound[1] +
        "</track></audio></media></sequence>\n</xmeml>\n";
    QByteArray const fcpxml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.7\">\n<resources>"
        "<format id=\"f25\" frameDuration=\"100/2500s\" width=\"64\" height=\"32\"/>"
        "<format id=\"f50\" frameDuration=\"100/5000s\" width=\"64\" height=\"32\"/>"
        "<format id=\"f2997\" frameDuration=\"1001/30000s\" width=\"64\" height=\"32\"/>"
        "<asset id=\"r1\" src=\"file:///Volumes/A001/A001_C001_0101AB_001.K7Q\" start=\"36000s\" "
        "duration=\"5s\" "
        "hasVideo=\"1\" hasAudio=\"1\" audioSources=\"1\" audioChannels=\"2\" format=\"f50\"/>"
        "<asset id=\"r2\" src=\"file:///Volumes/A001/A001_C002_0101AB_001.K7Q\" start=\"36036s\" "
        "duration=\"5s\" "
        "hasVideo=\"1\" hasAudio=\"1\" audioSources=\"1\" audioChannels=\"2\" format=\"f2997\"/>"
        "<asset id=\"r3\" src=\"file:///Volumes/A001/A001_C003_0101AB_001.K7Q\" start=\"36000s\" "
        "duration=\"5s\" "
        "hasVideo=\"1\" hasAudio=\"1\" audioSources=\"1\" audioChannels=\"2\" format=\"f25\"/>"
        "</resources>\n<library><event name=\"Rates\"><project name=\"Rates\"><sequence format=\"f25\" "
        "tcStart=\"0s\"><spine>\n"
        "<asset-clip ref=\"r1\" offset=\"0s\" start=\"180002/5s\" duration=\"1s\" format=\"f50\" "
        "audioRole=\"dialogue\"/>\n"
        "<asset-clip ref=\"r2\" offset=\"1s\" start=\"180182/5s\" duration=\"1s\" format=\"f2997\" "
        "audioRole=\"dialogue\"/>\n"
        "<asset-clip ref=\"r3\" offset=\"2s\" start=\"180002/5s\" duration=\"1s\" format=\"f25\" "
        "audioRole=\"dialogue\"/>\n"
        "</spine></sequence></project></event></library>\n</fcpxml>\n";
    Case const cases[] = {
        {"rates.xml", xmeml, "V:0+25@20 25+25@12 50+25@10|A:50+25@10|A:50+25@10", 2},
        // An asset clip brings its clip's whole sound, one channel a track, as the linked items do.
        {"rates.fcpxml", fcpxml, "V:0+25@20 25+25@11 50+25@10|A:50+25@10|A:50+25@10", 2},
    };
    int row = 0;
    auto const check = [&](Case const& c) {
        ++row;
        QString const card = folder(QStringLiteral("card%1").arg(row));
        std::vector<QString> made;
        for (auto const& [number, fps, denominator, counted] :
             {std::tuple{1u, 50u, 1u, 50}, std::tuple{2u, 30000u, 1001u, 30}, std::tuple{3u, 25u, 1u, 25}}) {
            k7q::ClipSpec spec = pellix::test::tinySpec();
            spec.clip = number;
            spec.audio = true;
            spec.fpsNumerator = fps;
            spec.fpsDenominator = denominator;
            spec.absTimecodeStart = std::int64_t(counted) * 3600 * 10;
            made.push_back(QString::fromStdString(pellix::test::makeK7QClip(card.toStdString(), spec, 150)));
        }
        QString const list =
            folder(QStringLiteral("lists%1").arg(row)) + QLatin1Char('/') + QLatin1String(c.list);
        QByteArray text = c.text;
        // The FCP 7 document names each file where it lies.
        for (int i = 0; i < 3; ++i)
            text.replace("<name>A001_C00" + QByteArray::number(i + 1) + "_0101AB_001.K7Q</name>",
                         "<name>A001_C00" + QByteArray::number(i + 1) + "_0101AB_001.K7Q</name><pathurl>" +
                             QUrl::fromLocalFile(made[size_t(i)]).toEncoded() + "</pathurl>");
        {
            QFile file(list);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        WiredWindow w;
        ASSERT_TRUE(w.startShownActive());
        QString const message = importWithCtrlI(w, list, card);
        for (auto const& [i, fps] : {std::pair{0, "50.00"}, std::pair{1, "29.97"}})
            EXPECT_TRUE(
                message.contains(QStringLiteral("The sound of %1 is left out: the clip runs at %2 fps and "
                                                "is conformed to the sequence's 25.00 fps.")
                                     .arg(QFileInfo(made[size_t(i)]).fileName(), QLatin1String(fps))))
                << message.toStdString();
        auto const sequence = shownSequence(w);
        ASSERT_TRUE(sequence);
        EXPECT_EQ(rateOf(*sequence), QStringLiteral("25/1"));
        QString const spans = spansOf(*sequence);
        EXPECT_EQ(spans.toStdString(), c.spans);

        QString const out = folder(QStringLiteral("out%1").arg(row));
        QString const render = out + QStringLiteral("/render");
        ASSERT_NO_FATAL_FAILURE(saveAndReopen(
            w, QString::fromStdString(dir.file(QStringLiteral("sound%1.plx").arg(row).toStdString())), spans,
            out, QStringLiteral("ChildOpensTheSequenceAtItsRateAndWritesItsLists"),
            {{QString::fromLatin1(kRate), QStringLiteral("25/1")},
             {QString::fromLatin1(kMedia), card},
             {QString::fromLatin1(kRender), render}}));
        QDirIterator movies(render, {QStringLiteral("*.mov")}, QDir::Files, QDirIterator::Subdirectories);
        ASSERT_TRUE(movies.hasNext());
        QString const movie = movies.next();
        EXPECT_EQ(pellix::test::runTool(QStringLiteral("ffprobe"),
                                        {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                         "stream=r_frame_rate", "-of", "default=nw=1:nk=1", movie})
                      .trimmed()
                      .toStdString(),
                  "25/1");
        QString const wav = out + QStringLiteral("/sound.wav");
        pellix::test::runTool(QStringLiteral("ffmpeg"),
                              {"-v", "error", "-y", "-i", movie, "-map", "0:a:0", "-c:a", "pcm_s16le", wav});
        std::vector<long> under;
        for (long f = 50; f < 75; ++f)
            under.push_back(f);
        EXPECT_EQ(pellix::test::soundFramesIn(wav, 25, c.channels),
                  std::vector<std::vector<long>>(size_t(c.channels), under));
        EXPECT_EQ(pipFramesIn(wav), (std::vector<long>{65}));
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.list);
        check(c);
    }
}

namespace {

char const* const kRates = "PELLIX_LIST_IMPORT_RATES";
char const* const kSources = "PELLIX_LIST_IMPORT_SOURCES";

// The main edit's clips: each one's rate in lowest terms and its source as its own time codes at its in and
// out, "25/1 12:00:00:10-12:00:01:14", in start order.
QString clipRatesAndSources(TIMELINE::TimeLine_Core const& sequence)
{
    QStringList clips;
    TIMELINE::TrackPtr const main = sequence.mainTrack();
    if (!main)
        return QString();
    for (TIMELINE::SlugPtr const& slug : main->getSortedSlugs()) {
        boost::shared_ptr<TOVA::Clip> const clip = slug->getClip();
        if (!clip)
            continue;
        TOVA::framerate_t const rate = clip->frame_rate_ex();
        std::uint64_t const divisor = std::max<std::uint64_t>(1, std::gcd(rate.numerator, rate.denominator));
        TimeCode in, out;
        clip->getAbsoluteTimeCode(in, clip->getIn());
        clip->getAbsoluteTimeCode(out, clip->getOut());
        clips << QStringLiteral("%1/%2 %3-%4")
                     .arg(rate.numerator / divisor)
                     .arg(rate.denominator / divisor)
                     .arg(in.toLabelString(), out.toLabelString());
    }
    return clips.join(QLatin1Char(' '));
}

// The bin's rows `chosen` takes, selected, as the bin's "Copy to Timeline" and a drag from it take them.
void selectInBin(BinBrowserWidget& bins, std::function<bool(TOVA::LazyClip const&)> const& chosen)
{
    BinBrowser* const bin = bins.getActiveBin();
    ASSERT_NE(bin, nullptr);
    BinTreeModel* const model = bins.getActiveProject()->getModel();
    bin->getSelectionModel()->clearSelection();
    for (int row = 0; row < model->rowCount(bin->getRootIndex()); ++row) {
        QModelIndex const index = model->index(row, 0, bin->getRootIndex());
        auto const item = model->getItemPtr(index);
        if (item && chosen(*item))
            bin->getSelectionModel()->select(bin->getSortModel()->mapFromSource(index),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// A drag of the bin's rows `chosen` takes, from the bin onto the shown sequence's first track at `frame`, as
// the view's scene hands it to the track: enter, a move and the drop, in the track's overwrite zone.
void dropFromBin(WiredWindow& w, BinBrowserWidget& bins, std::function<bool(TOVA::Clip const&)> const& chosen,
                 long frame)
{
    BinBrowser* const bin = bins.getActiveBin();
    ASSERT_NE(bin, nullptr);
    BinTreeModel* const model = bins.getActiveProject()->getModel();
    QModelIndexList rows;
    for (int row = 0; row < model->rowCount(bin->getRootIndex()); ++row) {
        QModelIndex const index = model->index(row, 0, bin->getRootIndex());
        auto const item = model->getItemPtr(index);
        if (item && !item->isBinClip() && !item->isSequenceClip() && item->getClip() &&
            chosen(*item->getClip()))
            rows << index;
    }
    ASSERT_FALSE(rows.isEmpty());
    std::unique_ptr<QMimeData> const data(model->mimeData(rows));
    ASSERT_TRUE(data);
    TimelineMasterView* const master = Access::timelineWindow(*w.window)->currentView();
    ASSERT_NE(master, nullptr);
    TimelineView* const view = master->getView();
    ASSERT_NE(view, nullptr);
    TrackItem* const track = view->getTrackItems().value(0);
    ASSERT_NE(track, nullptr);
    QPointF const pos =
        track->mapToScene(QPointF(view->scale().mapToView(frame), track->boundingRect().height() * 0.75));
    for (QEvent::Type type :
         {QEvent::GraphicsSceneDragEnter, QEvent::GraphicsSceneDragMove, QEvent::GraphicsSceneDrop}) {
        QGraphicsSceneDragDropEvent event(type);
        event.setScenePos(pos);
        event.setScreenPos(view->viewport()->mapToGlobal(view->mapFromScene(pos)));
        event.setMimeData(data.get());
        event.setButtons(Qt::LeftButton);
        event.setPossibleActions(Qt::CopyAction | Qt::MoveAction);
        event.setProposedAction(Qt::CopyAction);
        event.setDropAction(Qt::CopyAction);
        event.setWidget(view->viewport());
        event.setAccepted(false);
        QApplication::sendEvent(view->scene(), &event);
        EXPECT_TRUE(event.isAccepted()) << int(type);
    }
    QCoreApplication::processEvents();
}

// The words of each box over the window, and the boxes closed.
QString closeBoxes(TovaMainWindow& window)
{
    QStringList texts;
    for (TovaMessageBox* box : window.findChildren<TovaMessageBox*>()) {
        texts << box->text();
        box->close();
        box->deleteLater();
    }
    QCoreApplication::processEvents();
    return texts.join(QLatin1Char('\n'));
}

} // namespace

// The child's half of the case below: the saved project opened from disk holds each clip at its own rate
// and source; our EDL, xmeml and fcpxml of it, written from the File menu, taken in again with Ctrl+I each
// give the same main edit and, but for the EDL's, the same sound.
TEST_F(MainWindowListImportTest, ChildWritesTheDroppedClipsListsAndReadsThemBack)
{
    if (!std::getenv(kChild))
        GTEST_SKIP() << "run by the case below";
    WiredWindow w;
    ASSERT_TRUE(w.startShownActive());
    {
        ModalScript script;
        script.chooseFile(QString::fromLocal8Bit(std::getenv(kProject)));
        w.menu()->openProjectAction->trigger();
        ASSERT_TRUE(script.done());
    }
    auto const sequence = shownSequence(w);
    ASSERT_TRUE(sequence);
    QString const spans = QString::fromLocal8Bit(std::getenv(kSpans));
    EXPECT_EQ(spansOf(*sequence), spans);
    EXPECT_EQ(rateOf(*sequence), QString::fromLocal8Bit(std::getenv(kRate)));
    QString const sources = QString::fromLocal8Bit(std::getenv(kSources));
    EXPECT_EQ(clipRatesAndSources(*sequence), sources);

    QString const out = QString::fromLocal8Bit(std::getenv(kOut));
    QString const media = QString::fromLocal8Bit(std::getenv(kMedia));
    BinBrowserWidget* const bins = w.window->getBrowserView()->getBinBrowserWidget();
    auto const write = [&](QAction* action, QString const& path) {
        ModalScript script;
        script.chooseFile(path);
        // What the list cannot hold (the EDL's sound), or where the sequence went (the fcpxml's), is said.
        script.then([](QWidget* shown) {
            shown->close();
            return true;
        });
        action->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    };
    // The sequence alone is chosen in the bin for the two documents of bin items.
    ASSERT_NO_FATAL_FAILURE(
        selectInBin(*bins, [](TOVA::LazyClip const& item) { return item.isSequenceClip(); }));
    write(w.menu()->exportEdlAction, out + QStringLiteral("/ours.edl"));
    write(w.menu()->exportXmlAction, out + QStringLiteral("/ours.xml"));
    write(w.menu()->exportFcpxXmlAction, out + QStringLiteral("/ours.fcpxml"));

    QString const pictures = spans.section(QLatin1Char('|'), 0, 0);
    QString const sound = spans.section(QLatin1Char('|'), 1);
    // The fcpxml of bin items writes the sequence into a document of its own beside the one chosen. Each
    // list read shows a sequence of its own, and our own lists come in with nothing to say.
    auto shown = sequence;
    for (char const* name : {"ours.edl", "ours.xml", "ours-sequence-1.fcpxml"}) {
        SCOPED_TRACE(name);
        QString const list = out + QLatin1Char('/') + QLatin1String(name);
        ASSERT_TRUE(QFileInfo::exists(list));
        EXPECT_EQ(importWithCtrlI(w, list, media, true), QString());
        auto const back = shownSequence(w);
        ASSERT_TRUE(back && back != shown);
        shown = back;
        EXPECT_EQ(rateOf(*back), QString::fromLocal8Bit(std::getenv(kRate)));
        EXPECT_EQ(clipRatesAndSources(*back), sources)
            << pellix::test::readFileBytes(list.toStdString()).toStdString();
        QString const backSpans = spansOf(*back);
        // Empty space comes back as black from the EDL: only the clips are held against the cut.
        QStringList clips;
        for (QString const& slug : backSpans.section(QLatin1Char('|'), 0, 0).mid(2).split(QLatin1Char(' ')))
            if (!slug.endsWith(QLatin1String("@-1")))
                clips << slug;
        EXPECT_EQ(QStringLiteral("V:") + clips.join(QLatin1Char(' ')), pictures) << backSpans.toStdString();
        if (QLatin1String(name) != QLatin1String("ours.edl")) {
            EXPECT_EQ(backSpans.section(QLatin1Char('|'), 1), sound) << backSpans.toStdString();
        }
    }
}

// Clips of every rate a camera writes, with sound, in the bin of a new sequence: the 25 fps clip and the
// 23.976 and 24 fps ones (the last from 23:59:58:00, cut from past midnight) copied to the timeline with the
// bin's "Copy to Timeline", the 29.97, 30, 50 and 59.94 fps ones dragged from the bin onto the timeline. The
// sequence runs at 25 fps; each clip keeps its own rate, its source time codes at it, and but for the 25 fps
// clip's its sound is left out and named over the window. Saved and opened in a fresh process, they stand
// so, and our lists of the sequence read back as cut.
TEST_F(MainWindowListImportTest, ClipsOfEveryRateFromTheBinKeepTheirRatesThroughTheProjectAndEveryList)
{
    QString const card = folder(QStringLiteral("card"));
    struct Clip
    {
        unsigned numerator;
        unsigned denominator;
        std::int64_t startSeconds;
        long in;
        bool dropped;
    };
    Clip const made[] = {
        {25, 1, 12 * 3600, 10, false},      {24000, 1001, 10 * 3600, 10, false},
        {24, 1, 24 * 3600 - 2, 48, false},  {30000, 1001, 13 * 3600, 10, true},
        {30, 1, 14 * 3600, 10, true},       {50, 1, 15 * 3600, 10, true},
        {60000, 1001, 16 * 3600, 10, true},
    };
    QList<boost::shared_ptr<TOVA::Clip>> const clips = soundClips(
        card.toStdString(), unsigned(std::size(made)), 150, [&](k7q::ClipSpec& spec, unsigned number) {
            Clip const& c = made[number - 1];
            spec.fpsNumerator = c.numerator;
            spec.fpsDenominator = c.denominator;
            spec.absTimecodeStart = c.startSeconds * ((c.numerator + c.denominator / 2) / c.denominator);
        });
    ASSERT_EQ(clips.size(), int(std::size(made)));
    for (int i = 0; i < clips.size(); ++i)
        clips[i]->setInAndOut(made[i].in, made[i].in + 29);

    WiredWindow w;
    ASSERT_TRUE(w.startShownActive());
    BinBrowserWidget* const bins = w.window->getBrowserView()->getBinBrowserWidget();
    bins->addClipsToActiveBin(clips);
    QTest::keySequence(w.window.get(), QKeySequence(QStringLiteral("Ctrl+N")));
    QCoreApplication::processEvents();
    auto const among = [&](bool dropped) {
        return [&, dropped](TOVA::Clip const& clip) {
            for (int i = 0; i < clips.size(); ++i)
                if (clips[i]->path() == clip.path())
                    return made[i].dropped == dropped;
            return false;
        };
    };
    copyToTimeline(*bins, among(false));
    auto const sequence = shownSequence(w);
    ASSERT_TRUE(sequence);
    ASSERT_EQ(std::int64_t(sequence->Total()), 90);
    ASSERT_NO_FATAL_FAILURE(dropFromBin(w, *bins, among(true), 90));
    ASSERT_EQ(std::int64_t(sequence->Total()), 210);

    // One box for each road that left a clip's sound out, naming each such clip.
    QString said;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            said += closeBoxes(*w.window);
            return said.count(QStringLiteral("is left out")) >= 6;
        },
        60000))
        << said.toStdString();
    for (int i = 1; i < clips.size(); ++i)
        EXPECT_TRUE(said.contains(
            QStringLiteral("The sound of %1 is left out").arg(QFileInfo(clips[i]->path()).fileName())))
            << said.toStdString();
    EXPECT_FALSE(said.contains(QFileInfo(clips[0]->path()).fileName())) << said.toStdString();

    EXPECT_EQ(rateOf(*sequence), QStringLiteral("25/1"));
    QString const sources = clipRatesAndSources(*sequence);
    EXPECT_EQ(sources, QStringLiteral("25/1 12:00:00:10-12:00:01:14 24000/1001 10:00:00:10-10:00:01:15 "
                                      "24/1 00:00:00:00-00:00:01:05 30000/1001 13:00:00:10-13:00:01:09 "
                                      "30/1 14:00:00:10-14:00:01:09 50/1 15:00:00:10-15:00:00:39 "
                                      "60000/1001 16:00:00:10-16:00:00:39"));
    QString const spans = spansOf(*sequence);
    EXPECT_EQ(spans.section(QLatin1Char('|'), 0, 0),
              QStringLiteral("V:0+30@10 30+30@10 60+30@48 90+30@10 120+30@10 150+30@10 180+30@10"));
    // The 25 fps clip's two channels, nothing else.
    QStringList sound;
    for (QString const& track : spans.section(QLatin1Char('|'), 1).split(QLatin1Char('|')))
        if (track.size() > 2)
            sound << track.mid(2);
    EXPECT_EQ(sound, (QStringList{QStringLiteral("0+30@10"), QStringLiteral("0+30@10")}))
        << spans.toStdString();

    QString const out = folder(QStringLiteral("lists"));
    ASSERT_NO_FATAL_FAILURE(saveAndReopen(w, QString::fromStdString(dir.file("rates.plx")), spans, out,
                                          QStringLiteral("ChildWritesTheDroppedClipsListsAndReadsThemBack"),
                                          {{QString::fromLatin1(kRate), QStringLiteral("25/1")},
                                           {QString::fromLatin1(kSources), sources},
                                           {QString::fromLatin1(kMedia), card}}));
}

namespace {

char const* const kRecordFrame = "PELLIX_LIST_IMPORT_RECORD_FRAME";
char const* const kRecordLabel = "PELLIX_LIST_IMPORT_RECORD_LABEL";

// The clips of a main edit alone, "V:0+24@0 24+24@12": the black an EDL writes for empty space left out.
QString picturesOf(TIMELINE::TimeLine_Core const& sequence)
{
    QStringList clips;
    if (TIMELINE::TrackPtr const main = sequence.mainTrack())
        for (TIMELINE::SlugPtr const& slug : main->getSortedSlugs())
            if (slug->getClip())
                clips << QStringLiteral("%1+%2@%3")
                             .arg(slug->Start())
                             .arg(slug->Duration())
                             .arg(slug->getClip()->getIn());
    return QStringLiteral("V:") + clips.join(QLatin1Char(' '));
}

// "hh:mm:ss:ff" of a frame count at `rounded` frames a second, a day on wrapping to midnight; `last` the
// separator before the frames.
QString labelAt(std::int64_t frames, std::int64_t rounded, char last = ':')
{
    frames %= rounded * 86400;
    std::int64_t const seconds = frames / rounded;
    return QString::asprintf("%02lld:%02lld:%02lld%c%02lld", (long long)(seconds / 3600),
                             (long long)(seconds / 60 % 60), (long long)(seconds % 60), last,
                             (long long)(frames % rounded));
}

} // namespace

// The child's half of the case below: the saved project opened from disk keeps its sequence's record start;
// File > Export's EDL, FCP XML and FCP-X XML of it each write its records from there (the EDL's first record,
// the xmeml sequence's time code frame and the fcpxml sequence's tcStart, as xmllint reads them), and each,
// taken in again with Ctrl+I, comes back with the same record start and the same cut.
TEST_F(MainWindowListImportTest, ChildWritesTheListsFromTheRecordStartAndReadsThemBack)
{
    if (!std::getenv(kChild))
        GTEST_SKIP() << "run by the case below";
    WiredWindow w;
    ASSERT_TRUE(w.startShownActive());
    {
        ModalScript script;
        script.chooseFile(QString::fromLocal8Bit(std::getenv(kProject)));
        w.menu()->openProjectAction->trigger();
        ASSERT_TRUE(script.done());
    }
    auto const sequence = shownSequence(w);
    ASSERT_TRUE(sequence);
    long const start = QString::fromLocal8Bit(std::getenv(kRecordFrame)).toLong();
    QString const pictures = QString::fromLocal8Bit(std::getenv(kSpans));
    QString const rate = QString::fromLocal8Bit(std::getenv(kRate));
    EXPECT_EQ(sequence->recordStart(), start);
    EXPECT_EQ(picturesOf(*sequence), pictures);

    QString const out = QString::fromLocal8Bit(std::getenv(kOut));
    BinBrowserWidget* const bins = w.window->getBrowserView()->getBinBrowserWidget();
    QString const title = sequence->getName();
    ASSERT_NO_FATAL_FAILURE(selectInBin(*bins, [&](TOVA::LazyClip const& item) {
        // The project holds its first, empty sequence too; the item's name is read through a mutable handle.
        return item.isSequenceClip() && const_cast<TOVA::LazyClip&>(item).getName() == title;
    }));
    for (auto const& [action, name] :
         {std::pair{w.menu()->exportEdlAction, "ours.edl"}, std::pair{w.menu()->exportXmlAction, "ours.xml"},
          std::pair{w.menu()->exportFcpxXmlAction, "ours.fcpxml"}}) {
        ModalScript script;
        script.chooseFile(out + QLatin1Char('/') + QLatin1String(name));
        // Where the fcpxml of bin items put the sequence is said.
        script.then([](QWidget* shown) {
            shown->close();
            return true;
        });
        action->trigger();
        QCoreApplication::processEvents();
    }

    QString const edl =
        QString::fromUtf8(pellix::test::readFileBytes((out + QStringLiteral("/ours.edl")).toStdString()));
    QRegularExpressionMatch const first =
        QRegularExpression(QStringLiteral("^001 .* (\\S+) \\S+$"), QRegularExpression::MultilineOption)
            .match(edl);
    // A drop-frame list's labels may part their frames with ';' or ':'; the frame counted is the same.
    EXPECT_EQ(QString(first.captured(1)).replace(QLatin1Char(';'), QLatin1Char(':')),
              QString::fromLocal8Bit(std::getenv(kRecordLabel)))
        << edl.toStdString();
    EXPECT_EQ(pellix::test::runTool(
                  QStringLiteral("xmllint"),
                  {"--xpath", QStringLiteral("string(//sequence[name='%1']/timecode/frame)").arg(title),
                   out + "/ours.xml"})
                  .trimmed(),
              QByteArray::number(qlonglong(start)));
    QByteArray const tcStart =
        pellix::test::runTool(QStringLiteral("xmllint"),
                              {"--xpath",
                               QStringLiteral("string(//project[@name='%1']/sequence/@tcStart)").arg(title),
                               out + "/ours-sequence-1.fcpxml"})
            .trimmed();
    QList<QByteArray> const time = QByteArray(tcStart).replace("s", "").split('/');
    QStringList const fraction = rate.split(QLatin1Char('/'));
    // Seconds times frames a second, in whole numbers: the frame the sequence starts at.
    EXPECT_EQ(time.value(0).toLongLong() * fraction[0].toLongLong(),
              qlonglong(start) * time.value(1, "1").toLongLong() * fraction[1].toLongLong())
        << tcStart.toStdString();

    auto shown = sequence;
    for (char const* name : {"ours.edl", "ours.xml", "ours-sequence-1.fcpxml"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(importWithCtrlI(w, out + QLatin1Char('/') + QLatin1String(name),
                                  QString::fromLocal8Bit(std::getenv(kMedia)), true),
                  QString());
        auto const back = shownSequence(w);
        ASSERT_TRUE(back && back != shown);
        shown = back;
        EXPECT_EQ(rateOf(*back), rate);
        EXPECT_EQ(back->recordStart(), start);
        EXPECT_EQ(picturesOf(*back), pictures);
    }
}

// Lists from a record start other than 00:00:00:00, as other editors write them at every rate (an EDL's first
// record, drop-frame at 29.97 and single frames at 59.94; an FCP 7 sequence's time code; an fcpxml sequence's
// tcStart; a start a second before midnight whose records go past it), taken in with Ctrl+I: the timeline
// keeps that start, saved and opened in a fresh process, and every list written of it from the File menu
// reads back from it, with the same cut.
TEST_F(MainWindowListImportTest, EveryListWrittenKeepsTheRecordStartItsListGaveAtEveryRate)
{
    enum Kind
    {
        Edl,
        Xmeml,
        Fcpxml
    };
    struct Case
    {
        char const* what;
        Kind kind;
        unsigned numerator;
        unsigned denominator;
        bool dropFrame;
        std::int64_t startSeconds; // of the record
        std::int64_t secondIn;     // the second event's source in, frames into its clip
        char const* recordLabel;   // the first record in our EDL
    };
    Case const cases[] = {
        {"EDL 23.976", Edl, 24000, 1001, false, 3600, 12, "01:00:00:00"},
        {"FCP 7 XML 24", Xmeml, 24, 1, false, 3600, 12, "01:00:00:00"},
        {"fcpxml 25", Fcpxml, 25, 1, false, 3600, 12, "01:00:00:00"},
        {"EDL 29.97 drop frame", Edl, 30000, 1001, true, 3600, 15, "01:00:00:00"},
        {"fcpxml 29.97 non-drop", Fcpxml, 30000, 1001, false, 3600, 15, "01:00:00:00"},
        {"EDL 30", Edl, 30, 1, false, 3600, 15, "01:00:00:00"},
        {"FCP 7 XML 50", Xmeml, 50, 1, false, 3600, 25, "01:00:00:00"},
        {"EDL 59.94 single frames", Edl, 60000, 1001, false, 3600, 40, "01:00:00:00"},
        {"EDL 25 a second before midnight", Edl, 25, 1, false, 86399, 12, "23:59:59:00"},
    };
    int row = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ++row;
        std::int64_t const rounded = (c.numerator + c.denominator / 2) / c.denominator;
        QString const card = folder(QStringLiteral("card%1").arg(row));
        QStringList paths;
        for (unsigned number = 1; number <= 2; ++number) {
            k7q::ClipSpec spec = pellix::test::tinySpec();
            spec.clip = number;
            spec.fpsNumerator = c.numerator;
            spec.fpsDenominator = c.denominator;
            spec.absTimecodeStart = (number == 1 ? 10 : 12) * 3600 * rounded;
            paths << QString::fromStdString(pellix::test::makeK7QClip(card.toStdString(), spec, 150));
        }
        std::int64_t const start = c.startSeconds * rounded;
        QByteArray list;
        QString name;
        if (c.kind == Edl) {
            char const last = c.dropFrame ? ';' : ':';
            auto const event = [&](int number, std::int64_t source, std::int64_t record) {
                return QStringLiteral("%1  A001C00%2 V     C        %3 %4 %5 %6\n"
                                      "* FROM CLIP NAME:  A001_C00%2_0101AB_001.K7Q\n\n")
                    .arg(number, 3, 10, QLatin1Char('0'))
                    .arg(number)
                    .arg(labelAt(source, rounded, last), labelAt(source + rounded, rounded, last),
                         labelAt(record, rounded, last), labelAt(record + rounded, rounded, last));
            };
            list = (QStringLiteral("TITLE: START\nFCM: %1\n\n")
                        .arg(c.dropFrame ? QStringLiteral("DROP FRAME") : QStringLiteral("NON-DROP FRAME")) +
                    event(1, 10 * 3600 * rounded, start) +
                    event(2, 12 * 3600 * rounded + c.secondIn, start + rounded))
                       .toUtf8();
            name = QStringLiteral("start.edl");
        } else if (c.kind == Xmeml) {
            QString const rate = QStringLiteral("<rate><timebase>%1</timebase><ntsc>%2</ntsc></rate>")
                                     .arg(rounded)
                                     .arg(c.denominator == 1 ? "FALSE" : "TRUE");
            auto const item = [&](int number, std::int64_t record, std::int64_t in) {
                return QStringLiteral(
                           "<clipitem id=\"c%1\"><name>A001_C00%1_0101AB_001</name>%2<start>%3</start>"
                           "<end>%4</end><in>%5</in><out>%6</out><file id=\"f%1\"><name>"
                           "A001_C00%1_0101AB_001.K7Q</name><pathurl>%7</pathurl>%2</file></clipitem>")
                    .arg(number)
                    .arg(rate)
                    .arg(record)
                    .arg(record + rounded)
                    .arg(in)
                    .arg(in + rounded)
                    .arg(QString::fromUtf8(QUrl::fromLocalFile(paths[number - 1]).toEncoded()));
            };
            list = (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n<xmeml "
                                   "version=\"5\"><sequence id=\"s\"><name>Start</name>") +
                    rate +
                    QStringLiteral("<timecode>%1<string>%2</string><frame>%3</frame><displayformat>NDF"
                                   "</displayformat></timecode><media><video><track>")
                        .arg(rate, labelAt(start, rounded))
                        .arg(start) +
                    item(1, 0, 0) + item(2, rounded, c.secondIn) +
                    QStringLiteral("</track></video></media></sequence></xmeml>\n"))
                       .toUtf8();
            name = QStringLiteral("start.xml");
        } else {
            // Times as fractions of a second: frames times the frame's duration.
            auto const at = [&](std::int64_t frames) {
                return QStringLiteral("%1/%2s").arg(frames * c.denominator).arg(c.numerator);
            };
            auto const asset = [&](int number) {
                return QStringLiteral(
                           "<asset id=\"a%1\" name=\"A001_C00%1_0101AB_001\" src=\"%2\" start=\"%3\" "
                           "duration=\"%4\" hasVideo=\"1\" format=\"f\"/>")
                    .arg(number)
                    .arg(QString::fromUtf8(QUrl::fromLocalFile(paths[number - 1]).toEncoded()))
                    .arg(at((number == 1 ? 10 : 12) * 3600 * rounded), at(150));
            };
            auto const clip = [&](int number, std::int64_t record, std::int64_t in) {
                return QStringLiteral("<asset-clip ref=\"a%1\" offset=\"%2\" start=\"%3\" duration=\"%4\" "
                                      "format=\"f\" tcFormat=\"NDF\"/>")
                    .arg(number)
                    .arg(at(record), at((number == 1 ? 10 : 12) * 3600 * rounded + in), at(rounded));
            };
            list = (QStringLiteral(
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fcpxml version=\"1.7\"><resources>"
                        "<format id=\"f\" frameDuration=\"%1\" width=\"1920\" height=\"1080\"/>")
                        .arg(at(1)) +
                    asset(1) + asset(2) +
                    QStringLiteral("</resources><library><event name=\"E\"><project name=\"Start\"><sequence "
                                   "format=\"f\" tcStart=\"%1\" tcFormat=\"NDF\" duration=\"%2\"><spine>")
                        .arg(at(start), at(2 * rounded)) +
                    clip(1, start, 0) + clip(2, start + rounded, c.secondIn) +
                    QStringLiteral("</spine></sequence></project></event></library></fcpxml>\n"))
                       .toUtf8();
            name = QStringLiteral("start.fcpxml");
        }
        QString const path = folder(QStringLiteral("lists%1").arg(row)) + QLatin1Char('/') + name;
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(list);
        }
        WiredWindow w;
        ASSERT_TRUE(w.startShownActive());
        importWithCtrlI(w, path, card);
        auto const sequence = shownSequence(w);
        ASSERT_TRUE(sequence);
        QString const rate = QStringLiteral("%1/%2")
                                 .arg(c.numerator / std::gcd(c.numerator, c.denominator))
                                 .arg(c.denominator / std::gcd(c.numerator, c.denominator));
        EXPECT_EQ(rateOf(*sequence), rate);
        EXPECT_EQ(sequence->recordStart(), long(start));
        QString const pictures = QStringLiteral("V:0+%1@0 %1+%1@%2").arg(rounded).arg(c.secondIn);
        EXPECT_EQ(picturesOf(*sequence), pictures) << list.toStdString();
        ASSERT_NO_FATAL_FAILURE(saveAndReopen(
            w, QString::fromStdString(dir.file(QStringLiteral("start%1.plx").arg(row).toStdString())),
            pictures, folder(QStringLiteral("out%1").arg(row)),
            QStringLiteral("ChildWritesTheListsFromTheRecordStartAndReadsThemBack"),
            {{QString::fromLatin1(kRate), rate},
             {QString::fromLatin1(kMedia), card},
             {QString::fromLatin1(kRecordFrame), QString::number(start)},
             {QString::fromLatin1(kRecordLabel), QLatin1String(c.recordLabel)}}));
    }
}
