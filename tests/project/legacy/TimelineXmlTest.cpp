/*
 * Checks how sequences of a legacy project are rebuilt from XML and written again, from the single
 * track item up to the sequence shown in the timeline window. The fixture supplies one opened clip
 * and one whose file is missing, both registered under the names that the documents refer to.
 * Single items go through slugOf, which turns the result into a short text; whole sequences are
 * loaded, saved and loaded again. The last test needs no track items: it follows the reference to
 * the current sequence into the project settings and back into XML.
 */
#include "project/legacy/TimelineXml.h"

#include "project/legacy/LegacyProjectFixture.h"
#include "project/legacy/LegacyXmlTestSupport.h"
#include "project/legacy/TimelineSlugXml.h"
#include "project/legacy/TimelineWindowSettingsXml.h"
#include "project/legacy/WidgetSettingsXml.h"
#include "project/legacy/XmlHelpers.h"

#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "project/ProjectSettings.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

namespace {

using ClipMap = QMap<QString, boost::shared_ptr<TOVA::Clip>>;

class TimelineXmlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT here also keeps the test body from running, so the tests can use both
        // clips without checking them again.
        ASSERT_TRUE(legacytest::mediaReady());
        clip = ClipFactory::clipWithoutVmk(media.cameraClip(1, 50), 0);
        ASSERT_TRUE(clip && clip->is_loaded());
        // In and out differ from the values of an untouched 50-frame clip at the start, so a slug
        // of 5-49 shows that the range came from the clip. Both ends are included: 45 frames.
        clip->setIn(5);
        clip->setOut(49);
        // The factory still returns a clip object when the file is missing; only is_loaded tells
        // the two apart.
        unopened = ClipFactory::clipWithoutVmk(media.missing(QStringLiteral("u.K7Q")), 0);
        ASSERT_TRUE(unopened && !unopened->is_loaded());
        clips = {{QStringLiteral("clip1"), clip}, {QStringLiteral("unopened"), unopened}};
    }

    // The slug of one track item, as "start:in-out clip|blank", or "none".
    QString slugOf(QString const& item)
    {
        const QDomDocument document = legacyDocument(item);
        const auto slug =
            TimelineSlugXml::load(XmlHelpers::firstElementOf(document.documentElement(), "TrackItem"), clips);
        if (!slug)
            return QStringLiteral("none");
        // Whatever is not the fixture's opened clip prints as blank, so the slug for the unopened
        // clip does too.
        return QStringLiteral("%1:%2-%3 %4")
            .arg(slug->Start())
            .arg(slug->ClipStart())
            .arg(slug->ClipEnd())
            .arg(slug->getClip() == clip ? QStringLiteral("clip") : QStringLiteral("blank"));
    }

    legacytest::LegacyMedia media;
    boost::shared_ptr<TOVA::Clip> clip;
    boost::shared_ptr<TOVA::Clip> unopened;
    ClipMap clips;
};

QString item(char const* type, char const* ref, char const* position, char const* duration)
{
    // A null argument leaves its attribute or child out altogether, which is how the cases for a
    // missing type or duration are built. Without a ref, position 7 and duration 1 give a slug
    // item with just those two children.
    QString text = QStringLiteral("<TrackItem");
    if (type)
        text += QStringLiteral(" type=\"%1\"").arg(QLatin1String(type));
    if (ref)
        text += QStringLiteral(" ref=\"%1\"").arg(QLatin1String(ref));
    text += QLatin1Char('>');
    if (position)
        text += QStringLiteral("<Position type=\"int\" value=\"%1\"/>").arg(QLatin1String(position));
    if (duration)
        text += QStringLiteral("<Duration type=\"int\" value=\"%1\"/>").arg(QLatin1String(duration));
    return text + QStringLiteral("</TrackItem>");
}

TEST_F(TimelineXmlTest, TrackItemsByType)
{
    struct Case
    {
        char const* what;
        QString item;
        char const* slug;
    };
    // A clip reference takes its range from the clip, so the duration of 10 has no effect and the
    // slug is 5-49. A blank runs from 0 to its duration less one: 24 frames give 0-23, and none or
    // a missing duration gives no slug. An unopened clip keeps its place as a single frame,
    // whatever its duration says. Types are compared with regard to case, a position below zero or
    // not a number becomes 0, and of two Duration children the later value, 3, gives 0-2.
    const Case cases[] = {
        {"clip reference", item("clip_reference", "clip1", "100", "10"), "100:5-49 clip"},
        {"blank", item("slug", nullptr, "0", "24"), "0:0-23 blank"},
        {"blank of one frame", item("slug", nullptr, "7", "1"), "7:0-0 blank"},
        {"blank of no frames", item("slug", nullptr, "7", "0"), "none"},
        {"blank without duration", item("slug", nullptr, "7", nullptr), "none"},
        {"unknown clip", item("clip_reference", "clip9", "0", "5"), "none"},
        {"unopened clip", item("clip_reference", "unopened", "3", "5"), "3:0-0 blank"},
        {"capital S", item("Slug", nullptr, "0", "5"), "none"},
        {"no type", item(nullptr, nullptr, "0", "5"), "none"},
        {"negative position", item("slug", nullptr, "-5", "2"), "0:0-1 blank"},
        {"word position", item("slug", nullptr, "ten", "2"), "0:0-1 blank"},
        {"last child counts",
         "<TrackItem type=\"slug\"><Duration value=\"9\"/><Duration value=\"3\"/></TrackItem>",
         "0:0-2 blank"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(slugOf(c.item), QLatin1String(c.slug)) << c.what;
}

TEST_F(TimelineXmlTest, SequencesAreRebuiltWithVideoTracksAndNames)
{
    // The entries differ in one point each: t1 has items that refer to an unknown clip, t3 an
    // empty id, t4 an id with a slash and t5 the id that the first t2 already holds. The entry
    // without Tracks makes no sequence, so its name is missing from the keys below. The second t2
    // comes last, after t5 has been checked against the first.
    const QDomDocument document = legacyDocument(
        "<Timelines>"
        "<Timeline name=\"t1\"><Tracks><Track>" +
        item("clip_reference", "clip1", "0", "45") + item("clip_reference", "gone", "45", "3") +
        item("slug", nullptr, "45", "5") + "</Track><Track>" + item("clip_reference", "gone", "0", "3") +
        "</Track></Tracks></Timeline>"
        "<Timeline name=\"t2\"><Metadata><Id value=\"kept-id\"/><Name "
        "value=\"Named\"/></Metadata><Tracks/></Timeline>"
        "<Timeline name=\"t3\"><Metadata><Id value=\"\"/></Metadata><Tracks><Track/></Tracks></Timeline>"
        "<Timeline name=\"no-tracks\"><Metadata><Name value=\"x\"/></Metadata></Timeline>"
        "<Timeline name=\"t4\"><Metadata><Id value=\"a/b\"/></Metadata><Tracks/></Timeline>"
        "<Timeline name=\"t5\"><Metadata><Id value=\"kept-id\"/></Metadata><Tracks/></Timeline>"
        "<Timeline name=\"t2\"><Metadata><Name value=\"Later\"/></Metadata><Tracks/></Timeline>"
        "</Timelines>");
    const auto timelines = TimelineXml::load(document, clips);
    ASSERT_EQ(timelines.keys(), (QStringList{"t1", "t2", "t3", "t4", "t5"}));

    const auto first = timelines.value("t1");
    // Only sequences without a name use up a number: t1 gets 01, the named t2 none, t3 02 and t4
    // 03.
    EXPECT_EQ(first->getName(), QStringLiteral("Sequence 01"));
    const auto tracks = first->getTracks();
    ASSERT_EQ(tracks.size(), 2);
    EXPECT_EQ(tracks[0]->trackType(), TIMELINE::TrackVideo);
    EXPECT_EQ(tracks[1]->trackType(), TIMELINE::TrackVideo);
    ASSERT_EQ(tracks[0]->getSlugs().size(), 2);
    EXPECT_EQ(tracks[0]->getSlugs()[0]->getClip(), clip);
    // The clip covers frames 0 to 44 and the item for the unknown clip is dropped, so the second
    // slug is the blank at 45.
    EXPECT_EQ(tracks[0]->getSlugs()[1]->Start(), 45u);
    // A track whose items all disappear stays as an empty video track.
    EXPECT_TRUE(tracks[1]->getSlugs().isEmpty());

    // A later entry with the same name replaces the earlier; its name is its own.
    EXPECT_EQ(timelines.value("t2")->getName(), QStringLiteral("Later"));
    EXPECT_TRUE(timelines.value("t2")->getTracks().isEmpty());
    EXPECT_EQ(timelines.value("t3")->getName(), QStringLiteral("Sequence 02"));
    EXPECT_EQ(timelines.value("t3")->getTracks().size(), 1);
    // Ids that can't name a bundle folder, or that a sequence before already took, are made anew; an empty
    // id leaves the sequence to make its own.
    const QString t3 = timelines.value("t3")->getId();
    const QString t4 = timelines.value("t4")->getId();
    const QString t5 = timelines.value("t5")->getId();
    // The ids are generated, so the test can only check their length and that none of them is the
    // id already taken.
    for (QString const& id : {t3, t4, t5}) {
        EXPECT_EQ(id.size(), 36) << id.toStdString();
        EXPECT_NE(id, QStringLiteral("kept-id"));
    }
    EXPECT_EQ(timelines.value("t4")->getName(), QStringLiteral("Sequence 03"));

    // Written and read again: the same sequences (ids, names, positions, durations).
    QMap<TimelineXml::TimelinePtr, QString> names;
    for (auto it = timelines.constBegin(); it != timelines.constEnd(); ++it)
        names.insert(it.value(), it.key());
    QDomDocument written = emptyLegacyDocument();
    TimelineXml::save(written, names, {{clip, QStringLiteral("clip1")}});
    // The sequences are written in no fixed order; t1's entry is found by its name.
    QDomElement firstEntry;
    // If no entry matches, firstEntry stays a null element and the tag checks below fail.
    for (QDomElement const& entry : XmlHelpers::toElements(written.elementsByTagName("Timeline")))
        if (entry.attribute("name") == QStringLiteral("t1"))
            firstEntry = entry;
    EXPECT_EQ(childTags(firstEntry), (QStringList{"Metadata", "Tracks"}));
    EXPECT_EQ(childTags(XmlHelpers::firstElementOf(firstEntry, "Metadata")), (QStringList{"Id", "Name"}));
    // The first item of t1 is the clip reference; its children are written with the position
    // before the duration.
    EXPECT_EQ(childTags(XmlHelpers::firstElementOf(firstEntry, "TrackItem")),
              (QStringList{"Position", "Duration"}));
    // The entries may now stand in another order, so equal names show that generated names such as
    // Sequence 03 were written out and not counted again. The ids are valid and differ from each
    // other, so they are kept.
    const auto reread = TimelineXml::load(written, clips);
    ASSERT_EQ(reread.keys(), timelines.keys());
    for (auto it = timelines.constBegin(); it != timelines.constEnd(); ++it) {
        const auto again = reread.value(it.key());
        EXPECT_EQ(again->getId(), it.value()->getId());
        EXPECT_EQ(again->getName(), it.value()->getName());
        ASSERT_EQ(again->getTracks().size(), it.value()->getTracks().size());
        for (int t = 0; t < again->getTracks().size(); ++t) {
            const auto slugs = again->getTracks()[t]->getSlugs();
            const auto before = it.value()->getTracks()[t]->getSlugs();
            ASSERT_EQ(slugs.size(), before.size());
            for (int s = 0; s < slugs.size(); ++s) {
                EXPECT_EQ(slugs[s]->Start(), before[s]->Start());
                EXPECT_EQ(slugs[s]->Duration(), before[s]->Duration());
                EXPECT_EQ(slugs[s]->getClip(), before[s]->getClip());
            }
        }
    }
    // Without sequences not even an empty Timelines element is added.
    QDomDocument none = emptyLegacyDocument();
    TimelineXml::save(none, {}, {});
    EXPECT_FALSE(none.documentElement().hasChildNodes());
}

TEST_F(TimelineXmlTest, TheCurrentSequenceBecomesTheActiveAndOnlyOpenOne)
{
    auto makeRoot = [] {
        return boost::shared_ptr<TOVA::LazyClip>(
            new TOVA::LazyClip(boost::shared_ptr<TOVA::Clip>(new TOVA::BinClip(QStringLiteral("Root"))), 0));
    };
    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline(new TIMELINE::TimeLine_Core(false));
    timeline->setId(QStringLiteral("seq-id"));
    // The entry name and the sequence id differ on purpose of the checks below: one belongs in the
    // window settings, the other in the project settings.
    const QMap<QString, boost::shared_ptr<TIMELINE::TimeLine_Core>> timelines{
        {QStringLiteral("timeline1"), timeline}};
    auto window = [](char const* children) {
        return legacyDocument(
            QStringLiteral("<Widgets><TimelineCtrl><Settings>%1</Settings></TimelineCtrl></Widgets>")
                .arg(children));
    };

    // Without "Widgets" nothing becomes active, but the root gets project settings.
    auto root = makeRoot();
    auto settings = TimelineWindowSettingsXml::load(legacyDocument(QString()), root, timelines);
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->getTimelineId().isEmpty());
    // Held on to so that a later load can be seen to reuse this object instead of putting a new
    // one in its place.
    const auto project = root->toBinClip()->getProjectSettings();
    ASSERT_TRUE(project);
    EXPECT_TRUE(project->timelineView.activeSequenceId.isEmpty());

    // The entry name selects the sequence; its unique id is stored.
    project->timelineView.openSequenceIds = QStringList{"a", "b"};
    settings = TimelineWindowSettingsXml::load(
        window(
            "<ThumbnailSize value=\"9\"/><CurrentTimeline type=\"timeline_reference\" ref=\"timeline1\"/>"),
        root, timelines);
    EXPECT_EQ(settings->getTimelineId(), QStringLiteral("timeline1"));
    EXPECT_EQ(root->toBinClip()->getProjectSettings(), project);
    EXPECT_EQ(project->timelineView.activeSequenceId, QStringLiteral("seq-id"));
    EXPECT_EQ(project->timelineView.openSequenceIds, QStringList{"seq-id"});

    // A reference to no sequence leaves them as they were; an empty root is no error.
    settings =
        TimelineWindowSettingsXml::load(window("<CurrentTimeline ref=\"timeline7\"/>"), root, timelines);
    EXPECT_EQ(settings->getTimelineId(), QStringLiteral("timeline7"));
    EXPECT_EQ(project->timelineView.activeSequenceId, QStringLiteral("seq-id"));
    EXPECT_TRUE(TimelineWindowSettingsXml::load(window(""), boost::shared_ptr<TOVA::LazyClip>(), timelines));

    // Written: "Widgets" > "TimelineCtrl" > "Settings" > "CurrentTimeline".
    QDomDocument written = emptyLegacyDocument();
    // These settings come from the load with timeline7, so the unmatched reference is written back
    // unchanged.
    WidgetSettingsXml::save(written, settings);
    const QDomElement current = XmlHelpers::firstElementOf(written.documentElement(), "CurrentTimeline");
    // Three steps up from CurrentTimeline, past Settings and TimelineCtrl.
    EXPECT_EQ(current.parentNode().parentNode().parentNode().toElement().tagName(),
              QStringLiteral("Widgets"));
    EXPECT_EQ(current.attribute("type"), QStringLiteral("timeline_reference"));
    EXPECT_EQ(current.attribute("ref"), QStringLiteral("timeline7"));
    QDomDocument none = emptyLegacyDocument();
    WidgetSettingsXml::save(none, boost::shared_ptr<TimelineWindowSettings>());
    EXPECT_FALSE(none.documentElement().hasChildNodes());
}

} // namespace
