// Edit lists imported while part of their media is away: each gives the cut the same list gives with its
// media there, offline, through a save, a reopening in a fresh process with the media moved, the lists
// written of it and a relink.
#include "InterchangeUiTestSupport.h"

#include "clip/kinds/BinClip.h"
#include "interchange/CameraClipName.h"
#include "interchange/EDLFileExporter.h"
#include "interchange/FcpXmlFileExporter.h"
#include "interchange/XMLFileExporter.h"
#include "project/ProjectClipAccess.h"
#include "project/ProjectLoader.h"
#include "project/ProjectSaver.h"
#include "project/RelinkItemFactory.h"
#include "support/ChildRun.h"
#include "support/ModalScript.h"
#include "support/RelinkerAnswer.h"
#include "tests/audio/WavFileBuilder.h"
#include "tests/interchange/ExportTestSupport.h"
#include "timeline/SequenceClip.h"

#include <QSet>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace interchangeui;
using pellix::test::ModalScript;
using ZarnProject::LazyClipPtr;

namespace mediaaway {

char const* const kChildVariable = "PELLIX_MEDIA_AWAY_CHILD";
char const* const kProjectVariable = "PELLIX_MEDIA_AWAY_PROJECT";
char const* const kMediaVariable = "PELLIX_MEDIA_AWAY_MEDIA";
char const* const kOfflineVariable = "PELLIX_MEDIA_AWAY_OFFLINE";
char const* const kOnlineVariable = "PELLIX_MEDIA_AWAY_ONLINE";
char const* const kLinkedVariable = "PELLIX_MEDIA_AWAY_LINKED";

// Every slug with a clip, one line each: track, place, length, clip name, points and (sound) channels.
// Without `otherNames`, a picture clip whose name is no camera clip's shows "*": the lists written name it
// by their own rules.
QStringList cutOf(TIMELINE::TimeLine_Core const& timeline, bool otherNames = true)
{
    QStringList lines;
    int index = 0;
    for (TIMELINE::TrackPtr const& track : timeline.getTracks()) {
        for (TIMELINE::SlugPtr const& slug : track->getSlugs()) {
            auto const clip = slug->getClip();
            if (!clip)
                continue;
            bool const sound = clip->getClipType() == 4;
            lines << QStringLiteral("%1: %2+%3 %4 %5..%6 mask %7")
                         .arg(index)
                         .arg(slug->Start())
                         .arg(slug->Duration())
                         .arg(otherNames || sound || !import::cameraClipNameAtStart(clip->name()).isEmpty()
                                  ? clip->name()
                                  : QStringLiteral("*"))
                         .arg(clip->getIn())
                         .arg(clip->getOut())
                         .arg(sound ? ZarnProject::ProjectClipAccess::audioMask(*clip) : 0);
        }
        ++index;
    }
    return lines;
}

// How many of the timeline's clips are there (loaded), and how many are not.
std::pair<int, int> loadedOf(TIMELINE::TimeLine_Core const& timeline)
{
    std::pair<int, int> counts{0, 0};
    for (TIMELINE::TrackPtr const& track : timeline.getTracks())
        for (TIMELINE::SlugPtr const& slug : track->getSlugs())
            if (auto const clip = slug->getClip())
                ++(clip->is_loaded() ? counts.first : counts.second);
    return counts;
}

// The camera files whose sound a slug of the timeline plays that the xmeml or the fcpxml written of it says
// hold none, each named with the list that says so.
QStringList soundlessFiles(TIMELINE::TimeLine_Core const& timeline, QString const& xmlPath,
                           QString const& fcpxmlPath)
{
    QSet<QString> played;
    for (TIMELINE::TrackPtr const& track : timeline.getTracks())
        for (TIMELINE::SlugPtr const& slug : track->getSlugs())
            if (auto const clip = slug->getClip();
                clip && clip->getClipType() == 4 &&
                clip->path().endsWith(QLatin1String(".K7Q"), Qt::CaseInsensitive))
                played.insert(clip->path());
    QSet<QString> withSound;
    QDomDocument const xml = pellix::test::parseDocumentFile(xmlPath);
    for (QDomElement const& file : pellix::test::elementsNamed(xml, QStringLiteral("file"))) {
        QString const url = pellix::test::textOf(file, QStringLiteral("pathurl"));
        if (!file.firstChildElement(QStringLiteral("media"))
                 .firstChildElement(QStringLiteral("audio"))
                 .firstChildElement(QStringLiteral("channelcount"))
                 .isNull())
            withSound.insert(QUrl(url).path());
    }
    QSet<QString> assetsWithSound;
    QDomDocument const fcpxml = pellix::test::parseDocumentFile(fcpxmlPath);
    for (QDomElement const& asset : pellix::test::elementsNamed(fcpxml, QStringLiteral("asset")))
        if (asset.attribute(QStringLiteral("hasAudio")) == QLatin1String("1"))
            assetsWithSound.insert(QUrl(asset.attribute(QStringLiteral("src"))).path());
    QStringList soundless;
    for (QString const& path : played) {
        if (!withSound.contains(path))
            soundless << QStringLiteral("xmeml: ") + path;
        if (!assetsWithSound.contains(path))
            soundless << QStringLiteral("fcpxml: ") + path;
    }
    soundless.sort();
    return soundless;
}

// The timeline an import of `path` gives (the last one received), with the closing message it showed.
SequencePtr importList(ImportFixture& f, QString const& path, QString* message = nullptr)
{
    ModalScript script;
    script.then([message](QWidget* dialog) {
        QAbstractButton* const ok = pellix::test::findButton(dialog, QStringLiteral("OK"));
        if (dialog->windowTitle() != QLatin1String("Import") || !ok)
            return false;
        if (message)
            *message = pellix::test::dialogText(dialog);
        ok->click();
        return true;
    });
    int const before = int(f.receiver.sequences.size() + f.receiver.clipLists.size());
    f.manager->importFrom(path);
    if (int(f.receiver.sequences.size() + f.receiver.clipLists.size()) == before)
        return {};
    if (!f.receiver.clipLists.isEmpty() && f.receiver.sequences.size() <= before) {
        boost::shared_ptr<TOVA::Clip> item = f.receiver.clipLists.back().value(0)->getClip();
        // An fcpxml's project comes in its event's bin.
        if (auto const bin = boost::dynamic_pointer_cast<TOVA::BinClip>(item))
            item = bin->getContents().value(0) ? bin->getContents().value(0)->getClip() : nullptr;
        auto const clip = boost::dynamic_pointer_cast<TOVA::SequenceClip>(item);
        return clip ? clip->getSequence() : SequencePtr();
    }
    return f.receiver.sequences.back();
}

QString saveProject(SequencePtr const& timeline, QString const& file)
{
    LazyClipPtr const root = ZarnProject::ProjectClipAccess::wrap(
        ZarnProject::ProjectClipAccess::makeBin(QStringLiteral("Project")), 0);
    LazyClipPtr const sequence =
        ZarnProject::ProjectClipAccess::wrap(boost::make_shared<TOVA::SequenceClip>(timeline), 0);
    root->toBinClip()->appendClip(sequence);
    sequence->setParent(root);
    ZarnProject::ProjectSaver saver;
    saver.saveZip(file, root);
    return saver.getErrorMessages().join(QLatin1Char('\n'));
}

// One list and the clips it names: the cut with its media there and how many of its clips are there then,
// and the notes its import makes when the media is away, each once.
struct Case
{
    char const* name;
    char const* fixture;
    std::vector<unsigned> clips;
    QStringList cut;
    int linked;
    QStringList notes;
    // The rate the clips are made at.
    unsigned fps = 24;
};

std::vector<Case> const& cases()
{
    static std::vector<Case> const table{
        {"AA/V, V with A, B",
         "picture-and-sound-away.edl",
         {1, 2, 3},
         {"0: 0+48 A001_C001_0101AB 0..47 mask 0", "0: 48+24 A001_C002_0101AB 0..23 mask 0",
          "0: 72+24 A001_C003_0101AB 0..23 mask 0", "1: 0+48 A001_C001_0101AB_ch1 0..47 mask 1",
          "1: 48+24 A001_C002_0101AB_ch1 0..23 mask 1", "1: 72+24 A001_C003_0101AB_ch1 0..23 mask 1",
          "2: 0+48 A001_C001_0101AB_ch2 0..47 mask 2"},
         7,
         {"Event 001: A001_C001_0101AB is not on disk; it is offline.",
          "Event 002: A001_C002_0101AB is not on disk; it is offline.",
          "Event 004: A001_C003_0101AB is not on disk; it is offline."}},
        {"lower case, reels and names of no camera clip",
         "names-no-clip.edl",
         {1},
         {"0: 0+24 A001_C001_0101AB 0..23 mask 0", "0: 24+24 TAPE01 0..23 mask 0",
          "0: 48+12 A002_C00 0..11 mask 0", "0: 60+24 my clip 01.mov 0..23 mask 0",
          "1: 24+24 TAPE_ch1 0..23 mask 1", "2: 24+24 TAPE_ch2 0..23 mask 2"},
         1,
         {"Event 001: A001_C001_0101AB is not on disk; it is offline.",
          "Event 002: TAPE01 names no camera clip; it is offline.",
          "Event 003: A002_C00 names no camera clip; it is offline.",
          "Event 004: my clip 01.mov names no camera clip; it is offline."}},
        // A black leader from 23:59:58:00: the records after midnight follow it on the next day.
        {"record times across midnight",
         "midnight-leader.edl",
         {1, 2},
         {"0: 24+36 A001_C001_0101AB 0..35 mask 0", "0: 60+24 A001_C002_0101AB 0..23 mask 0",
          "0: 84+12 A001_C001_0101AB 36..47 mask 0"},
         3,
         {"Event 002: A001_C001_0101AB is not on disk; it is offline."}},
        // Numbers used again: each event line is an event, its dissolve's second line, speed line and
        // comments stay with it.
        {"repeated event numbers",
         "repeated-numbers.edl",
         {1, 2, 3},
         {"0: 0+24 A001_C001_0101AB 0..23 mask 0", "0: 24+12 A001_C002_0101AB 0..11 mask 0",
          "0: 36+12 A001_C001_0101AB 24..35 mask 0", "0: 48+12 A001_C003_0101AB 0..11 mask 0",
          "0: 60+12 A001_C003_0101AB 24..35 mask 0"},
         5,
         {"Event 001 (A001C001): the dissolve of 12 frames became a cut at its start, 01:00:01:12.",
          "Event 002 (A001_C003_0101AB): the speed of 48.0 frames per second was not applied; the event "
          "plays at the clip's own speed for its record length.",
          "Event 003: A001_C003_0101AB is not on disk; it is offline."}},
        // A speed change keeps its record length offline as with its clip there.
        {"speed change",
         "speed-away.edl",
         {1, 2, 3},
         {"0: 0+24 A001_C001_0101AB 0..23 mask 0", "0: 24+24 A001_C002_0101AB 12..35 mask 0",
          "0: 48+12 A001_C002_0101AB 0..11 mask 0", "0: 60+24 A001_C003_0101AB 0..23 mask 0"},
         4,
         {"Event 002 (A001_C002_0101AB): the speed of 48.0 frames per second was not applied; the event "
          "plays at the clip's own speed for its record length.",
          "Event 002: A001_C002_0101AB is not on disk; it is offline."}},
        // A freeze frame holds its record offline too, each frame counted from the clip's told start.
        {"freeze frame",
         "freeze-away.edl",
         {1, 2},
         {"0: 0+12 A001_C001_0101AB 0..11 mask 0", "0: 12+1 A001_C001_0101AB 5..5 mask 0",
          "0: 13+1 A001_C001_0101AB 5..5 mask 0", "0: 14+1 A001_C001_0101AB 5..5 mask 0",
          "0: 15+1 A001_C001_0101AB 5..5 mask 0", "0: 16+12 A001_C002_0101AB 0..11 mask 0"},
         6,
         {"Event 002 (A001_C001_0101AB): a freeze frame; its source in 10:00:00:05 is held for its 4 record "
          "frames as cuts of one frame each.",
          "Event 002: A001_C001_0101AB is not on disk; it is offline."}},
        // Each speed line speeds the reel it names, the outgoing clip of a dissolve or the incoming one.
        {"speed lines naming either clip of a dissolve",
         "freeze-in-dissolves.edl",
         {1, 2},
         {"0: 0+24 A001_C001_0101AB 0..23 mask 0", "0: 24+24 A001_C002_0101AB 0..23 mask 0",
          "0: 48+12 A001_C002_0101AB 24..35 mask 0", "0: 60+1 A001_C001_0101AB 10..10 mask 0",
          "0: 61+1 A001_C001_0101AB 10..10 mask 0", "0: 62+1 A001_C001_0101AB 10..10 mask 0",
          "0: 63+1 A001_C001_0101AB 10..10 mask 0"},
         7,
         {"Event 003 (A001_C001_0101AB): a freeze frame; its source in 10:00:00:10 is held for its 4 record "
          "frames as cuts of one frame each.",
          "Event 001: A001_C001_0101AB is not on disk; it is offline."}},
        // A clip's video and its audio under it, beside it or inside it, of one asset: one piece at the
        // clip's offset, duration and start.
        {"fcpxml clip holding its picture and sound",
         "clip-picture-and-sound-1.6.fcpxml",
         {1, 2},
         {"0: 0+24 A001_C001_0101AB 24..47 mask 0", "0: 24+24 A001_C002_0101AB 0..23 mask 0",
          "0: 48+12 A001_C001_0101AB 0..11 mask 0", "1: 0+24 A001_C001_0101AB_ch1 24..47 mask 1",
          "1: 24+24 A001_C002_0101AB_ch1 0..23 mask 1"},
         5,
         {"A001_C001_0101AB is not on disk; it is offline.",
          "A001_C002_0101AB is not on disk; it is offline."}},
        // A list of 25 frames a second whose clips are away is counted at the rate its labels show, not at
        // 24: its frame 24 is in range, and the relink keeps the cut.
        {"frames of a 25 frames a second list",
         "frames-25.edl",
         {1, 2},
         {"0: 0+25 A001_C001_0101AB 0..24 mask 0", "0: 25+24 A001_C002_0101AB 0..23 mask 0",
          "0: 49+11 A001_C001_0101AB 49..59 mask 0"},
         3,
         {"Event 001: A001_C001_0101AB is not on disk; it is offline.",
          "Event 002: A001_C002_0101AB is not on disk; it is offline."},
         25},
        // An element whose own start lies past its asset's start plays from there, picture and sound.
        {"fcpxml clip whose picture and sound start past their asset's start",
         "clip-own-start-1.6.fcpxml",
         {1, 2},
         {"0: 0+24 A001_C001_0101AB 24..47 mask 0", "0: 24+24 A001_C002_0101AB 12..35 mask 0",
          "0: 48+12 A001_C001_0101AB 0..11 mask 0", "1: 0+24 A001_C001_0101AB_ch1 24..47 mask 1"},
         4,
         {"A001_C001_0101AB is not on disk; it is offline.",
          "A001_C002_0101AB is not on disk; it is offline."}},
        // An event or a project outside a library comes in as it does within one.
        {"fcpxml event without its library",
         "event-at-top-1.6.fcpxml",
         {1, 2},
         {"0: 0+24 A001_C001_0101AB 12..35 mask 0", "0: 24+24 A001_C002_0101AB 0..23 mask 0"},
         2,
         {"A001_C001_0101AB is not on disk; it is offline.",
          "A001_C002_0101AB is not on disk; it is offline."}},
        {"fcpxml project without its event",
         "project-at-top-1.7.fcpxml",
         {1, 2},
         {"0: 0+12 A001_C002_0101AB 24..35 mask 0", "0: 12+24 A001_C001_0101AB 0..23 mask 0"},
         2,
         {"A001_C001_0101AB is not on disk; it is offline.",
          "A001_C002_0101AB is not on disk; it is offline."}},
    };
    return table;
}

// The child's half: the project opened from disk with its media moved keeps the offline cut, so do the
// xmeml and fcpxml written of it, and the relinker brings back the cut the list gives with its media there.
TEST(EditListMediaAway, ChildOpensTheProjectWithTheMediaMoved)
{
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "run by EveryListKeepsItsCutWhileItsMediaIsAway";
    ImportFixture f;
    QString const file = QString::fromLocal8Bit(std::getenv(kProjectVariable));
    QString const media = QString::fromLocal8Bit(std::getenv(kMediaVariable));
    QStringList const offline = QString::fromUtf8(std::getenv(kOfflineVariable)).split(QLatin1Char('\n'));
    QStringList const online = QString::fromUtf8(std::getenv(kOnlineVariable)).split(QLatin1Char('\n'));
    int const linked = QString::fromLatin1(std::getenv(kLinkedVariable)).toInt();

    ZarnProject::ProjectLoader loader;
    loader.loadZip(file);
    ASSERT_TRUE(loader.getErrorMessages().isEmpty()) << loader.getErrorMessages().join("\n").toStdString();
    LazyClipPtr const root = loader.getProjectRoot();
    ASSERT_TRUE(root && root->toBinClip() && !root->toBinClip()->getContents().isEmpty());
    auto const reopened = root->toBinClip()->getContents().first()->toSequenceClip();
    ASSERT_TRUE(reopened);
    SequencePtr const timeline = reopened->getSequence();
    EXPECT_EQ(cutOf(*timeline), offline);
    EXPECT_EQ(loadedOf(*timeline), std::make_pair(0, int(offline.size())));

    // The xmeml and fcpxml written of it, at `stem`, read back to the same cut.
    auto const writeAndReadBack = [&](QString const& stem) {
        fileexport::XMLFileExporter xml({timeline}, {});
        QString const xmlPath = stem + QStringLiteral(".xml");
        EXPECT_TRUE(xml.save(xmlPath)) << xml.refusal().toStdString();
        fileexport::FcpXmlFileExporter fcpxml;
        fcpxml.setSequence(timeline);
        QString const fcpxmlPath = stem + QStringLiteral(".fcpxml");
        EXPECT_TRUE(fcpxml.save(fcpxmlPath));
        for (QString const& written : {xmlPath, fcpxmlPath}) {
            SCOPED_TRACE(written.toStdString());
            SequencePtr const back = importList(f, written);
            EXPECT_TRUE(back);
            if (back) {
                EXPECT_EQ(cutOf(*back, false), cutOf(*timeline, false))
                    << pellix::test::readFileBytes(written.toStdString()).toStdString();
            }
        }
        return std::make_pair(xmlPath, fcpxmlPath);
    };
    writeAndReadBack(file);

    // Our EDL of it holds every picture event again.
    fileexport::EDLFileExporter edl(timeline);
    QString const edlPath = file + QStringLiteral(".edl");
    ASSERT_TRUE(edl.save(edlPath));
    SequencePtr const fromEdl = importList(f, edlPath);
    ASSERT_TRUE(fromEdl);
    auto const pictures = [](QStringList lines) {
        lines.erase(
            std::remove_if(lines.begin(), lines.end(),
                           [](QString const& line) { return !line.startsWith(QLatin1String("0: ")); }),
            lines.end());
        return lines;
    };
    EXPECT_EQ(pictures(cutOf(*fromEdl, false)), pictures(cutOf(*timeline, false)))
        << pellix::test::readFileBytes(edlPath.toStdString()).toStdString();

    pellix::test::relinkThroughTheRelinker(loader.getRelinkItems(), media);
    EXPECT_EQ(cutOf(*timeline), online);
    EXPECT_EQ(loadedOf(*timeline), std::make_pair(linked, int(online.size()) - linked));

    // The lists written of it relinked read back to the same cut and say the camera files its sound slugs
    // play hold sound.
    auto const [relinkedXml, relinkedFcpxml] = writeAndReadBack(file + QStringLiteral(".relinked"));
    EXPECT_EQ(soundlessFiles(*timeline, relinkedXml, relinkedFcpxml), QStringList());
}

TEST(EditListMediaAway, EveryListKeepsItsCutWhileItsMediaIsAway)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    for (Case const& c : cases()) {
        SCOPED_TRACE(c.name);
        ImportFixture f;
        for (unsigned clip : c.clips)
            f.makeClip(clip, 10 * 3600 * std::int64_t(c.fps), c.fps, 60, 1, true);
        QString const list = f.write(QStringLiteral("list/") + QString::fromLatin1(c.fixture),
                                     pellix::test::interchangeFixture(QString::fromLatin1(c.fixture)));
        SequencePtr const there = importList(f, list);
        ASSERT_TRUE(there);
        EXPECT_EQ(cutOf(*there), c.cut);
        EXPECT_EQ(loadedOf(*there), std::make_pair(c.linked, int(c.cut.size()) - c.linked));

        // The card is unmounted: its folder is somewhere else now.
        QString const moved = f.tree.path(QStringLiteral("moved"));
        ASSERT_TRUE(QDir().rename(f.tree.path(QStringLiteral("media")), moved));
        QString message;
        SequencePtr const away = importList(f, list, &message);
        ASSERT_TRUE(away);
        EXPECT_EQ(cutOf(*away), c.cut);
        EXPECT_EQ(loadedOf(*away), std::make_pair(0, int(c.cut.size())));
        for (QString const& note : c.notes)
            EXPECT_EQ(message.count(note), 1) << note.toStdString() << "\n" << message.toStdString();

        QString const file = f.tree.path(QStringLiteral("Away.plx"));
        ASSERT_EQ(saveProject(away, file), QString());
        auto const child = pellix::test::runCaseInFreshProcess(
            kChildVariable, QStringLiteral("EditListMediaAway.ChildOpensTheProjectWithTheMediaMoved"),
            {{QString::fromLatin1(kProjectVariable), file},
             {QString::fromLatin1(kMediaVariable), moved},
             {QString::fromLatin1(kOfflineVariable), cutOf(*away).join(QLatin1Char('\n'))},
             {QString::fromLatin1(kOnlineVariable), c.cut.join(QLatin1Char('\n'))},
             {QString::fromLatin1(kLinkedVariable), QString::number(c.linked)}});
        ASSERT_TRUE(child.finished);
        EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
        EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();

        // Relinked in this session, as the relinker does it for a timeline's slugs: the same cut again.
        ZarnProject::RelinkItemList items;
        for (TIMELINE::TrackPtr const& track : away->getTracks())
            for (TIMELINE::SlugPtr const& slug : track->getSlugs())
                if (slug->getClip())
                    items << ZarnProject::RelinkItemFactory::makeSlugRelinkItems(slug, {}, true);
        pellix::test::relinkThroughTheRelinker(items, moved);
        EXPECT_EQ(cutOf(*away), c.cut);
        EXPECT_EQ(loadedOf(*away), std::make_pair(c.linked, int(c.cut.size()) - c.linked));
    }
}

// Reels and names of no camera clip are named with their event whether they come in offline (in the bin as
// on a timeline) or black, and a black event keeps its record place.
TEST(EditListMediaAway, NamesOfNoCameraClipAreNamedWithTheirEventEitherWay)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    struct Way
    {
        char const* name;
        bool relink;
        int destination;
        QStringList got;
        QStringList notes;
    };
    Way const ways[] = {
        {"Replace With Slug",
         false,
         1,
         {"0+24 A001_C001_0101AB", "24+24 ", "48+12 ", "60+24 "},
         {"Event 002 (TAPE01): its clip is not found; the event is left black.",
          "Event 003 (A002_C00): its clip is not found; the event is left black.",
          "Event 004 (my clip 01.mov): its clip is not found; the event is left black."}},
        {"Active Bin",
         true,
         0,
         {"A001_C001_0101AB loaded", "TAPE01 offline", "A002_C00 offline", "my clip 01.mov offline"},
         {"Event 002: TAPE01 names no camera clip; it is offline.",
          "Event 003: A002_C00 names no camera clip; it is offline.",
          "Event 004: my clip 01.mov names no camera clip; it is offline."}},
    };
    for (Way const& way : ways) {
        SCOPED_TRACE(way.name);
        ImportFixture f;
        f.makeClip(1, 10 * 3600 * 24, 24, 60, 1, true);
        f.settings().relink = way.relink;
        f.settings().destination = way.destination;
        QString message;
        importList(f,
                   f.write(QStringLiteral("names.edl"),
                           pellix::test::interchangeFixture(QStringLiteral("names-no-clip.edl"))),
                   &message);
        QStringList got;
        if (way.destination == 1) {
            ASSERT_EQ(f.receiver.sequences.size(), 1);
            for (SlugView const& slug : slugsOf(*f.receiver.sequences[0]->getTrack(0)))
                got << QStringLiteral("%1+%2 %3").arg(slug.start).arg(slug.duration).arg(slug.clip);
        } else {
            ASSERT_EQ(f.receiver.clipLists.size(), 1);
            for (LazyClipPtr const& lazy : f.receiver.clipLists[0])
                got << lazy->getClip()->name() + (lazy->getClip()->is_loaded() ? QStringLiteral(" loaded")
                                                                               : QStringLiteral(" offline"));
        }
        EXPECT_EQ(got, way.got);
        for (QString const& note : way.notes)
            EXPECT_EQ(message.count(note), 1) << note.toStdString() << "\n" << message.toStdString();
    }
}

char const* const kBackChildVariable = "PELLIX_MEDIA_BACK_CHILD";
char const* const kBackCutsVariable = "PELLIX_MEDIA_BACK_CUTS";

// The child's half: the project opened with the card back where the lists named its file.
TEST(EditListMediaAway, ChildOpensTheProjectWithTheMediaBack)
{
    if (!std::getenv(kBackChildVariable))
        GTEST_SKIP() << "run by MediaBackWhereAListNamedThemAreFoundWhenTheProjectOpens";
    app();
    ZarnProject::ProjectLoader loader;
    loader.loadZip(QString::fromLocal8Bit(std::getenv(kProjectVariable)));
    ASSERT_TRUE(loader.getErrorMessages().isEmpty()) << loader.getErrorMessages().join("\n").toStdString();
    LazyClipPtr const root = loader.getProjectRoot();
    ASSERT_TRUE(root && root->toBinClip());
    QStringList cuts;
    for (LazyClipPtr const& item : root->toBinClip()->getContents()) {
        auto const sequence = item->toSequenceClip();
        ASSERT_TRUE(sequence);
        auto const [loaded, offline] = loadedOf(*sequence->getSequence());
        cuts << QStringLiteral("%1 loaded %2 offline: %3")
                    .arg(loaded)
                    .arg(offline)
                    .arg(cutOf(*sequence->getSequence()).join(QStringLiteral(", ")));
    }
    EXPECT_EQ(cuts, QString::fromUtf8(std::getenv(kBackCutsVariable)).split(QLatin1Char('\n')));
    // Only the list that names no file leaves its clip to the relinker.
    EXPECT_EQ(loader.getRelinkItems().size(), 1);
}

// Three lists of one camera clip imported into one project while its card is away: the fcpxml's and the
// xmeml's offline clips stand at the file each names, not beside the list where the EDL's stands (which
// names none), so that the project finds them when the card is back at that path.
TEST(EditListMediaAway, MediaBackWhereAListNamedThemAreFoundWhenTheProjectOpens)
{
    if (std::getenv(kChildVariable) || std::getenv(kBackChildVariable))
        GTEST_SKIP() << "the parent's case";
    ImportFixture f;
    QString const card = f.tree.path(QStringLiteral("card"));
    QString const named = card + QStringLiteral("/A001_C001_0101AB.VDF/A001_C001_0101AB_001.K7Q");
    QStringList lists;
    for (char const* fixture :
         {"picture-five-hours.edl", "clip-video-five-hours-1.4.fcpxml", "file-timecode-five-hours.xml"}) {
        QByteArray text = pellix::test::interchangeFixture(QString::fromLatin1(fixture));
        text.replace("@CLIP@", QUrl::toPercentEncoding(named, "/"));
        lists << f.write(QStringLiteral("lists/") + QString::fromLatin1(fixture), text);
    }
    LazyClipPtr const root = ZarnProject::ProjectClipAccess::wrap(
        ZarnProject::ProjectClipAccess::makeBin(QStringLiteral("Project")), 0);
    QStringList paths;
    QString awayEdl;
    for (QString const& list : lists) {
        f.receiver.sequences.clear();
        f.receiver.clipLists.clear();
        SequencePtr const away = importList(f, list);
        ASSERT_TRUE(away) << list.toStdString();
        ASSERT_EQ(loadedOf(*away), std::make_pair(0, 1));
        paths << away->getTrack(0)->getSlugs().value(0)->getClip()->path();
        if (awayEdl.isEmpty())
            awayEdl = QStringLiteral("0 loaded 1 offline: ") + cutOf(*away).join(QStringLiteral(", "));
        LazyClipPtr const sequence =
            ZarnProject::ProjectClipAccess::wrap(boost::make_shared<TOVA::SequenceClip>(away), 0);
        root->toBinClip()->appendClip(sequence);
        sequence->setParent(root);
    }
    EXPECT_EQ(paths, (QStringList{f.tree.path(QStringLiteral("lists/A001_C001_0101AB")), named, named}));
    QString const file = f.tree.path(QStringLiteral("Lists.plx"));
    ZarnProject::ProjectSaver saver;
    saver.saveZip(file, root);
    ASSERT_EQ(saver.getErrorMessages(), QStringList());

    // The card is back: the cuts the fcpxml and the xmeml give with it there; the EDL's clip stays offline.
    k7q::ClipSpec format = pellix::test::tinySpec();
    format.clip = 1;
    format.absTimecodeStart = 5 * 3600 * 24;
    ASSERT_EQ(QString::fromStdString(pellix::test::makeK7QClip(card.toStdString(), format, 80)), named);
    f.settings().sources = QStringList{card};
    QStringList cuts{awayEdl};
    for (QString const& list : lists.mid(1)) {
        f.receiver.sequences.clear();
        f.receiver.clipLists.clear();
        SequencePtr const there = importList(f, list);
        ASSERT_TRUE(there);
        auto const [loaded, offline] = loadedOf(*there);
        cuts << QStringLiteral("%1 loaded %2 offline: %3")
                    .arg(loaded)
                    .arg(offline)
                    .arg(cutOf(*there).join(QStringLiteral(", ")));
    }
    auto const child = pellix::test::runCaseInFreshProcess(
        kBackChildVariable, QStringLiteral("EditListMediaAway.ChildOpensTheProjectWithTheMediaBack"),
        {{QString::fromLatin1(kProjectVariable), file},
         {QString::fromLatin1(kBackCutsVariable), cuts.join(QLatin1Char('\n'))}});
    ASSERT_TRUE(child.finished);
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
    EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();
}

// A freeze frame whose clip is away holds its record as one-frame cuts, and a relink in the session puts each
// of them on its source frame, counted from the start the list told the clip.
TEST(EditListMediaAway, AnOfflineFreezeFrameHoldsItsRecordAndEachFrameRelinksToItsSource)
{
    if (std::getenv(kChildVariable) || std::getenv(kBackChildVariable))
        GTEST_SKIP() << "the parent's case";
    ImportFixture f;
    QString const card = f.tree.folder(QStringLiteral("card"));
    k7q::ClipSpec format = pellix::test::tinySpec();
    for (unsigned clip : {1u, 2u}) {
        format.clip = clip;
        pellix::test::makeK7QClip(card.toStdString(), format, 60);
    }
    SequencePtr const timeline =
        importList(f, f.write(QStringLiteral("freeze.edl"),
                              pellix::test::interchangeFixture(QStringLiteral("freeze-spaced-reel.edl"))));
    ASSERT_TRUE(timeline);
    QStringList const held{"0: 0+1 A001_C001_0101AB 0..0 mask 0", "0: 1+1 A001_C001_0101AB 0..0 mask 0",
                           "0: 2+1 A001_C001_0101AB 0..0 mask 0", "0: 3+1 A001_C001_0101AB 0..0 mask 0",
                           "0: 4+12 A001_C002_0101AB 0..11 mask 0"};
    EXPECT_EQ(cutOf(*timeline), held);
    ZarnProject::RelinkItemList items;
    for (TIMELINE::SlugPtr const& slug : timeline->getTrack(0)->getSlugs())
        items << ZarnProject::RelinkItemFactory::makeSlugRelinkItems(slug, {}, true);
    pellix::test::relinkThroughTheRelinker(items, card);
    EXPECT_EQ(cutOf(*timeline),
              (QStringList{"0: 0+1 A001_C001_0101AB 5..5 mask 0", "0: 1+1 A001_C001_0101AB 5..5 mask 0",
                           "0: 2+1 A001_C001_0101AB 5..5 mask 0", "0: 3+1 A001_C001_0101AB 5..5 mask 0",
                           "0: 4+12 A001_C002_0101AB 0..11 mask 0"}));
    EXPECT_EQ(loadedOf(*timeline), std::make_pair(5, 0));
}

// An EDL that names its media by full path takes the file there, outside the search folders, before a file
// of the same name in them.
TEST(EditListMediaAway, AnEdlsSourceFileIsTakenAtItsPathFirst)
{
    if (std::getenv(kChildVariable) || std::getenv(kBackChildVariable))
        GTEST_SKIP() << "the parent's case";
    ImportFixture f;
    QString const card = f.tree.path(QStringLiteral("card"));
    k7q::ClipSpec format = pellix::test::tinySpec();
    format.clip = 1;
    format.absTimecodeStart = 5 * 3600 * 24;
    QString const named = QString::fromStdString(pellix::test::makeK7QClip(card.toStdString(), format, 80));
    // The search folder holds a file of that name recorded at another time.
    f.makeClip(1, 10 * 3600 * 24, 24, 60);
    QByteArray text = pellix::test::interchangeFixture(QStringLiteral("source-file-five-hours.edl"));
    text.replace("@CLIP@", named.toUtf8());
    QString message;
    SequencePtr const timeline = importList(f, f.write(QStringLiteral("named.edl"), text), &message);
    ASSERT_TRUE(timeline);
    EXPECT_EQ(cutOf(*timeline), QStringList{"0: 0+24 A001_C001_0101AB 24..47 mask 0"});
    EXPECT_EQ(loadedOf(*timeline), std::make_pair(1, 0));
    EXPECT_EQ(timeline->getTrack(0)->getSlugs().value(0)->getClip()->path(), named);
    EXPECT_EQ(message, QString());
}

// A relink to a clip of another rate than the list's names both rates when it is done, once for the clip
// however many of its slugs it relinks.
TEST(EditListMediaAway, ARelinkToAClipOfAnotherRateNamesBothRates)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    for (int const events : {1, 2}) {
        SCOPED_TRACE(events);
        ImportFixture f;
        QByteArray list = "TITLE: RATE\nFCM: NON-DROP FRAME\n\n"
                          "001  A001C001 V     C        10:00:00:00 10:00:01:00 01:00:00:00 01:00:01:00\n"
                          "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n";
        if (events == 2)
            list += "002  A001C001 V     C        10:00:01:00 10:00:01:12 01:00:01:00 01:00:01:12\n"
                    "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n";
        QString message;
        SequencePtr const timeline = importList(f, f.write(QStringLiteral("rate.edl"), list), &message);
        ASSERT_TRUE(timeline);
        ASSERT_EQ(loadedOf(*timeline), std::make_pair(0, events));
        k7q::ClipSpec format = pellix::test::tinySpec();
        format.clip = 1;
        format.fpsNumerator = 25;
        format.absTimecodeStart = 10 * 3600 * 25;
        QString const card = f.tree.folder(QStringLiteral("card"));
        QString const moved =
            QString::fromStdString(pellix::test::makeK7QClip(card.toStdString(), format, 60));

        ZarnProject::RelinkItemList items;
        for (TIMELINE::SlugPtr const& slug : timeline->getTrack(0)->getSlugs())
            items << ZarnProject::RelinkItemFactory::makeSlugRelinkItems(slug, {}, true);
        ASSERT_EQ(items.size(), events);
        ClipRelinkingTool tool;
        ModalScript script;
        script.then(pellix::test::relinkerAnswer(QStringList{card}));
        script.answer(QStringLiteral("Clip Relinker"), QStringLiteral("OK"));
        tool.onProjectLoadFileMap(items);
        ASSERT_TRUE(script.done());
        ASSERT_FALSE(script.seen().empty());
        EXPECT_EQ(
            script.seen().back().text,
            QStringLiteral("A001_C001_0101AB now plays %1, a clip of 25 frames per second; it was cut at 24.")
                .arg(QDir::toNativeSeparators(moved)));
        EXPECT_EQ(loadedOf(*timeline), std::make_pair(events, 0));
    }
}

} // namespace mediaaway
