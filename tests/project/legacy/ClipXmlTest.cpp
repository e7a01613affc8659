/*
 * Checks how the clip section of a legacy project document is read and written. Small helpers
 * build the XML text of single entries, and the fixture places them in a document together with
 * the file entries they refer to. A raw clip names a file entry and a 3D pair names two other
 * clips, so a clip loads only when everything it refers to does. The later tests save clips,
 * inspect the elements and load them again, which needs the files, looks, blends and framings to
 * be read before the clips. The last test follows a sound file that is absent at first and present
 * later.
 */
#include "project/legacy/ClipXml.h"

#include "project/legacy/LegacyProjectFixture.h"
#include "project/legacy/LegacyXmlTestSupport.h"

#include "audio/AudioClipData.h"
#include "audio/ClipExternalAudio.h"
#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "clip/kinds/Clip3d.h"
#include "core/CapturedLog.h"
#include "core/Logger.h"
#include "decode/ClipFramingSettings.h"
#include "effects/HdrBlendSettings.h"
#include "look/ClipLookSettings.h"
#include "project/ExternalFileResource.h"
#include "project/legacy/FileXml.h"
#include "project/legacy/FramingXml.h"
#include "project/legacy/HdrBlendXml.h"
#include "project/legacy/LookSettingsConversions.h"
#include "project/legacy/LookXml.h"
#include "project/legacy/XmlHelpers.h"
#include "project/legacy/XmlProject.h"
#include "project/legacy/XmlProjectLoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <boost/pointer_cast.hpp>

namespace {

using legacytest::LegacyMedia;

class ClipXmlTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(legacytest::mediaReady()); }

    // The clip map of a document holding files "f1" and "f2" (camera clips 1 and 2, 8 frames), "gone"
    // (missing) and the given clips section.
    QMap<QString, ClipXml::ClipPtr> load(QString const& clips)
    {
        // The four texts are filled in by a single call, so a percent sign and digit inside a path
        // or the clips text is not taken for another placeholder.
        const QDomDocument document = legacyDocument(
            QStringLiteral(
                "<ExternalResources><Files><File name=\"f1\" path=\"%1\"/><File name=\"f2\" path=\"%2\"/>"
                "<File name=\"gone\" path=\"%3\"/></Files></ExternalResources>%4")
                .arg(media.cameraClip(1), media.cameraClip(2), media.missing(QStringLiteral("x.K7Q")),
                     clips));
        // Files come from the same document, while the maps for looks, blends and framings are
        // empty. An entry in these tests can therefore resolve its file but none of those
        // settings.
        return ClipXml::load(document, {}, {}, {}, FileXml::load(document));
    }

    LegacyMedia media;
};

// The Filename value is the name of a file entry, such as "f1", and not a path. Children go in as
// raw XML after it.
QString raw(char const* name, char const* file, QString const& children = QString())
{
    return QStringLiteral("<Clip type=\"k7qclip\" name=\"%1\"><Filename value=\"%2\"/>%3</Clip>")
        .arg(QLatin1String(name), QLatin1String(file), children);
}

// The eyes are given by the names of other clip entries. Those entries must be in the same section
// for the pair to load.
QString pair(char const* name, char const* left, char const* right, char const* eye = "L")
{
    return QStringLiteral("<Clip type=\"clip3d\" name=\"%1\"><LeftClipName value=\"%2\"/>"
                          "<RightClipName value=\"%3\"/><ActiveEye value=\"%4\"/></Clip>")
        .arg(QLatin1String(name), QLatin1String(left), QLatin1String(right), QLatin1String(eye));
}

TEST_F(ClipXmlTest, EntriesYieldClipsOnlyWhenTheyCanLoad)
{
    struct Case
    {
        char const* what;
        QString clips;
        QStringList names;
    };
    // The names are listed in sorted order, because the keys of a QMap come out sorted: the pair
    // "p" appears between "l" and "r" although it is first in its section. That case also shows
    // that a pair may stand before its eyes. In the last case eye "x" can't open its file, so the
    // pair goes with it and only "l" is left. The type is compared by exact letter case, so
    // "K7QClip" gives no clip.
    const Case cases[] = {
        {"no section", QString(), {}},
        {"empty section", "<Clips/>", {}},
        {"other kinds",
         "<Clips><Clip type=\"stillclip\" name=\"s\"/><Clip type=\"audio-clip\" name=\"a\"/>"
         "<Clip type=\"unknown\" name=\"u\"/><Clip name=\"none\"/><Clip type=\"K7QClip\" name=\"k\">"
         "<Filename value=\"f1\"/></Clip></Clips>",
         {}},
        {"file names no entry", "<Clips>" + raw("c", "f9") + raw("d", "") + "</Clips>", {}},
        {"nested entry", "<Clips><Group>" + raw("c", "f1") + "</Group></Clips>", {"c"}},
        {"pair before its eyes",
         "<Clips>" + pair("p", "l", "r") + raw("l", "f1") + raw("r", "f2") + "</Clips>",
         {"l", "p", "r"}},
        {"pair of a missing eye",
         "<Clips>" + pair("p", "l", "x") + raw("l", "f1") + raw("x", "gone") + "</Clips>",
         {"l"}},
    };
    // Each case prints its description on failure, as the loop would otherwise not show which one
    // failed.
    for (Case const& c : cases)
        EXPECT_EQ(load(c.clips).keys(), c.names) << c.what;

    // Two entries with one name: the later one counts.
    const auto twice = load("<Clips>" + raw("c", "f1", "<In value=\"1\"/>") +
                            raw("c", "f2", "<In value=\"3\"/>") + "</Clips>");
    // Path and in point both come from the second entry, so the earlier entry is replaced and not
    // merged with it.
    ASSERT_EQ(twice.size(), 1);
    EXPECT_EQ(twice.value("c")->path(), media.cameraClip(2));
    EXPECT_EQ(twice.value("c")->getIn(), 3);
    // A repeated child counts with its last occurrence.
    EXPECT_EQ(load("<Clips>" + raw("c", "f1", "<Out value=\"2\"/><Out value=\"4\"/>") + "</Clips>")
                  .value("c")
                  ->getOut(),
              4);
}

TEST_F(ClipXmlTest, OnlyACapitalRSelectsTheRightEye)
{
    const auto clips = load("<Clips>" + raw("l", "f1") + raw("r", "f2") + pair("upper", "l", "r", "R") +
                            pair("lower", "l", "r", "r") + pair("none", "l", "r", "") + "</Clips>");
    // The '?' keeps a clip that wasn't loaded, or isn't a pair, from passing as one with its left
    // eye active.
    auto eye = [&](char const* name) {
        const auto clip3d = boost::dynamic_pointer_cast<TOVA::Clip3d>(clips.value(QLatin1String(name)));
        return clip3d ? (clip3d->isLeftActive() ? 'L' : 'R') : '?';
    };
    EXPECT_EQ(eye("upper"), 'R');
    EXPECT_EQ(eye("lower"), 'L');
    EXPECT_EQ(eye("none"), 'L');
    // An entry without an In element starts at frame 0.
    EXPECT_EQ(clips.value("upper")->getIn(), 0);

    // Frames of a pair are signed in the file; a negative one reads as 0.
    const auto framed =
        load("<Clips>" + raw("l", "f1") + raw("r", "f2") +
             "<Clip type=\"clip3d\" name=\"p\"><LeftClipName value=\"l\"/><RightClipName value=\"r\"/>"
             "<In value=\"-4\"/><Out value=\"-1\"/><HandleInSize value=\"-2\"/></Clip></Clips>")
            .value("p");
    ASSERT_TRUE(framed);
    // The values -4, -1 and -2 all become 0. Converted to unsigned as they are, they would turn
    // into huge frame numbers.
    EXPECT_EQ(framed->getIn(), 0);
    EXPECT_EQ(framed->getOut(), 0);
    EXPECT_EQ(framed->getHandleInSize(), 0);
}

TEST_F(ClipXmlTest, UnopenedCameraFilesAreNamedInOneWarning)
{
    CapturedLog const log;
    // The message for each single clip is looked for below, so the level is raised before the load
    // that writes it.
    Logger::Instance().setLogLevel(Logger::LevelVerbose);
    const QString path = media.missing(QStringLiteral("x.K7Q"));
    // Two entries share one absent file. The warning counts clips and not files, so it says 2 and
    // lists the same path twice.
    const auto clips = load("<Clips>" + raw("a", "gone") + raw("b", "gone") + raw("c", "f1") + "</Clips>");
    EXPECT_EQ(clips.keys(), QStringList{"c"});
    EXPECT_TRUE(log.contains(("Clip " + path + " couldn't be loaded: ").toStdString()));
    EXPECT_TRUE(
        log.contains(QStringLiteral("Left out 2 clip(s) whose camera files could not be opened: %1, %1")
                         .arg(path)
                         .toStdString()));
}

// The clips of the fixture, written by the section writer and read back: the same clips, and the
// writer's order of children.
TEST_F(ClipXmlTest, WrittenClipsReadBackTheSame)
{
    XmlProject project;
    const auto loader = project.loadString(legacytest::fullProjectXml(media));
    // This is a copy of the loader's map, so adding the two eye clips below leaves the loader's
    // own map alone.
    auto clips = loader->getClipMap();
    // The writer names the pair's own eye clips, as the document writer collects them before the pair.
    const auto clip3d = boost::dynamic_pointer_cast<TOVA::Clip3d>(clips.value("clip3"));
    ASSERT_TRUE(clip3d);
    clips.insert(QStringLiteral("eyeL"), clip3d->getLeftClip());
    clips.insert(QStringLiteral("eyeR"), clip3d->getRightClip());

    QMap<ClipXml::ClipPtr, QString> clipNames;
    QMap<boost::shared_ptr<ClipLookSettings>, QString> lookNames;
    QMap<boost::shared_ptr<LookSettings>, QString> legacyLooks;
    QMap<boost::shared_ptr<HdrBlendSettings>, QString> blendNames;
    QMap<boost::shared_ptr<ClipFramingSettings>, QString> framingNames;
    QMap<QString, boost::shared_ptr<ExternalFileResource>> filesByPath;
    QString files;
    for (auto it = clips.constBegin(); it != clips.constEnd(); ++it) {
        const ClipXml::ClipPtr& clip = it.value();
        clipNames.insert(clip, it.key());
        // Only clips of type 2 supply looks, blends, framings and files here. The pair has its
        // name recorded and refers to the others by their names.
        if (clip->getClipType() != 2)
            continue;
        for (auto const& look : clip->getLooks()) {
            // The name is made before the insert, so the first look is "look1". The other counters
            // below work the same way.
            const QString name = QStringLiteral("look%1").arg(lookNames.size() + 1);
            lookNames.insert(look, name);
            // The look section is written from one map and the clip entries from the other. Both
            // need the same name for a look, or the reference in a clip would lead nowhere.
            legacyLooks.insert(LookSettingsConversions::toLookSettings(look), name);
        }
        if (auto blend = clip->getHdrBlendSettings())
            blendNames.insert(blend, QStringLiteral("hdrblend%1").arg(blendNames.size() + 1));
        if (auto framing = clip->getFramingSettings())
            framingNames.insert(framing, QStringLiteral("framing%1").arg(framingNames.size() + 1));
        // Clips that play the same file share one file entry, so a path already seen gets no
        // second id.
        if (filesByPath.contains(clip->path()))
            continue;
        boost::shared_ptr<ExternalFileResource> file(new ExternalFileResource);
        // The id doubles as the name attribute of the file entry, which is how the clip's Filename
        // finds it again when read.
        file->setId(QStringLiteral("file%1").arg(filesByPath.size() + 1));
        file->setPath(clip->path());
        filesByPath.insert(file->getPath(), file);
        files += QStringLiteral("<File name=\"%1\" path=\"%2\"/>").arg(file->getId(), file->getPath());
    }
    // A raw clip whose file is not in the file map is left out.
    const auto stray = ClipFactory::clipWithoutVmk(media.cameraClip(5), 0);
    clipNames.insert(stray, QStringLiteral("stray"));

    QDomDocument document =
        legacyDocument(QStringLiteral("<ExternalResources><Files>%1</Files></ExternalResources>").arg(files));
    // Looks, blends and framings go into the same document as the clips, under the names that the
    // clip entries will use.
    LookXml::save(document, legacyLooks, true);
    HdrBlendXml::save(document, blendNames);
    FramingXml::save(document, framingNames);
    ClipXml::save(document, clipNames, lookNames, blendNames, framingNames, filesByPath);

    QMap<QString, QDomElement> entries;
    for (QDomElement const& entry : XmlHelpers::toElements(document.elementsByTagName("Clip")))
        entries.insert(entry.attribute("name"), entry);
    // Keyed by name, the entries come out sorted, so this checks which clips were written but not
    // their order in the document. The stray clip is absent.
    ASSERT_EQ(entries.keys(), (QStringList{"clip1", "clip2", "clip3", "eyeL", "eyeR"}));
    EXPECT_EQ(entries.value("clip1").attribute("type"), QStringLiteral("k7qclip"));
    // Tag names are compared as a list, so their order in the entry counts as much as their
    // presence.
    EXPECT_EQ(childTags(entries.value("clip1")),
              (QStringList{"Filename", "In", "Out", "HandleInSize", "HandleOutSize", "GradeLook", "Looks",
                           "HdrBlend", "Framing", "video_slate_position", "audioclips"}));
    // The pair has no Filename and no settings elements. It holds the names of its eyes and the
    // values that belong to the pair as a whole.
    EXPECT_EQ(childTags(entries.value("clip3")),
              (QStringList{"Offset3d", "LeftClipName", "RightClipName", "In", "Out", "HandleInSize",
                           "HandleOutSize", "HorizontalConvergence", "VerticalConvergence", "ActiveEye"}));
    EXPECT_EQ(childTags(XmlHelpers::firstElementOf(entries.value("clip1"), "audioclips")),
              (QStringList{"primary", "audiocliplist"}));

    // The other sections are loaded first, because the clip loader takes them as maps from name to
    // object to resolve what an entry refers to.
    const auto reread = ClipXml::load(document, LookXml::load(document), HdrBlendXml::load(document),
                                      FramingXml::load(document), FileXml::load(document));
    ASSERT_EQ(reread.keys(), clips.keys());
    // Reading creates new objects, so the clips are compared by their descriptions and not by
    // pointer. A clip that failed to load would already have shown up in the keys above.
    for (auto it = clips.constBegin(); it != clips.constEnd(); ++it)
        EXPECT_EQ(legacytest::describeClip(reread.value(it.key())), legacytest::describeClip(it.value()))
            << it.key();

    // Kinds that carry nothing of their own are written by type and name alone.
    QDomDocument kinds = emptyLegacyDocument();
    const auto audio = ClipFactory::clipWithoutVmk(media.wav(QStringLiteral("lone.wav")), 0);
    ASSERT_TRUE(audio);
    // All maps but the clip names are empty, which is enough for an audio clip, since its entry
    // refers to nothing else.
    ClipXml::save(kinds, {{audio, QStringLiteral("clip1")}}, {}, {}, {}, {});
    const QDomElement entry = XmlHelpers::firstElementOf(kinds.documentElement(), "Clip");
    EXPECT_EQ(entry.attribute("type"), QStringLiteral("audio-clip"));
    EXPECT_FALSE(entry.hasChildNodes());
}

// A synced sound file that is not there when the project is read stays attached, offline, as it was: the
// entry written again holds it, and read with the file back the clip has its sound.
TEST_F(ClipXmlTest, AnAudioFileAwayIsWrittenBackAsItWasAndOpensOnceItIsThere)
{
    QString const away = media.missing(QStringLiteral("take.wav"));
    // The entry is built once and loaded twice, before and after the file exists, so only the disk
    // differs between the two loads.
    QString const entry =
        raw("clip1", "f1",
            QStringLiteral("<video_slate_position type=\"int\" value=\"3\"/><audioclips>"
                           "<primary type=\"guid\" value=\"a1\"/><audiocliplist><audioclip id=\"a1\">"
                           "<file type=\"string\" value=\"%1\"/><offset type=\"int\" value=\"25\"/>"
                           "<slate_position type=\"int\" value=\"48000\"/></audioclip></audiocliplist>"
                           "</audioclips>")
                .arg(away));
    CapturedLog log;
    ClipXml::ClipPtr const clip = load(QStringLiteral("<Clips>%1</Clips>").arg(entry)).value("clip1");
    ASSERT_TRUE(clip);
    // The count is exact: one load reports the absent file once.
    EXPECT_EQ(log.count("Error loading external audio file " + away.toStdString()), 1);
    auto const audio = boost::dynamic_pointer_cast<ClipExternalAudio>(clip->getBaseAudio());
    // The audio object exists even though its file couldn't be opened. It is what carries the path
    // and sync values to the writer.
    ASSERT_TRUE(audio);
    EXPECT_FALSE(audio->audioDataExists()) << "offline sound plays nothing";

    // Saves the clip into a new document and lists what its audio entry holds. A file resource
    // with the clip's path has to be passed in, because a raw clip whose file is not in the map is
    // not written at all.
    auto const written = [&clip] {
        QDomDocument document = emptyLegacyDocument();
        boost::shared_ptr<ExternalFileResource> const file(new ExternalFileResource);
        file->setId(QStringLiteral("f1"));
        file->setPath(clip->path());
        ClipXml::save(document, {{clip, QStringLiteral("clip1")}}, {}, {}, {}, {{clip->path(), file}});
        QDomElement const block = XmlHelpers::firstElementOf(
            XmlHelpers::firstElementOf(document.documentElement(), "Clip"), "audioclips");
        QStringList values;
        // Each entry gives its id and then its children as "tag=value" in document order, so the
        // comparison below also fixes the order of the children.
        for (QDomElement const& item : XmlHelpers::toElements(block.elementsByTagName("audioclip"))) {
            values << item.attribute("id");
            for (QDomElement const& child : XmlHelpers::toElements(item.childNodes()))
                values << child.tagName() + "=" + child.attribute("value");
        }
        return values;
    };
    // The offset 25 and the slate position 48000 come from the first document and must pass
    // through unchanged, as there was no sound file to take them from.
    QStringList const expected{"a1", "file=" + away, "offset=25", "slate_position=48000"};
    EXPECT_EQ(written(), expected);

    // The file back where it was: the same entry opens it with its sync.
    QDir().mkpath(QFileInfo(away).absolutePath());
    // The folder has to be made first, since copying a file doesn't create one. A copy also fails
    // if the target exists, so success confirms that the file really was away until now.
    ASSERT_TRUE(QFile::copy(media.wav(QStringLiteral("back.wav")), away));
    ClipXml::ClipPtr const back = load(QStringLiteral("<Clips>%1</Clips>").arg(entry)).value("clip1");
    // A clip that failed to load gives a null pointer here, so the test fails at the next check
    // and doesn't dereference it.
    auto const found = back ? boost::dynamic_pointer_cast<ClipExternalAudio>(back->getBaseAudio()) : nullptr;
    ASSERT_TRUE(found && found->getAudioClip());
    EXPECT_FALSE(found->offlineFile());
    // The sync now sits on the opened sound itself, with the same 25 and 48000 that the entry
    // holds.
    EXPECT_EQ(found->getAudioClip()->GetOffset(), 25);
    EXPECT_EQ(found->getAudioClip()->GetSlatePosition(), 48000);
    // The video slate frame comes from the clip's video_slate_position element, outside the audio
    // block.
    EXPECT_EQ(found->getVideoSlateFrame(), 3);
}

} // namespace
