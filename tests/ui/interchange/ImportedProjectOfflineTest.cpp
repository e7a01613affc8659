// An imported timeline saved as a project and opened while its media is not there keeps every edit,
// picture and sound, through a save of the offline project, a relink and the lists written afterwards.
#include "InterchangeUiTestSupport.h"

#include "clip/kinds/BinClip.h"
#include "interchange/EDLFileExporter.h"
#include "interchange/FcpXmlFileExporter.h"
#include "interchange/XMLFileExporter.h"
#include "project/ProjectClipAccess.h"
#include "project/ProjectLoader.h"
#include "project/ProjectSaver.h"
#include "support/ChildRun.h"
#include "support/ModalScript.h"
#include "support/RelinkerAnswer.h"
#include "tests/audio/WavFileBuilder.h"
#include "tests/interchange/ExportTestSupport.h"
#include "time/TimeCode.h"
#include "timeline/SequenceClip.h"
#include "ui/tools/relink/ClipRelinkingModel.h"
#include "ui/tools/relink/ClipRelinkingTool.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QDialogButtonBox>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <numeric>
#include <set>
#include <sstream>

using namespace interchangeui;
using pellix::test::ModalScript;
using ZarnProject::LazyClipPtr;

namespace {

char const* const kChildVariable = "PELLIX_OFFLINE_PROJECT_CHILD";
char const* const kProjectVariable = "PELLIX_OFFLINE_PROJECT_FILE";
char const* const kMediaVariable = "PELLIX_OFFLINE_PROJECT_MEDIA";

// Track, start, length, name, points, (sound) channel mask and the rate the points count in of every slug
// of a timeline with a clip.
struct EditView
{
    int track;
    long start;
    long duration;
    QString name;
    long in;
    long out;
    unsigned long mask;
    QString rate;
    bool operator==(EditView const& o) const
    {
        return track == o.track && start == o.start && duration == o.duration && name == o.name &&
               in == o.in && out == o.out && mask == o.mask && rate == o.rate;
    }
};

std::ostream& operator<<(std::ostream& os, EditView const& e)
{
    return os << "{" << e.track << ": " << e.start << "+" << e.duration << " " << e.name.toStdString() << " "
              << e.in << ".." << e.out << " mask " << e.mask << " at " << e.rate.toStdString() << "}";
}

std::vector<EditView> editsOf(TIMELINE::TimeLine_Core const& timeline)
{
    std::vector<EditView> edits;
    int index = 0;
    for (TIMELINE::TrackPtr const& track : timeline.getTracks()) {
        for (TIMELINE::SlugPtr const& slug : track->getSlugs()) {
            auto const clip = slug->getClip();
            if (!clip)
                continue;
            bool const sound = clip->getClipType() == 4;
            TOVA::framerate_t const rate = clip->frame_rate_ex();
            edits.push_back({index, long(slug->Start()), long(slug->Duration()), clip->name(), clip->getIn(),
                             clip->getOut(), sound ? ZarnProject::ProjectClipAccess::audioMask(*clip) : 0,
                             rate.denominator
                                 ? QString::number(double(rate.numerator) / double(rate.denominator), 'f', 3)
                                 : QStringLiteral("none")});
        }
        ++index;
    }
    return edits;
}

// The picture from frame 12 and the sound's two channels on two tracks, as the fixture cuts them.
std::vector<EditView> const kEdits{{0, 0, 48, QStringLiteral("A001_C001_0101AB"), 12, 59, 0, "24.000"},
                                   {1, 0, 48, QStringLiteral("S012_T003_ch1"), 24, 71, 1, "24.000"},
                                   {2, 12, 24, QStringLiteral("S012_T003_ch2"), 100, 123, 2, "24.000"}};

LazyClipPtr projectOf(LazyClipPtr const& sequence)
{
    LazyClipPtr const root = ZarnProject::ProjectClipAccess::wrap(
        ZarnProject::ProjectClipAccess::makeBin(QStringLiteral("Project")), 0);
    root->toBinClip()->appendClip(sequence);
    sequence->setParent(root);
    return root;
}

QStringList save(LazyClipPtr const& root, QString const& file)
{
    ZarnProject::ProjectSaver saver;
    saver.saveZip(file, root);
    return saver.getErrorMessages();
}

// The top bin's items of a project file as a fresh loader reads it, with the loader's relink items.
QList<LazyClipPtr> openBin(QString const& file, ZarnProject::RelinkItemList* items = nullptr)
{
    ZarnProject::ProjectLoader loader;
    loader.loadZip(file);
    EXPECT_TRUE(loader.getErrorMessages().isEmpty()) << loader.getErrorMessages().join("\n").toStdString();
    EXPECT_TRUE(loader.getWarningMessages().isEmpty())
        << loader.getWarningMessages().join("\n").toStdString();
    if (items)
        *items = loader.getRelinkItems();
    LazyClipPtr const root = loader.getProjectRoot();
    return root && root->toBinClip() ? root->toBinClip()->getContents() : QList<LazyClipPtr>();
}

// The first sequence of a project file as a fresh loader reads it, with the loader's relink items.
boost::shared_ptr<TOVA::SequenceClip> openProject(QString const& file,
                                                  ZarnProject::RelinkItemList* items = nullptr)
{
    QList<LazyClipPtr> const contents = openBin(file, items);
    return contents.isEmpty() ? boost::shared_ptr<TOVA::SequenceClip>() : contents.first()->toSequenceClip();
}

// The sequence saved as a project of its own and read back by a fresh loader, with the loader's relink items.
boost::shared_ptr<TOVA::SequenceClip> savedAndReread(boost::shared_ptr<TOVA::SequenceClip> const& sequence,
                                                     QString const& file,
                                                     ZarnProject::RelinkItemList* items = nullptr)
{
    EXPECT_EQ(save(projectOf(ZarnProject::ProjectClipAccess::wrap(sequence, 0)), file), QStringList());
    return openProject(file, items);
}

// The relinker as the project's opening shows it: it searches the folder the media went to, then OK.
void relinkFrom(ZarnProject::RelinkItemList const& items, QString const& folder)
{
    pellix::test::relinkThroughTheRelinker(items, folder);
}

bool everyClipLoaded(TIMELINE::TimeLine_Core const& timeline, bool loaded)
{
    for (TIMELINE::TrackPtr const& track : timeline.getTracks())
        for (TIMELINE::SlugPtr const& slug : track->getSlugs())
            if (slug->getClip() && slug->getClip()->is_loaded() != loaded)
                return false;
    return true;
}

// The child's half: the project read from disk with its media moved away, saved offline and read again,
// then relinked, saved and read again.
TEST(ImportedProjectOffline, ChildOpensTheProjectWithoutItsMedia)
{
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "run by AProjectOpenedWithoutItsMediaKeepsEveryCut";
    app();
    QString const file = QString::fromLocal8Bit(std::getenv(kProjectVariable));
    QString const media = QString::fromLocal8Bit(std::getenv(kMediaVariable));

    ZarnProject::RelinkItemList items;
    auto const offline = openProject(file, &items);
    ASSERT_TRUE(offline);
    EXPECT_TRUE(everyClipLoaded(*offline->getSequence(), false));
    EXPECT_EQ(editsOf(*offline->getSequence()), kEdits);
    EXPECT_EQ(items.size(), 3);

    // Saved while the media is not there, and read again: nothing is cut.
    ZarnProject::RelinkItemList again;
    auto const reread = savedAndReread(offline, file + QStringLiteral(".offline.plx"), &again);
    ASSERT_TRUE(reread);
    EXPECT_EQ(editsOf(*reread->getSequence()), kEdits);

    // Relinked: online, exactly as saved, and so after another save.
    relinkFrom(again, media);
    EXPECT_TRUE(everyClipLoaded(*reread->getSequence(), true));
    EXPECT_EQ(editsOf(*reread->getSequence()), kEdits);
    auto const relinked = savedAndReread(reread, file + QStringLiteral(".relinked.plx"));
    ASSERT_TRUE(relinked);
    EXPECT_TRUE(everyClipLoaded(*relinked->getSequence(), true));
    EXPECT_EQ(editsOf(*relinked->getSequence()), kEdits);

    // The xmeml written of it holds the same cuts for our reader.
    fileexport::XMLFileExporter xml({relinked->getSequence()}, {});
    QString const xmlPath = file + QStringLiteral(".xml");
    ASSERT_TRUE(xml.save(xmlPath)) << xml.refusal().toStdString();
    ImportFixture f;
    f.manager->importFrom(xmlPath);
    ASSERT_EQ(f.receiver.clipLists.size(), 1);
    auto const back =
        boost::dynamic_pointer_cast<TOVA::SequenceClip>(f.receiver.clipLists[0].value(0)->getClip());
    ASSERT_TRUE(back);
    EXPECT_EQ(editsOf(*back->getSequence()), kEdits) << pellix::test::readFileBytes(xmlPath).toStdString();
}

TEST(ImportedProjectOffline, AProjectOpenedWithoutItsMediaKeepsEveryCut)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    ImportFixture f;
    QString const clip = f.makeClip(1, 10 * 3600 * 24, 24, 80);
    QString const sound = f.write(QStringLiteral("media/Sound Roll 1/S012_T003_001.wav"),
                                  pellix::test::WavFileBuilder()
                                      .fmt(1, 2, 48000, 16)
                                      .data(pellix::test::WavFileBuilder::samples(48000 * 8, 2, 2))
                                      .bytes());
    QByteArray xml = pellix::test::interchangeFixture(QStringLiteral("picture-and-two-sound-tracks.xml"));
    xml.replace("@CLIP@", QUrl::toPercentEncoding(clip, "/"));
    xml.replace("@SOUND@", QUrl::toPercentEncoding(sound, "/"));
    f.manager->importFrom(f.write(QStringLiteral("scene.xml"), xml));
    ASSERT_EQ(f.receiver.clipLists.size(), 1);
    LazyClipPtr const imported = f.receiver.clipLists[0].value(0);
    ASSERT_TRUE(imported && imported->toSequenceClip());
    ASSERT_EQ(editsOf(*imported->toSequenceClip()->getSequence()), kEdits);

    QString const file = f.tree.path(QStringLiteral("Scene.plx"));
    ASSERT_EQ(save(projectOf(imported), file), QStringList());
    // The card is unmounted: its folder is somewhere else now.
    QString const moved = f.tree.path(QStringLiteral("moved"));
    ASSERT_TRUE(QDir().rename(f.tree.path(QStringLiteral("media")), moved));

    auto const child = pellix::test::runCaseInFreshProcess(
        kChildVariable, QStringLiteral("ImportedProjectOffline.ChildOpensTheProjectWithoutItsMedia"),
        {{QString::fromLatin1(kProjectVariable), file}, {QString::fromLatin1(kMediaVariable), moved}});
    ASSERT_TRUE(child.finished);
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
    EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();
}

// The source time codes of the lists written of a timeline, and where the xmeml says each file is.
struct ListTimecodes
{
    QStringList edl;      // each event's source in and out
    QStringList xmeml;    // each file's time code
    QStringList pathurls; // each file's pathurl
    QStringList fcpxml;   // each asset's and asset clip's start
};

QStringList matches(QString const& text, QString const& pattern)
{
    QStringList found;
    auto it = QRegularExpression(pattern).globalMatch(text);
    while (it.hasNext()) {
        auto const match = it.next();
        for (int i = 1; i <= match.lastCapturedIndex(); ++i)
            found << match.captured(i);
    }
    return found;
}

// Writes the EDL, xmeml and fcpxml of the timeline beside `stem`.
void writeLists(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline, QString const& stem)
{
    fileexport::EDLFileExporter edl(timeline);
    EXPECT_TRUE(edl.save(stem + QStringLiteral(".edl")));
    fileexport::XMLFileExporter xml({timeline}, {});
    EXPECT_TRUE(xml.save(stem + QStringLiteral(".xml"))) << xml.refusal().toStdString();
    fileexport::FcpXmlFileExporter fcpxml;
    fcpxml.setSequence(timeline);
    EXPECT_TRUE(fcpxml.save(stem + QStringLiteral(".fcpxml")));
}

ListTimecodes listsAt(QString const& stem)
{
    auto const text = [&](char const* suffix) {
        return QString::fromUtf8(pellix::test::readFileBytes(stem + QLatin1String(suffix)));
    };
    QString const tc = QStringLiteral("(\\d\\d[:;]\\d\\d[:;]\\d\\d[:;]\\d\\d)");
    ListTimecodes lists;
    lists.edl =
        matches(text(".edl"), QStringLiteral("(?m)^\\d{3}\\s.*?") + tc + "\\s+" + tc + "\\s+\\S+\\s+\\S+$");
    lists.xmeml =
        matches(text(".xml"), QStringLiteral("<file id=[^>]*>(?:(?!</file>)[\\s\\S])*?<timecode>"
                                             "(?:(?!</timecode>)[\\s\\S])*?<string>([^<]*)</string>"));
    lists.pathurls = matches(text(".xml"), QStringLiteral("<pathurl>([^<]*)</pathurl>"));
    // A time as its value: 432000/24s and 432000000/24000s are one time.
    for (QString const& time :
         matches(text(".fcpxml"), QStringLiteral("<asset(?:-clip)? [^>]*?\\bstart=\"([^\"]*)\""))) {
        QStringList const parts = QString(time).remove(QLatin1Char('s')).split(QLatin1Char('/'));
        std::int64_t const num = parts.value(0).toLongLong();
        std::int64_t const den = parts.size() > 1 ? parts.value(1).toLongLong() : 1;
        std::int64_t const common = std::gcd(num, den);
        lists.fcpxml << (common ? QStringLiteral("%1/%2s").arg(num / common).arg(den / common) : time);
    }
    return lists;
}

// The first sequence an import gave, standing alone or first in the document's bin; or the timeline an edit
// list opened, as the Active Bin holds it.
LazyClipPtr importedSequence(Receiver const& receiver)
{
    if (receiver.clipLists.isEmpty() && !receiver.sequences.isEmpty())
        return ZarnProject::ProjectClipAccess::wrap(
            boost::make_shared<TOVA::SequenceClip>(receiver.sequences.last()), 0);
    if (receiver.clipLists.isEmpty() || receiver.clipLists.last().isEmpty())
        return {};
    LazyClipPtr item = receiver.clipLists.last().first();
    if (auto const bin = item->toBinClip())
        item = bin->getContents().value(0);
    return item && item->toSequenceClip() ? item : LazyClipPtr();
}

std::vector<std::pair<long, long>> pointsOf(TIMELINE::TimeLine_Core const& timeline)
{
    std::vector<std::pair<long, long>> points;
    for (TIMELINE::TrackPtr const& track : timeline.getTracks())
        for (TIMELINE::SlugPtr const& slug : track->getSlugs())
            if (auto const clip = slug->getClip())
                points.emplace_back(clip->getIn(), clip->getOut());
    return points;
}

QString pointsText(TIMELINE::TimeLine_Core const& timeline)
{
    QStringList text;
    for (auto const& [in, out] : pointsOf(timeline))
        text << QStringLiteral("%1..%2").arg(in).arg(out);
    return text.join(' ');
}

// The absolute and edge time codes the viewer shows at the first clip's in point.
QString viewerTimecodes(TIMELINE::TimeLine_Core const& timeline)
{
    for (TIMELINE::TrackPtr const& track : timeline.getTracks())
        for (TIMELINE::SlugPtr const& slug : track->getSlugs())
            if (auto const clip = slug->getClip()) {
                TimeCode absolute;
                TimeCode edge;
                clip->getAbsoluteTimeCode(absolute, clip->getIn());
                clip->getEdgeTimeCode(edge, clip->getIn());
                return absolute.toString() + QLatin1Char(' ') + edge.toString();
            }
    return {};
}

char const* const kSourceChildVariable = "PELLIX_OFFLINE_SOURCE_CHILD";
char const* const kSourceStemsVariable = "PELLIX_OFFLINE_SOURCE_STEMS";

// The child's half: each project read with its media away writes its lists, then is relinked from the
// folder the media went to and writes the points its clips took.
TEST(OfflineSourceTimecode, ChildWritesTheListsOfEachProjectWithoutItsMedia)
{
    if (!std::getenv(kSourceChildVariable))
        GTEST_SKIP() << "run by OfflineSourceTimecodeTest";
    app();
    QString const media = QString::fromLocal8Bit(std::getenv(kMediaVariable));
    for (QString const& stem : QString::fromLocal8Bit(std::getenv(kSourceStemsVariable)).split('|')) {
        ZarnProject::RelinkItemList items;
        auto const offline = openProject(stem + QStringLiteral(".plx"), &items);
        ASSERT_TRUE(offline);
        EXPECT_TRUE(everyClipLoaded(*offline->getSequence(), false));
        writeLists(offline->getSequence(), stem + QStringLiteral(".reopened"));
        QFile viewer(stem + QStringLiteral(".viewer"));
        ASSERT_TRUE(viewer.open(QIODevice::WriteOnly));
        viewer.write(viewerTimecodes(*offline->getSequence()).toUtf8());
        viewer.close();
        relinkFrom(items, media);
        EXPECT_TRUE(everyClipLoaded(*offline->getSequence(), true));
        QFile points(stem + QStringLiteral(".relinked"));
        ASSERT_TRUE(points.open(QIODevice::WriteOnly));
        points.write(pointsText(*offline->getSequence()).toUtf8());
    }
}

// A list whose clip is away gives the lists the same source time codes as with its clip there, so does our
// own fcpxml of it read back, through a save and a reopen in a fresh process with the media moved away, and
// a relink there puts the clip on the frames of its time code.
struct OfflineSourceCase
{
    char const* fixture;
    std::int64_t clipStart; // the clip's first time code, in frames at 24
    char const* sourceIn;   // the EDL's first source in
    bool listedPath;        // the xmeml keeps the list's own path for the clip away
    bool fileStart = true;  // the list tells its file's first time code (an EDL tells only the events')
};

void PrintTo(OfflineSourceCase const& c, std::ostream* os)
{
    *os << c.fixture;
}

class OfflineSourceTimecodeTest : public testing::TestWithParam<OfflineSourceCase>
{
};

TEST_P(OfflineSourceTimecodeTest, ListsKeepTheSourceTimeCodesWithTheMediaAway)
{
    if (std::getenv(kSourceChildVariable) || std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    OfflineSourceCase const c = GetParam();
    ImportFixture f;
    QString const clip = f.makeClip(1, c.clipStart, 24, 80);
    QByteArray list = pellix::test::interchangeFixture(QString::fromLatin1(c.fixture));
    list.replace("@CLIP@", QUrl::toPercentEncoding(clip, "/"));
    QString const suffix = QFileInfo(QString::fromLatin1(c.fixture)).suffix();

    // With its media there. Each import's result is the only one the receiver holds.
    pellix::test::ModalScript script;
    f.manager->importFrom(f.write(QStringLiteral("there.") + suffix, list));
    LazyClipPtr const there = importedSequence(f.receiver);
    ASSERT_TRUE(there);
    ASSERT_TRUE(everyClipLoaded(*there->toSequenceClip()->getSequence(), true));
    QString const thereStem = f.tree.path(QStringLiteral("there"));
    writeLists(there->toSequenceClip()->getSequence(), thereStem);
    ListTimecodes const expected = listsAt(thereStem);
    ASSERT_FALSE(expected.edl.isEmpty()) << pellix::test::readFileBytes(thereStem + ".edl").toStdString();
    EXPECT_EQ(expected.edl.first(), QString::fromLatin1(c.sourceIn));
    QString const expectedPoints = pointsText(*there->toSequenceClip()->getSequence());
    QString const expectedViewer = viewerTimecodes(*there->toSequenceClip()->getSequence());
    ASSERT_EQ(save(projectOf(there), thereStem + QStringLiteral(".plx")), QStringList());

    // The card unmounted: the same list again.
    QString const moved = f.tree.path(QStringLiteral("moved"));
    ASSERT_TRUE(QDir().rename(f.tree.path(QStringLiteral("media")), moved));
    script.answer(QStringLiteral("Import"), QStringLiteral("OK"));
    f.receiver.sequences.clear();
    f.receiver.clipLists.clear();
    f.manager->importFrom(f.write(QStringLiteral("away.") + suffix, list));
    LazyClipPtr const away = importedSequence(f.receiver);
    ASSERT_TRUE(away && away != there);
    ASSERT_TRUE(everyClipLoaded(*away->toSequenceClip()->getSequence(), false));
    QString const awayStem = f.tree.path(QStringLiteral("away"));
    writeLists(away->toSequenceClip()->getSequence(), awayStem);
    EXPECT_EQ(pellix::test::xmllintErrors(awayStem + QStringLiteral(".fcpxml")), QString());
    // A size the list did not give is not written.
    EXPECT_FALSE(pellix::test::readFileBytes(awayStem + QStringLiteral(".fcpxml")).contains("width=\"-1\""));
    // Lists of a timeline whose clip is away: the time codes its list told, its path where the list told one.
    auto const expectAsThere = [&](ListTimecodes const& lists, bool away) {
        EXPECT_EQ(lists.edl, expected.edl);
        if (c.fileStart || !away) {
            EXPECT_EQ(lists.xmeml, expected.xmeml);
            EXPECT_EQ(lists.fcpxml, expected.fcpxml);
        }
        if (c.listedPath || !away) {
            EXPECT_EQ(lists.pathurls, expected.pathurls);
        }
    };
    expectAsThere(listsAt(awayStem), true);
    ASSERT_EQ(save(projectOf(away), awayStem + QStringLiteral(".plx")), QStringList());

    // Our own fcpxml of the list away, read back with the media still away.
    script.answer(QStringLiteral("Import"), QStringLiteral("OK"));
    f.receiver.sequences.clear();
    f.receiver.clipLists.clear();
    f.manager->importFrom(awayStem + QStringLiteral(".fcpxml"));
    LazyClipPtr const ours = importedSequence(f.receiver);
    ASSERT_TRUE(ours && ours != away);
    ASSERT_TRUE(everyClipLoaded(*ours->toSequenceClip()->getSequence(), false));
    QString const oursStem = f.tree.path(QStringLiteral("ours"));
    writeLists(ours->toSequenceClip()->getSequence(), oursStem);
    expectAsThere(listsAt(oursStem), true);
    ASSERT_EQ(save(projectOf(ours), oursStem + QStringLiteral(".plx")), QStringList());

    // The projects in a fresh process, the media away, then relinked.
    auto const child = pellix::test::runCaseInFreshProcess(
        kSourceChildVariable,
        QStringLiteral("OfflineSourceTimecode.ChildWritesTheListsOfEachProjectWithoutItsMedia"),
        {{QString::fromLatin1(kMediaVariable), moved},
         {QString::fromLatin1(kSourceStemsVariable),
          QStringList{thereStem, awayStem, oursStem}.join(QLatin1Char('|'))}});
    ASSERT_TRUE(child.finished);
    ASSERT_EQ(child.exitCode, 0) << child.output.toStdString();
    ASSERT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();
    for (QString const& stem : {thereStem, awayStem, oursStem}) {
        SCOPED_TRACE(stem.toStdString());
        expectAsThere(listsAt(stem + QStringLiteral(".reopened")), stem != thereStem);
        EXPECT_EQ(QString::fromUtf8(pellix::test::readFileBytes(stem + QStringLiteral(".relinked"))),
                  expectedPoints);
        // The viewer's time codes: both kinds for the project saved with its media, the absolute one (the
        // only one a list gives) for the one imported without.
        QString const viewer =
            QString::fromUtf8(pellix::test::readFileBytes(stem + QStringLiteral(".viewer")));
        if (stem == thereStem) {
            EXPECT_EQ(viewer, expectedViewer);
        } else {
            EXPECT_EQ(viewer.section(' ', 0, 0), expectedViewer.section(' ', 0, 0));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, OfflineSourceTimecodeTest,
    testing::Values(OfflineSourceCase{"file-timecode-five-hours.xml", 5 * 3600 * 24, "05:00:00:20", true},
                    OfflineSourceCase{"asset-start-eight-hours-1.7.fcpxml", 8 * 3600 * 24, "08:00:02:00",
                                      false},
                    OfflineSourceCase{"clip-video-five-hours-1.4.fcpxml", 5 * 3600 * 24, "05:00:01:00", true},
                    OfflineSourceCase{"picture-five-hours.edl", 5 * 3600 * 24, "05:00:01:00", false, false}));

char const* const kBinChildVariable = "PELLIX_OFFLINE_BIN_CHILD";

// The project of a bin of clips, as the Active Bin holds an import's clips.
LazyClipPtr binProject(QList<LazyClipPtr> const& clips)
{
    LazyClipPtr const root = ZarnProject::ProjectClipAccess::wrap(
        ZarnProject::ProjectClipAccess::makeBin(QStringLiteral("Project")), 0);
    for (LazyClipPtr const& clip : clips) {
        root->toBinClip()->appendClip(clip);
        clip->setParent(root);
    }
    return root;
}

// The absolute (and edge) time code the viewer shows at each bin clip's in point; opens the clips.
QString binTimecodes(QList<LazyClipPtr> const& entries, bool withEdge)
{
    QStringList codes;
    for (LazyClipPtr const& entry : entries)
        if (auto const clip = entry ? entry->getClip() : ZarnProject::ClipPtr()) {
            TimeCode absolute;
            TimeCode edge;
            clip->getAbsoluteTimeCode(absolute, clip->getIn());
            clip->getEdgeTimeCode(edge, clip->getIn());
            codes << (withEdge ? absolute.toString() + QLatin1Char(' ') + edge.toString()
                               : absolute.toString());
        }
    return codes.join(QLatin1Char('|'));
}

bool everyBinClipLoaded(QList<LazyClipPtr> const& entries, bool loaded)
{
    for (LazyClipPtr const& entry : entries)
        if (!entry || !entry->getClip() || entry->getClip()->is_loaded() != loaded)
            return false;
    return !entries.isEmpty();
}

void writeText(QString const& path, QString const& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text.toUtf8());
}

// The child's half: each bin project read with its media away is saved again before its clips are
// opened, then its clips' time codes are read, and so are those of the project saved again.
TEST(OfflineSourceTimecode, ChildReadsTheBinClipsOfEachProjectWithoutItsMedia)
{
    if (!std::getenv(kBinChildVariable))
        GTEST_SKIP() << "run by BinClipsKeepTheirStartTimeCodeWithTheMediaAway";
    app();
    for (QString const& stem : QString::fromLocal8Bit(std::getenv(kSourceStemsVariable)).split('|')) {
        QList<LazyClipPtr> const entries = openBin(stem + QStringLiteral(".plx"));
        ASSERT_FALSE(entries.isEmpty());
        ASSERT_EQ(save(binProject(entries), stem + QStringLiteral(".again.plx")), QStringList());
        EXPECT_TRUE(everyBinClipLoaded(entries, false));
        writeText(stem + QStringLiteral(".viewer"), binTimecodes(entries, true));
        writeText(stem + QStringLiteral(".again.viewer"),
                  binTimecodes(openBin(stem + QStringLiteral(".again.plx")), true));
    }
}

// Clips a list sends to the Active Bin, outside every timeline, keep the start time code the list gave
// them through a save and a reopen in a fresh process with the media away: imported with the media there
// or away, saved open or after being let go, and saved again in that process.
TEST(OfflineSourceTimecode, BinClipsKeepTheirStartTimeCodeWithTheMediaAway)
{
    if (std::getenv(kSourceChildVariable) || std::getenv(kChildVariable) || std::getenv(kBinChildVariable))
        GTEST_SKIP() << "the parent's case";
    ImportFixture f;
    f.makeClip(1, 5 * 3600 * 24, 24, 80);
    // Its clips sent to the Active Bin, kept offline while their file is away.
    f.settings().destination = 0;
    f.settings().relink = true;
    QByteArray const list = "TITLE: BIN\nFCM: NON-DROP FRAME\n\n"
                            "001  A001C001 V     C        05:00:00:20 05:00:01:20 01:00:00:00 01:00:01:00\n"
                            "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n";

    pellix::test::ModalScript script;
    f.manager->importFrom(f.write(QStringLiteral("there.edl"), list));
    ASSERT_EQ(f.receiver.clipLists.size(), 1);
    QList<LazyClipPtr> const there = f.receiver.clipLists.last();
    ASSERT_TRUE(everyBinClipLoaded(there, true));
    QString const expected = binTimecodes(there, true);
    EXPECT_EQ(expected.section(' ', 0, 0), QStringLiteral("05:00:00:20"));
    QString const expectedAbsolute = binTimecodes(there, false);
    QString const thereStem = f.tree.path(QStringLiteral("there"));
    ASSERT_EQ(save(binProject(there), thereStem + QStringLiteral(".plx")), QStringList());

    QString const moved = f.tree.path(QStringLiteral("moved"));
    ASSERT_TRUE(QDir().rename(f.tree.path(QStringLiteral("media")), moved));
    script.answer(QStringLiteral("Import"), QStringLiteral("OK"));
    f.manager->importFrom(f.write(QStringLiteral("away.edl"), list));
    ASSERT_EQ(f.receiver.clipLists.size(), 2);
    QList<LazyClipPtr> const away = f.receiver.clipLists.last();
    ASSERT_TRUE(everyBinClipLoaded(away, false));
    EXPECT_EQ(binTimecodes(away, false), expectedAbsolute);
    QString const awayStem = f.tree.path(QStringLiteral("away"));
    ASSERT_EQ(save(binProject(away), awayStem + QStringLiteral(".plx")), QStringList());
    // Opened and let go: the entry holds the clip's state as bytes until the next load.
    for (LazyClipPtr const& entry : away) {
        ASSERT_TRUE(entry->releaseClipKeepingState());
        ASSERT_FALSE(entry->isClipLoaded());
    }
    QString const releasedStem = f.tree.path(QStringLiteral("released"));
    ASSERT_EQ(save(binProject(away), releasedStem + QStringLiteral(".plx")), QStringList());
    EXPECT_EQ(binTimecodes(away, false), expectedAbsolute);

    auto const child = pellix::test::runCaseInFreshProcess(
        kBinChildVariable,
        QStringLiteral("OfflineSourceTimecode.ChildReadsTheBinClipsOfEachProjectWithoutItsMedia"),
        {{QString::fromLatin1(kSourceStemsVariable),
          QStringList{thereStem, awayStem, releasedStem}.join(QLatin1Char('|'))}});
    ASSERT_TRUE(child.finished);
    ASSERT_EQ(child.exitCode, 0) << child.output.toStdString();
    ASSERT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();
    for (QString const& stem : {thereStem, awayStem, releasedStem}) {
        for (QString const& viewer :
             {stem + QStringLiteral(".viewer"), stem + QStringLiteral(".again.viewer")}) {
            SCOPED_TRACE(viewer.toStdString());
            QString const shown = QString::fromUtf8(pellix::test::readFileBytes(viewer));
            // Both kinds for the clip saved with its media there, the absolute one (the only one a list
            // gives) for the one imported without.
            if (stem == thereStem) {
                EXPECT_EQ(shown, expected);
            } else {
                EXPECT_EQ(shown.section(' ', 0, 0), expectedAbsolute);
            }
        }
    }
}

// Clip items whose range no timeline holds are named at the import and left out; the rest saves, and the
// project reads back with every edit and no word of a bad range.
TEST(ImportedProjectOffline, ItemsWhoseRangeNoTimelineHoldsAreNamedAndTheRestReopens)
{
    if (std::getenv(kSourceChildVariable) || std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    ImportFixture f;
    QString const clip = f.makeClip(1, 10 * 3600 * 24, 24, 80);
    QByteArray list = pellix::test::interchangeFixture(QStringLiteral("item-ranges-out-of-order.xml"));
    list.replace("@CLIP@", QUrl::toPercentEncoding(clip, "/"));
    pellix::test::ModalScript script;
    script.answer(QStringLiteral("Import"), QStringLiteral("OK"));
    f.manager->importFrom(f.write(QStringLiteral("scene.xml"), list));
    ASSERT_TRUE(script.done());
    QString const said = script.seen()[0].text;
    EXPECT_TRUE(
        said.contains(QStringLiteral("Clip item clipitem-2 (A001_C001_0101AB): its range (start 10, end 5, "
                                     "in 20, out 10) is not one a timeline can hold")))
        << said.toStdString();
    EXPECT_TRUE(
        said.contains(QStringLiteral("Clip item clipitem-3 (A001_C001_0101AB): its range (start -5, end "
                                     "1099511627776, in -100, out 4611686018427387904)")))
        << said.toStdString();
    LazyClipPtr const imported = importedSequence(f.receiver);
    ASSERT_TRUE(imported);
    std::vector<EditView> const edits = editsOf(*imported->toSequenceClip()->getSequence());
    std::vector<EditView> const expected{
        {0, 0, 24, QStringLiteral("A001_C001_0101AB"), 12, 35, 0, "24.000"},
        {0, 24, 24, QStringLiteral("A001_C001_0101AB"), 40, 63, 0, "24.000"}};
    ASSERT_EQ(edits, expected);

    QString const file = f.tree.path(QStringLiteral("Scene.plx"));
    ASSERT_EQ(save(projectOf(imported), file), QStringList());
    auto const reopened = openProject(file);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(editsOf(*reopened->getSequence()), expected);
}

// Every sequence an import gave, in the document's bin or standing alone.
std::vector<LazyClipPtr> importedSequences(Receiver const& receiver)
{
    std::vector<LazyClipPtr> sequences;
    if (receiver.clipLists.isEmpty())
        return sequences;
    for (LazyClipPtr const& item : receiver.clipLists.last()) {
        if (auto const bin = item->toBinClip()) {
            for (LazyClipPtr const& child : bin->getContents())
                if (child && child->toSequenceClip())
                    sequences.push_back(child);
        } else if (item->toSequenceClip()) {
            sequences.push_back(item);
        }
    }
    return sequences;
}

// What an xmeml says of each file it defines, and which file each sequence's items name.
struct XmemlFiles
{
    struct Definition
    {
        QString timecode;
        long duration;
        QString channels;
        QString pathurl;
        QString size;
    };
    std::map<QString, Definition> definitions;
    std::vector<std::set<QString>> used; // per sequence
};

XmemlFiles xmemlFiles(QString const& path)
{
    XmemlFiles files;
    QDomDocument const doc = pellix::test::parseDocumentFile(path);
    for (QDomElement const& file : pellix::test::elementsNamed(doc, QStringLiteral("file"))) {
        if (!file.hasChildNodes())
            continue;
        EXPECT_EQ(files.definitions.count(file.attribute("id")), 0u)
            << "defined twice: " << file.attribute("id").toStdString();
        QDomElement const audio = file.firstChildElement("media").firstChildElement("audio");
        QDomElement const picture =
            file.firstChildElement("media").firstChildElement("video").firstChildElement(
                "samplecharacteristics");
        files.definitions[file.attribute("id")] = {
            file.firstChildElement("timecode").firstChildElement("string").text(),
            file.firstChildElement("duration").text().toLong(),
            audio.firstChildElement("channelcount").text(), file.firstChildElement("pathurl").text(),
            picture.firstChildElement("width").text() + "x" + picture.firstChildElement("height").text()};
    }
    for (QDomElement sequence = doc.documentElement().firstChildElement("sequence"); !sequence.isNull();
         sequence = sequence.nextSiblingElement("sequence")) {
        std::set<QString> ids;
        QDomNodeList const items = sequence.elementsByTagName("clipitem");
        for (int i = 0; i < items.size(); ++i)
            ids.insert(items.at(i).toElement().firstChildElement("file").attribute("id"));
        files.used.push_back(ids);
    }
    return files;
}

// Imports the fixture with its media away, the import's "media not found" answered with OK.
void importAway(ImportFixture& f, pellix::test::ModalScript& script, QString const& fixture)
{
    script.answer(QStringLiteral("Import"), QStringLiteral("OK"));
    f.manager->importFrom(f.write(fixture, pellix::test::interchangeFixture(fixture)));
}

// Two sequences, each with an offline take of one clip name and another start, its picture and sound
// linked: the xmeml written of them names two files, one per take, with its time code, the length of its
// furthest edit and the channels its sound plays; so again after the project is saved and reopened, and
// read back, each take keeps its time codes.
TEST(ImportedProjectOffline, OfflineTakesOfOneNameAreOneFileEach)
{
    if (std::getenv(kSourceChildVariable) || std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    ImportFixture f;
    pellix::test::ModalScript script;
    importAway(f, script, QStringLiteral("two-takes-of-one-name-offline.xml"));
    std::vector<LazyClipPtr> const sequences = importedSequences(f.receiver);
    ASSERT_EQ(sequences.size(), 2u);
    for (LazyClipPtr const& sequence : sequences)
        ASSERT_TRUE(everyClipLoaded(*sequence->toSequenceClip()->getSequence(), false));
    auto const check = [&](QString const& xmlPath) {
        SCOPED_TRACE(xmlPath.toStdString());
        XmemlFiles const files = xmemlFiles(xmlPath);
        ASSERT_EQ(files.definitions.size(), 2u) << pellix::test::readFileBytes(xmlPath).toStdString();
        ASSERT_EQ(files.used.size(), 2u);
        ASSERT_EQ(files.used[0].size(), 1u);
        ASSERT_EQ(files.used[1].size(), 1u);
        QString const first = *files.used[0].begin();
        QString const second = *files.used[1].begin();
        ASSERT_NE(first, second);
        ASSERT_TRUE(files.definitions.count(first) && files.definitions.count(second));
        XmemlFiles::Definition const& one = files.definitions.at(first);
        XmemlFiles::Definition const& two = files.definitions.at(second);
        EXPECT_EQ(one.timecode, QStringLiteral("01:00:00:00"));
        EXPECT_EQ(two.timecode, QStringLiteral("02:00:00:00"));
        EXPECT_GE(one.duration, 60);
        EXPECT_GE(two.duration, 34);
        EXPECT_EQ(one.channels, QStringLiteral("2"));
        // The list's picture size, not an unknown one.
        EXPECT_EQ(one.size, QStringLiteral("1920x1080"));
        EXPECT_EQ(two.size, QStringLiteral("1920x1080"));
        EXPECT_EQ(two.channels, QStringLiteral("1"));
        EXPECT_TRUE(one.pathurl.endsWith("/Volumes/CARD_E001/E001_C030_0101AB.VDF/E001_C030_0101AB_001.K7Q"))
            << one.pathurl.toStdString();
        EXPECT_TRUE(
            two.pathurl.endsWith("/Volumes/CARD_E001_B/E001_C030_0101AB.VDF/E001_C030_0101AB_001.K7Q"))
            << two.pathurl.toStdString();
    };
    auto const timelinesOf = [](std::vector<LazyClipPtr> const& items) {
        QList<boost::shared_ptr<TIMELINE::TimeLine_Core>> timelines;
        for (LazyClipPtr const& item : items)
            timelines << item->toSequenceClip()->getSequence();
        return timelines;
    };
    QString const written = f.tree.path(QStringLiteral("written.xml"));
    {
        fileexport::XMLFileExporter xml(timelinesOf(sequences), {});
        ASSERT_TRUE(xml.save(written)) << xml.refusal().toStdString();
    }
    check(written);
    QStringList edls;
    for (auto const& timeline : timelinesOf(sequences)) {
        QString const stem = f.tree.path(QStringLiteral("take%1").arg(edls.size()));
        writeLists(timeline, stem);
        edls << listsAt(stem).edl.join(' ');
        // The fcpxml asset is as long as the furthest edit of its take too.
        QStringList const durations =
            matches(QString::fromUtf8(pellix::test::readFileBytes(stem + QStringLiteral(".fcpxml"))),
                    QStringLiteral("<asset [^>]*?\\bduration=\"(\\d+)/(\\d+)s\""));
        ASSERT_EQ(durations.size(), 2);
        QString const fcpxml =
            QString::fromUtf8(pellix::test::readFileBytes(stem + QStringLiteral(".fcpxml")));
        EXPECT_EQ(matches(fcpxml, QStringLiteral("<format [^>]*?\\bwidth=\"([^\"]*)\"")),
                  QStringList{"1920"});
        EXPECT_EQ(matches(fcpxml, QStringLiteral("<format [^>]*?\\bheight=\"([^\"]*)\"")),
                  QStringList{"1080"});
        EXPECT_GE(durations[0].toLongLong() * 24 / durations[1].toLongLong(), edls.size() == 1 ? 60 : 34);
    }

    // Saved and reopened, the media still away.
    LazyClipPtr const root = ZarnProject::ProjectClipAccess::wrap(
        ZarnProject::ProjectClipAccess::makeBin(QStringLiteral("Project")), 0);
    for (LazyClipPtr const& sequence : sequences) {
        root->toBinClip()->appendClip(sequence);
        sequence->setParent(root);
    }
    QString const project = f.tree.path(QStringLiteral("Takes.plx"));
    ASSERT_EQ(save(root, project), QStringList());
    ZarnProject::ProjectLoader loader;
    loader.loadZip(project);
    ASSERT_TRUE(loader.getProjectRoot());
    std::vector<LazyClipPtr> reopened;
    for (LazyClipPtr const& child : loader.getProjectRoot()->toBinClip()->getContents())
        reopened.push_back(child);
    ASSERT_EQ(reopened.size(), 2u);
    QString const again = f.tree.path(QStringLiteral("again.xml"));
    {
        fileexport::XMLFileExporter xml(timelinesOf(reopened), {});
        ASSERT_TRUE(xml.save(again)) << xml.refusal().toStdString();
    }
    check(again);

    // Read back, each take counts from its own time code.
    script.answer(QStringLiteral("Import"), QStringLiteral("OK"));
    f.manager->importFrom(again);
    std::vector<LazyClipPtr> const back = importedSequences(f.receiver);
    ASSERT_EQ(back.size(), 2u);
    QStringList backEdls;
    for (auto const& timeline : timelinesOf(back)) {
        QString const stem = f.tree.path(QStringLiteral("back%1").arg(backEdls.size()));
        writeLists(timeline, stem);
        backEdls << listsAt(stem).edl.join(' ');
    }
    EXPECT_EQ(backEdls, edls);
    EXPECT_TRUE(edls.value(1).startsWith(QStringLiteral("02:00:00:10"))) << edls.join(" | ").toStdString();
}

// What an fcpxml says of each asset the clips of its sequence name, in the order they name them: start,
// length in frames, picture size, sound channels and where it is.
QStringList fcpxmlAssetsInUse(QString const& path)
{
    QDomDocument const doc = pellix::test::parseDocumentFile(path);
    std::map<QString, QString> formats;
    for (QDomElement const& format : pellix::test::elementsNamed(doc, QStringLiteral("format")))
        formats[format.attribute("id")] = format.attribute("width") + "x" + format.attribute("height");
    auto const frames = [](QString time) {
        QStringList const parts = time.remove(QLatin1Char('s')).split(QLatin1Char('/'));
        std::int64_t const den = parts.size() > 1 ? parts.value(1).toLongLong() : 1;
        return den ? parts.value(0).toLongLong() * 24 / den : -1;
    };
    std::map<QString, QString> assets;
    for (QDomElement const& asset : pellix::test::elementsNamed(doc, QStringLiteral("asset"))) {
        TimeCode start;
        start.setFromFrameNum(24.0f, std::int32_t(frames(asset.attribute("start"))));
        assets[asset.attribute("id")] = QStringLiteral("%1 %2 %3 %4ch %5")
                                            .arg(start.toString())
                                            .arg(frames(asset.attribute("duration")))
                                            .arg(formats[asset.attribute("format")],
                                                 asset.attribute("audioChannels", QStringLiteral("0")),
                                                 QUrl(asset.attribute("src")).path());
    }
    QStringList used;
    for (QDomElement const& video : pellix::test::elementsNamed(doc, QStringLiteral("video")))
        used << assets[video.attribute("ref")];
    return used;
}

// One sequence holding two clips of one name from two cards, the media away: our fcpxml of it names two
// assets, each with its own start, length, size, channels and the path the list gave; read back, and
// after a save and reopen, each clip keeps its source time codes.
TEST(ImportedProjectOffline, OfflineClipsOfOneNameFromTwoCardsAreTwoAssets)
{
    if (std::getenv(kSourceChildVariable) || std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    ImportFixture f;
    pellix::test::ModalScript script;
    importAway(f, script, QStringLiteral("one-name-two-cards-offline.xml"));
    LazyClipPtr const imported = importedSequence(f.receiver);
    ASSERT_TRUE(imported);
    auto const timeline = imported->toSequenceClip()->getSequence();
    ASSERT_TRUE(everyClipLoaded(*timeline, false));
    QString const stem = f.tree.path(QStringLiteral("cards"));
    writeLists(timeline, stem);
    QStringList const edl = listsAt(stem).edl;
    ASSERT_EQ(edl, (QStringList{"10:00:00:00", "10:00:00:23", "14:00:00:10", "14:00:01:09"}));
    QString const fcpxml = stem + QStringLiteral(".fcpxml");
    EXPECT_EQ(pellix::test::xmllintErrors(fcpxml), QString());
    QStringList const assets{
        "10:00:00:00 24 4096x2160 4ch /Volumes/CARD_E001/E001_C030_0101AB.VDF/E001_C030_0101AB_001.K7Q",
        "14:00:00:00 34 1920x1080 0ch /Volumes/CARD_E001_B/E001_C030_0101AB.VDF/E001_C030_0101AB_001.K7Q"};
    EXPECT_EQ(fcpxmlAssetsInUse(fcpxml), assets) << pellix::test::readFileBytes(fcpxml).toStdString();

    // Read back, the media still away: the same source time codes.
    script.answer(QStringLiteral("Import"), QStringLiteral("OK"));
    f.manager->importFrom(fcpxml);
    LazyClipPtr const back = importedSequence(f.receiver);
    ASSERT_TRUE(back && back != imported);
    writeLists(back->toSequenceClip()->getSequence(), stem + QStringLiteral(".back"));
    EXPECT_EQ(listsAt(stem + QStringLiteral(".back")).edl, edl);

    // Saved and reopened: the same assets and time codes again.
    for (LazyClipPtr const& sequence : {imported, back}) {
        QString const project = f.tree.path(QStringLiteral("Cards%1.plx").arg(sequence == back));
        ASSERT_EQ(save(projectOf(sequence), project), QStringList());
        auto const reopened = openProject(project);
        ASSERT_TRUE(reopened);
        QString const again = project + QStringLiteral(".lists");
        writeLists(reopened->getSequence(), again);
        EXPECT_EQ(listsAt(again).edl, edl) << project.toStdString();
        EXPECT_EQ(fcpxmlAssetsInUse(again + QStringLiteral(".fcpxml")), assets) << project.toStdString();
    }
}

// A 29.97 list of drop-frame sources whose clip is away: the xmeml written names the clip's first frame by
// its drop-frame label and says DF, and read back (also from a saved project) gives the same EDL.
TEST(ImportedProjectOffline, DropFrameSourcesAwayAreLabelledDropFrame)
{
    if (std::getenv(kSourceChildVariable) || std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    ImportFixture f;
    f.settings().fps = 4; // 29.97: no clip is there to give its rate
    f.settings().tcSourceOut = 1;
    pellix::test::ModalScript script;
    script.answer(QStringLiteral("Import"), QStringLiteral("OK"));
    f.manager->importFrom(f.write(QStringLiteral("df.edl"),
                                  pellix::test::interchangeFixture(QStringLiteral("drop-frame.edl"))));
    ASSERT_EQ(f.receiver.sequences.size(), 1);
    auto const timeline = f.receiver.sequences[0];
    ASSERT_TRUE(everyClipLoaded(*timeline, false));
    QString const stem = f.tree.path(QStringLiteral("df"));
    writeLists(timeline, stem);
    QStringList const edl = listsAt(stem).edl;
    ASSERT_FALSE(edl.isEmpty());
    QDomDocument const doc = pellix::test::parseDocumentFile(stem + QStringLiteral(".xml"));
    QStringList labels;
    for (QDomElement const& file : pellix::test::elementsNamed(doc, QStringLiteral("file")))
        if (file.hasChildNodes())
            labels << file.firstChildElement("timecode").firstChildElement("string").text() +
                          QLatin1Char(' ') +
                          file.firstChildElement("timecode").firstChildElement("displayformat").text();
    // The non-drop event counts from its own non-drop label.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("01:11:00;02 DF"), QStringLiteral("01:11:00:02 NDF")}));

    // Read back with the clip still away, from the list and from a project saved of it.
    script.answer(QStringLiteral("Import"), QStringLiteral("OK"));
    f.manager->importFrom(stem + QStringLiteral(".xml"));
    LazyClipPtr const back = importedSequence(f.receiver);
    ASSERT_TRUE(back);
    writeLists(back->toSequenceClip()->getSequence(), stem + QStringLiteral(".back"));
    EXPECT_EQ(listsAt(stem + QStringLiteral(".back")).edl, edl);
    QString const project = f.tree.path(QStringLiteral("DF.plx"));
    ASSERT_EQ(save(projectOf(back), project), QStringList());
    auto const reopened = openProject(project);
    ASSERT_TRUE(reopened);
    writeLists(reopened->getSequence(), stem + QStringLiteral(".reopened"));
    EXPECT_EQ(listsAt(stem + QStringLiteral(".reopened")).edl, edl);
    EXPECT_EQ(listsAt(stem + QStringLiteral(".reopened")).xmeml,
              (QStringList{QStringLiteral("01:11:00;02"), QStringLiteral("01:11:00:02")}));
}

// One line of each slug's edit, as the child compares them with the parent's.
QStringList editLines(TIMELINE::TimeLine_Core const& timeline)
{
    QStringList lines;
    for (EditView const& edit : editsOf(timeline)) {
        std::ostringstream text;
        text << edit;
        lines << QString::fromStdString(text.str());
    }
    return lines;
}

char const* const kEditsVariable = "PELLIX_OFFLINE_PROJECT_EDITS";

// The child's half: the picture and sound of two camera clips, opened with their card moved, then relinked
// to where the card went; every slug keeps its place and range, the sound on every track.
TEST(ImportedProjectOffline, ChildRelinksTheCameraSoundOfTwoClips)
{
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "run by CameraSoundOnEveryTrackKeepsItsRangeThroughARelink";
    app();
    QString const file = QString::fromLocal8Bit(std::getenv(kProjectVariable));
    QString const media = QString::fromLocal8Bit(std::getenv(kMediaVariable));
    QStringList const edits = QString::fromUtf8(std::getenv(kEditsVariable)).split(QLatin1Char('\n'));

    ZarnProject::RelinkItemList items;
    auto const reopened = openProject(file, &items);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(everyClipLoaded(*reopened->getSequence(), false));
    EXPECT_EQ(editLines(*reopened->getSequence()), edits);

    relinkFrom(items, media);
    EXPECT_TRUE(everyClipLoaded(*reopened->getSequence(), true));
    EXPECT_EQ(editLines(*reopened->getSequence()), edits);

    // Saved relinked and read again: the same cut, online.
    auto const relinked = savedAndReread(reopened, file + QStringLiteral(".relinked.plx"));
    ASSERT_TRUE(relinked);
    EXPECT_TRUE(everyClipLoaded(*relinked->getSequence(), true));
    EXPECT_EQ(editLines(*relinked->getSequence()), edits);
}

// An xmeml of two camera clips, their picture on one track and their own sound on three, imported and
// saved; the card moved; the project opened in a fresh process and relinked to the moved card.
TEST(ImportedProjectOffline, CameraSoundOnEveryTrackKeepsItsRangeThroughARelink)
{
    if (std::getenv(kSourceChildVariable) || std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    ImportFixture f;
    QByteArray list = pellix::test::interchangeFixture(QStringLiteral("two-clips-picture-and-sound.xml"));
    for (unsigned clip : {1u, 2u})
        list.replace(QByteArray("@CLIP") + QByteArray::number(clip) + "@",
                     QUrl::toPercentEncoding(f.makeClip(clip, 10 * 3600 * 24, 24, 300, 1, true), "/"));
    pellix::test::ModalScript script;
    script.answer(QStringLiteral("Import"), QStringLiteral("OK"));
    f.manager->importFrom(f.write(QStringLiteral("scene.xml"), list));
    LazyClipPtr const imported = importedSequence(f.receiver);
    ASSERT_TRUE(imported && imported->toSequenceClip());
    auto const timeline = imported->toSequenceClip()->getSequence();
    ASSERT_TRUE(everyClipLoaded(*timeline, true));
    std::vector<EditView> const expected{
        {0, 0, 150, QStringLiteral("A001_C001_0101AB"), 10, 159, 0, "24.000"},
        {0, 150, 120, QStringLiteral("A001_C002_0101AB"), 30, 149, 0, "24.000"},
        {1, 0, 150, QStringLiteral("A001_C001_0101AB_ch1"), 10, 159, 1, "24.000"},
        {1, 150, 120, QStringLiteral("A001_C002_0101AB_ch1"), 30, 149, 1, "24.000"},
        {2, 0, 150, QStringLiteral("A001_C001_0101AB_ch2"), 10, 159, 2, "24.000"},
        {2, 150, 120, QStringLiteral("A001_C002_0101AB_ch2"), 30, 149, 2, "24.000"},
        {3, 200, 60, QStringLiteral("A001_C002_0101AB_ch1"), 80, 139, 1, "24.000"}};
    ASSERT_EQ(editsOf(*timeline), expected);

    QString const file = f.tree.path(QStringLiteral("Scene.plx"));
    ASSERT_EQ(save(projectOf(imported), file), QStringList());
    QString const moved = f.tree.path(QStringLiteral("moved"));
    ASSERT_TRUE(QDir().rename(f.tree.path(QStringLiteral("media")), moved));

    auto const child = pellix::test::runCaseInFreshProcess(
        kChildVariable, QStringLiteral("ImportedProjectOffline.ChildRelinksTheCameraSoundOfTwoClips"),
        {{QString::fromLatin1(kProjectVariable), file},
         {QString::fromLatin1(kMediaVariable), moved},
         {QString::fromLatin1(kEditsVariable), editLines(*timeline).join(QLatin1Char('\n'))}});
    ASSERT_TRUE(child.finished);
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
    EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();
}

} // namespace

namespace {

char const* const kSameListChild = "PELLIX_SAME_LIST_CHILD";
char const* const kSameListProject = "PELLIX_SAME_LIST_PROJECT";
char const* const kSameListStem = "PELLIX_SAME_LIST_STEM";

// The fcpxml and xmeml of the timeline at `stem`.fcpxml and `stem`.xml.
void writeDocuments(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline, QString const& stem)
{
    fileexport::XMLFileExporter xml({timeline}, {});
    EXPECT_TRUE(xml.save(stem + QStringLiteral(".xml"))) << xml.refusal().toStdString();
    fileexport::FcpXmlFileExporter fcpxml;
    fcpxml.setSequence(timeline);
    EXPECT_TRUE(fcpxml.save(stem + QStringLiteral(".fcpxml")));
}

// A list, the clips it cuts (at `fps` over `denominator`, with sound or not) and any sound file it names.
// Each cuts less of its media than there is, so a writer that counts the edits in place of the media shows.
struct SameListCase
{
    char const* name;
    char const* fixture;
    std::vector<unsigned> clips;
    unsigned fps;
    unsigned denominator;
    bool sound;
    bool wav;
};

void PrintTo(SameListCase const& c, std::ostream* os)
{
    *os << c.name;
}

class SameListWhateverMediaIsOnline : public ::testing::TestWithParam<SameListCase>
{
};

} // namespace

// The child's half: the project opened in a fresh process writes its fcpxml at the given path, its media
// there or away as the parent says.
TEST(SameListWhateverMediaIsOnlineChild, WritesTheListOfTheProject)
{
    if (!std::getenv(kSameListChild))
        GTEST_SKIP() << "run by SameListWhateverMediaIsOnline";
    app();
    QString const file = QString::fromLocal8Bit(std::getenv(kSameListProject));
    QString const stem = QString::fromLocal8Bit(std::getenv(kSameListStem));
    bool const there = QString::fromLatin1(std::getenv(kSameListChild)) == QLatin1String("there");
    auto const opened = openProject(file);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(everyClipLoaded(*opened->getSequence(), there));
    writeDocuments(opened->getSequence(), stem);
}

TEST_P(SameListWhateverMediaIsOnline, TheFcpxmlOfAProjectIsTheSameWithItsMediaAway)
{
    if (std::getenv(kSameListChild))
        GTEST_SKIP() << "the parent's case";
    SameListCase const& c = GetParam();
    ImportFixture f;
    QString clip;
    for (unsigned number : c.clips)
        clip = f.makeClip(number, 10 * 3600 * std::int64_t((c.fps + c.denominator / 2) / c.denominator), c.fps,
                          80, c.denominator, c.sound);
    QByteArray list = pellix::test::interchangeFixture(QString::fromLatin1(c.fixture));
    if (c.wav) {
        QString const sound = f.write(QStringLiteral("media/Sound Roll 1/S012_T003_001.wav"),
                                      pellix::test::WavFileBuilder()
                                          .fmt(1, 2, 48000, 16)
                                          .data(pellix::test::WavFileBuilder::samples(48000 * 8, 2, 2))
                                          .bytes());
        list.replace("@CLIP@", QUrl::toPercentEncoding(clip, "/"));
        list.replace("@SOUND@", QUrl::toPercentEncoding(sound, "/"));
    }
    f.manager->importFrom(f.write(QStringLiteral("list/") + QString::fromLatin1(c.fixture), list));
    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline;
    if (!f.receiver.sequences.isEmpty())
        timeline = f.receiver.sequences.back();
    else if (!f.receiver.clipLists.isEmpty()) {
        LazyClipPtr item = f.receiver.clipLists.back().value(0);
        // An fcpxml's project comes in its event's bin.
        if (item && item->toBinClip())
            item = item->toBinClip()->getContents().value(0);
        if (item && item->toSequenceClip())
            timeline = item->toSequenceClip()->getSequence();
    }
    ASSERT_TRUE(timeline);
    ASSERT_TRUE(everyClipLoaded(*timeline, true));
    QString const file = f.tree.path(QStringLiteral("Cut.plx"));
    ASSERT_EQ(save(projectOf(ZarnProject::ProjectClipAccess::wrap(
                       boost::make_shared<TOVA::SequenceClip>(timeline), 0)),
                   file),
              QStringList());

    auto const written = [&](char const* media) {
        QString const stem = f.tree.path(QString::fromLatin1(media));
        auto const child = pellix::test::runCaseInFreshProcess(
            kSameListChild, QStringLiteral("SameListWhateverMediaIsOnlineChild.WritesTheListOfTheProject"),
            {{QString::fromLatin1(kSameListChild), QString::fromLatin1(media)},
             {QString::fromLatin1(kSameListProject), file},
             {QString::fromLatin1(kSameListStem), stem}});
        EXPECT_TRUE(child.finished);
        EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
        EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();
        return pellix::test::readFileBytes(stem + QStringLiteral(".fcpxml")).toStdString();
    };
    // The xmeml's sequence format, as "width x height".
    auto const xmemlFormat = [&](char const* media) {
        QDomDocument const doc = pellix::test::parseDocumentFile(f.tree.path(QString::fromLatin1(media)) +
                                                                 QStringLiteral(".xml"));
        QDomElement const sample = pellix::test::elementsNamed(doc, QStringLiteral("sequence"))
                                       .value(0)
                                       .firstChildElement(QStringLiteral("media"))
                                       .firstChildElement(QStringLiteral("video"))
                                       .firstChildElement(QStringLiteral("format"))
                                       .firstChildElement(QStringLiteral("samplecharacteristics"));
        return pellix::test::textOf(sample, QStringLiteral("width")) + QStringLiteral(" x ") +
               pellix::test::textOf(sample, QStringLiteral("height"));
    };
    std::string const there = written("there");
    // The card is unmounted: its folder is somewhere else now.
    ASSERT_TRUE(QDir().rename(f.tree.path(QStringLiteral("media")), f.tree.path(QStringLiteral("moved"))));
    EXPECT_EQ(written("away"), there);
    EXPECT_NE(there, std::string());
    EXPECT_EQ(xmemlFormat("away"), xmemlFormat("there"));
    EXPECT_EQ(xmemlFormat("there"), QStringLiteral("64 x 32"));
}

INSTANTIATE_TEST_SUITE_P(
    EveryList, SameListWhateverMediaIsOnline,
    ::testing::Values(SameListCase{"xmeml_picture_and_wav_sound_24", "picture-and-two-sound-tracks.xml", {1}, 24,
                                   1, false, true},
                      SameListCase{"edl_camera_sound_24", "picture-and-sound.edl", {1, 2, 3}, 24, 1, true, false},
                      SameListCase{"edl_25", "frames-25.edl", {1, 2}, 25, 1, true, false}),
    [](::testing::TestParamInfo<SameListCase> const& info) { return std::string(info.param.name); });
